// prtutil --printers as a separate process: one command on several virtual printers, named by the printer
// list or by an inventory file; one line (or JSON object) per printer, a failed printer never stopping the
// others, the exit status of the worst, a PIN from standard input read once for all, params save into a
// folder, printers of different models served at the same time, and the refusals of what names the printers.
#include "support/PrtutilProcess.h"
#include "support/TcpServedPrinter.h"

#include "SimServer.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {
using Outcome = PrtutilOutcome;

// No printer listens here: a printer on it fails to connect.
const QString kNobody = QStringLiteral("NET,127.0.0.1:1");

Outcome prtutil(const ShippedFilesDir& files, const QStringList& args, const QByteArray& input = {}) {
    return RunPrtutil(QStringList{"--files-dir", files.path(), "--lang", "1033"} + args, input);
}

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    QFile f(dir.filePath(name));
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return {};
    return f.fileName();
}

// The printer list of `files` holding these printers as records 0, 1, …
void listPrinters(const ShippedFilesDir& files, const QStringList& modelsAndPorts) {
    QByteArray list;
    for (int i = 0; i + 1 < modelsAndPorts.size(); i += 2)
        list += (modelsAndPorts[i] + "|NET|" + modelsAndPorts[i + 1] + "|\r\n").toUtf8();
    ASSERT_TRUE(files.write("PrinterList.txt", list));
}

// Printers that each hold back what they were sent first until every one of them was sent something: they
// all get on only when the tool talks to them at the same time. One served one after another keeps the
// first printer waiting in vain (the wait ends after 10 s, and met() is false).
class Meeting {
public:
    explicit Meeting(int parties) : parties_(parties) {}
    void arrive() {
        std::unique_lock lock(mutex_);
        ++arrived_;
        changed_.notify_all();
        if (!changed_.wait_for(lock, std::chrono::seconds(10), [this] { return arrived_ >= parties_; }))
            waitedInVain_ = true;
    }
    bool met() {
        const std::lock_guard lock(mutex_);
        return arrived_ >= parties_ && !waitedInVain_;
    }

private:
    const int parties_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int arrived_ = 0;
    bool waitedInVain_ = false;
};

// A virtual printer with prtsim's parameter handlers, served over TCP, that goes to the meeting with its
// first bytes.
class MeetingPrinter : public VirtualPrinter {
public:
    MeetingPrinter(const QString& model, Meeting& meeting)
        : VirtualPrinter(*findProfile(model)), meeting_(meeting), server_(*this) {
        registerHandler(std::make_unique<BlockHandler>(*findProfile(model)));
        registerHandler(std::make_unique<LabelHandler>());
        QString error;
        listening = server_.listenTcp("127.0.0.1", 0, &error);
        server_.start();
    }
    ~MeetingPrinter() override { server_.stop(); }
    void deliver(const unsigned char* data, std::size_t size) override {
        std::call_once(arrived_, [this] { meeting_.arrive(); });
        VirtualPrinter::deliver(data, size);
    }
    QString descriptor() const { return QStringLiteral("NET,127.0.0.1:%1").arg(server_.port()); }
    bool listening = false;

private:
    Meeting& meeting_;
    std::once_flag arrived_;
    SimServer server_;
};

QList<QByteArray> linesOf(const QByteArray& out) {
    QList<QByteArray> lines = out.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}
} // namespace

TEST(PrtutilFleet, InventorySetsEveryPrinterWithOnePinAndAnUnreachableOneStopsNone) {
    TcpServedPrinter first(QStringLiteral("KV-RK25")), second(QStringLiteral("KV-RK25"));
    ASSERT_TRUE(first.listening && second.listening);
    ShippedFilesDir files;
    QTemporaryDir dir;
    // Ports hold commas: quoted, one with blanks around its fields; a CRLF line end and a blank line.
    const QString inventory = writeFile(dir, "shop.csv",
                                        "name,model,port\r\n"
                                        "front desk,KV-RK25,\"" +
                                            first.descriptor().toUtf8() +
                                            "\"\r\n"
                                            "\n"
                                            "gone, KV-RK25 , \"" +
                                            kNobody.toUtf8() +
                                            "\"\n"
                                            "\"back, left\",KV-RK25,\"" +
                                            second.descriptor().toUtf8() + "\"\n");
    const Outcome set = prtutil(files,
                                {"--printers", "@" + inventory, "params", "set", "bt.state=1",
                                 "bt.simple_pairing=0", "bt.pin=-", "feed.after_positioning_mm=-5"},
                                "1234\n");
    EXPECT_EQ(set.exit, 1) << set.err.toStdString();
    const QList<QByteArray> lines = linesOf(set.out);
    ASSERT_EQ(lines.size(), 3) << set.out.toStdString();
    EXPECT_TRUE(lines[0].startsWith("1\tKV-RK25\t" + first.descriptor().toUtf8() + "\tok\t"))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith("2\tKV-RK25\t" + kNobody.toUtf8() + "\tfailed\t"))
        << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith("3\tKV-RK25\t" + second.descriptor().toUtf8() + "\tok\t"))
        << lines[2].toStdString();
    for (const TcpServedPrinter* p : {&first, &second}) {
        EXPECT_EQ(p->key(105).left(5), QByteArray("1234\0", 5));
        EXPECT_EQ(p->key(208), QByteArray::fromHex("D8FF"));
    }
    EXPECT_FALSE(set.out.contains("1234"));
    EXPECT_FALSE(set.err.contains("1234"));
    // Progress: each printer as it starts, counted in the order they started.
    for (const QString& printer : {"/3 1 KV-RK25", "/3 2 KV-RK25", "/3 3 KV-RK25"})
        EXPECT_TRUE(set.err.contains(printer.toUtf8())) << set.err.toStdString();
}

TEST(PrtutilFleet, ServesPrintersOfDifferentModelsAtTheSameTimeEachInItsOwnForm) {
    Meeting meeting(3);
    MeetingPrinter rk25(QStringLiteral("KV-RK25"), meeting), px40(QStringLiteral("KV-PX40"), meeting),
        gb53(QStringLiteral("GB53"), meeting);
    ASSERT_TRUE(rk25.listening && px40.listening && gb53.listening);
    ShippedFilesDir files;
    QTemporaryDir dir;
    const MeetingPrinter* printers[] = {&rk25, &px40, &gb53};
    const char* models[] = {"KV-RK25", "KV-PX40", "GB53"};
    QByteArray text = "name,model,port\n";
    for (int i = 0; i < 3; ++i)
        text += QByteArray(models[i]) + ',' + models[i] + ",\"" + printers[i]->descriptor().toUtf8() + "\"\n";
    const QString inventory = writeFile(dir, "mixed.csv", text);
    const Outcome fleet =
        prtutil(files, {"--printers", "@" + inventory, "--jobs", "3", "--json", "params", "show"});
    EXPECT_TRUE(meeting.met()) << "the printers were not served at the same time";
    EXPECT_EQ(fleet.exit, 0) << fleet.err.toStdString();
    const QJsonArray objects = QJsonDocument::fromJson(fleet.out).array();
    ASSERT_EQ(objects.size(), 3) << fleet.out.toStdString();

    // Each printer's answer is what the same command gives on that printer alone: no model's form,
    // lists or connection leaked into another's.
    for (int i = 0; i < 3; ++i) {
        const QJsonObject got = objects[i].toObject();
        EXPECT_EQ(got["index"].toInt(), i + 1);
        EXPECT_EQ(got["model"].toString(), models[i]);
        const Outcome alone = prtutil(
            files, {"--model", models[i], "--port", printers[i]->descriptor(), "--json", "params", "show"});
        ASSERT_EQ(alone.exit, 0) << alone.err.toStdString();
        const QJsonObject expected = QJsonDocument::fromJson(alone.out).object();
        EXPECT_FALSE(expected["parameters"].toObject().isEmpty()) << models[i];
        EXPECT_EQ(got["form"], expected["form"]) << models[i];
        EXPECT_EQ(got["parameters"], expected["parameters"]) << models[i];
    }
}

// Two records on one port (the same printer named twice, or a port that takes one client at a time) are
// served one after the other on one thread, whatever --jobs allows: both get their answers.
TEST(PrtutilFleet, PrintersOnOnePortTakeTheirTurns) {
    TcpServedPrinter printer(QStringLiteral("KV-RK25"));
    ASSERT_TRUE(printer.listening);
    ShippedFilesDir files;
    QTemporaryDir dir;
    const QByteArray port = "\"" + printer.descriptor().toUtf8() + "\"";
    const QString inventory = writeFile(
        dir, "twice.csv", "name,model,port\nfirst,KV-RK25," + port + "\nagain,KV-RK25," + port + "\n");
    const Outcome show = prtutil(files, {"--printers", "@" + inventory, "--jobs", "2", "params", "show"});
    EXPECT_EQ(show.exit, 0) << show.out.toStdString() << show.err.toStdString();
    const QList<QByteArray> lines = linesOf(show.out);
    ASSERT_EQ(lines.size(), 2) << show.out.toStdString();
    for (const QByteArray& line : lines)
        EXPECT_TRUE(line.contains("\tok\tbt.state=")) << line.toStdString();
}

TEST(PrtutilFleet, ListPrintersSaveIntoAFolderDiffWithStatusThreeAndLoad) {
    TcpServedPrinter first(QStringLiteral("KV-RK25")), second(QStringLiteral("KV-RK25"));
    ASSERT_TRUE(first.listening && second.listening);
    ShippedFilesDir files;
    listPrinters(files, {"KV-PX40", kNobody, "KV-RK25", first.descriptor(), "KV-RK25", second.descriptor()});
    QTemporaryDir dir;

    const Outcome save = prtutil(files, {"--printers", "1,2", "--jobs", "2", "params", "save", dir.path()});
    EXPECT_EQ(save.exit, 0) << save.err.toStdString();
    EXPECT_EQ(linesOf(save.out).size(), 2);
    const QString profile = dir.filePath("1-KV-RK25.ini");
    EXPECT_TRUE(QFile::exists(profile));
    EXPECT_TRUE(QFile::exists(dir.filePath("2-KV-RK25.ini")));
    EXPECT_EQ(QFile::permissions(profile) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

    ASSERT_EQ(prtutil(files, {"--printer", "1", "params", "set", "feed.after_positioning_mm=-5"}).exit, 0);
    ASSERT_EQ(prtutil(files, {"--printer", "1", "params", "save", profile}).exit, 0);

    const Outcome diff = prtutil(files, {"--printers", "1,2", "--json", "params", "diff", profile});
    EXPECT_EQ(diff.exit, 3) << diff.err.toStdString();
    const QJsonArray objects = QJsonDocument::fromJson(diff.out).array();
    ASSERT_EQ(objects.size(), 2) << diff.out.toStdString();
    EXPECT_EQ(objects[0].toObject()["index"].toInt(), 1);
    EXPECT_EQ(objects[0].toObject()["status"].toString(), "ok");
    EXPECT_EQ(objects[1].toObject()["status"].toString(), "differs");
    EXPECT_EQ(objects[1].toObject()["port"].toString(), second.descriptor());
    EXPECT_EQ(objects[1].toObject()["command"].toString(), "params diff");
    EXPECT_EQ(objects[1].toObject()["parameters"].toObject()["feed.after_positioning_mm"].toString(), "2");

    // Every printer of the list: the KV-PX40 nobody serves fails, the others are loaded all the same.
    const Outcome load = prtutil(files, {"--printers", "all", "params", "load", profile});
    EXPECT_EQ(load.exit, 1) << load.err.toStdString();
    const QList<QByteArray> lines = linesOf(load.out);
    ASSERT_EQ(lines.size(), 3) << load.out.toStdString();
    EXPECT_TRUE(lines[0].startsWith("0\tKV-PX40\t" + kNobody.toUtf8() + "\tfailed\t"));
    EXPECT_TRUE(lines[1].contains("\tok\tnothing differs")) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].contains("\tok\t")) << lines[2].toStdString();
    EXPECT_EQ(second.key(208), QByteArray::fromHex("D8FF"));
    EXPECT_EQ(prtutil(files, {"--printers", "1,2", "params", "diff", profile}).exit, 0);
}

TEST(PrtutilFleet, RefusesWhatNamesNoPrintersBeforeAnyIsTried) {
    ShippedFilesDir files;
    listPrinters(files, {"KV-RK25", kNobody, "KV-RK25", kNobody});
    QTemporaryDir dir;
    const QString fifo = dir.filePath("fifo.csv");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString good =
        writeFile(dir, "good.csv", "name,model,port\na,KV-RK25,\"" + kNobody.toUtf8() + "\"\n");
    const QString notAFolder = writeFile(dir, "plain.txt", "x");
    const struct {
        const char* what;
        QStringList args;
        const char* says;
    } cases[] = {
        {"a word", {"--printers", "some", "test"}, "some is no printer index"},
        {"an index past the list", {"--printers", "0,2", "test"}, "the list holds printers 0 to 1"},
        {"an index twice", {"--printers", "1,1", "test"}, "printer 1 is named twice"},
        {"a command for one printer",
         {"--printers", "all", "key", "get", "1", "1"},
         "key get does not run on"},
        {"--printer too", {"--printers", "all", "--printer", "1", "test"}, "excludes"},
        {"no jobs", {"--printers", "all", "--jobs", "0", "test"}, "--jobs"},
        {"jobs without printers", {"--jobs", "2", "test"}, "requires --printers"},
        {"a missing inventory", {"--printers", "@" + dir.filePath("none.csv"), "test"}, "none.csv"},
        {"a FIFO inventory", {"--printers", "@" + fifo, "test"}, "is not a regular file"},
        {"a folder as inventory", {"--printers", "@" + dir.path(), "test"}, "is a directory"},
        {"params save onto a file", {"--printers", "@" + good, "params", "save", notAFolder}, "is no folder"},
    };
    for (const auto& c : cases) {
        const Outcome r = prtutil(files, c.args);
        EXPECT_EQ(r.exit, 2) << c.what << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.says)) << c.what << ": " << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << c.what << ": " << r.out.toStdString();
    }
}

TEST(PrtutilFleet, RefusesAnInventoryThatIsNoInventoryNamingTheLine) {
    ShippedFilesDir files;
    QTemporaryDir dir;
    const QByteArray port = "\"" + kNobody.toUtf8() + "\"";
    const struct {
        const char* what;
        QByteArray text;
        const char* says;
    } cases[] = {
        {"no header", "a,KV-RK25," + port + "\n", "line 1: the first line must be the header"},
        {"a port with commas unquoted", "name,model,port\na,KV-RK25," + kNobody.toUtf8() + "\n",
         "line 2: 4 fields"},
        {"a quote left open", "name,model,port\na,KV-RK25,\"NET,127.0.0.1:1\n",
         "line 2: a quote is not closed"},
        {"text after a quote", "name,model,port\na,KV-RK25," + port + "x\n",
         "line 2: text after a closing quote"},
        {"no model", "name,model,port\n\na,," + port + "\n", "line 3: no model"},
        {"a bad port", "name,model,port\na,KV-RK25,NOWHERE\n", "line 2: port"},
        {"only the header", "name,model,port\n", "no printers below the header"},
    };
    for (const auto& c : cases) {
        const QString path = writeFile(dir, "inventory.csv", c.text);
        const Outcome r = prtutil(files, {"--printers", "@" + path, "test"});
        EXPECT_EQ(r.exit, 2) << c.what << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.says)) << c.what << ": " << r.err.toStdString();
    }
}
