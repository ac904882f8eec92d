// prtutil as a separate process against files and standard input it cannot trust: every command that
// reads a named file refuses one that is no regular file, empty or too large (status 2, naming what it
// is) without waiting on it; the commands that write a file replace only a regular file or a link; a
// password or PIN is one bounded line, typed unseen on a terminal, and never ends up in a core dump.
#include "support/PrtutilProcess.h"
#include "support/TcpServedPrinter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {
QByteArray nameOf(const QString& path) {
    return QFile::encodeName(path);
}
mode_t kindOf(const QString& path) {
    struct stat st {};
    return ::lstat(nameOf(path).constData(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

PrtutilOutcome prtutil(const ShippedFilesDir& files, const QString& model, const QString& port,
                       const QStringList& args, const QByteArray& input = {}) {
    return RunPrtutil(
        QStringList{"--files-dir", files.path(), "--lang", "1033", "--model", model, "--port", port} + args,
        input);
}
// No printer listens here: a command that got past its file checks fails to connect (status 1).
const QString kNobody = QStringLiteral("NET,127.0.0.1:1");

// prtutil with its standard input read from `inputFile` (a device such as /dev/zero).
PrtutilOutcome prtutilReading(const ShippedFilesDir& files, const QString& model, const QStringList& args,
                              const QString& inputFile) {
    QProcess p;
    p.setStandardInputFile(inputFile);
    p.start(QStringLiteral(PRTUTIL_PATH),
            QStringList{"--files-dir", files.path(), "--lang", "1033", "--model", model, "--port", kNobody} +
                args);
    return FinishPrtutil(p);
}

// Input files of every kind a command must not read: what each is called and what the refusal says.
class HostileInputs {
public:
    struct File {
        QString path;
        const char* says;
    };
    HostileInputs() {
        ::mkfifo(nameOf(path("fifo")).constData(), 0600);
        QDir().mkpath(path("folder"));
        QFile(path("empty")).open(QIODevice::WriteOnly);
        // Sparse: larger than every bound without taking the space.
        QFile huge(path("huge"));
        if (huge.open(QIODevice::WriteOnly)) huge.resize(64LL * 1024 * 1024 + 1);
        ::symlink(nameOf(path("fifo")).constData(), nameOf(path("link")).constData());
    }
    QString path(const QString& name) const { return dir_.filePath(name); }
    // The unbounded ones (a streamed file) have no "too large".
    std::vector<File> files(bool bounded) const {
        std::vector<File> all = {{path("fifo"), "fifo: is not a regular file"},
                                 {path("folder"), "folder: is a directory"},
                                 {QStringLiteral("/dev/zero"), "/dev/zero: is not a regular file"},
                                 {path("empty"), "empty: is empty"},
                                 {path("link"), "link: is not a regular file"}};
        if (bounded) all.push_back({path("huge"), "huge: "});
        return all;
    }

private:
    QTemporaryDir dir_;
};

struct Reader {
    const char* model;
    QStringList args; // "FILE" stands for the file
    bool bounded;
    const char* emptySays = nullptr; // a command that takes an empty file for an empty text says so
};
} // namespace

TEST(PrtutilInputFiles, EveryCommandRefusesAFileThatIsNoRegularFileAsAUsageError) {
    ShippedFilesDir config;
    HostileInputs inputs;
    const Reader readers[] = {
        {"KV-PX40", {"image", "check", "FILE"}, true},
        {"KV-PX40", {"image", "download", "FILE"}, true},
        {"KV-PX40", {"files", "download", "FILE"}, true},
        {"KV-PX45", {"font", "download", "FILE"}, true},
        {"TM33", {"firmware", "download", "FILE"}, true},
        {"KV-RK25", {"vfont", "download", "FILE"}, true},
        {"KV-RK25", {"params", "load", "FILE"}, true},
        {"KV-RK25", {"params", "diff", "FILE"}, true},
        {"KV-PX40", {"print-text", "--file", "FILE"}, true, "Please enter a value"},
        {"KV-PX40", {"block", "write", "FILE"}, true},
        {"KV-PX40", {"send", "--file", "FILE"}, false},
    };
    for (const Reader& reader : readers) {
        for (const HostileInputs::File& file : inputs.files(reader.bounded)) {
            QStringList args = reader.args;
            args.replace(args.indexOf("FILE"), file.path);
            SCOPED_TRACE(args.join(' ').toStdString());
            const PrtutilOutcome r = prtutil(config, reader.model, kNobody, args);
            EXPECT_EQ(r.exit, 2) << r.err.toStdString();
            const bool empty = file.path == inputs.path("empty");
            EXPECT_TRUE(r.err.contains(empty && reader.emptySays ? reader.emptySays : file.says))
                << r.err.toStdString();
            EXPECT_FALSE(r.err.contains("does not exist")) << r.err.toStdString();
        }
    }
}

TEST(PrtutilInputFiles, AProfileTooLongOrTooLargeIsRefusedUnparsedAndLongValuesAreCut) {
    ShippedFilesDir config;
    QTemporaryDir dir;
    const QString manyLines = dir.filePath("lines.ini"), longForm = dir.filePath("form.ini"),
                  longValue = dir.filePath("value.ini"), large = dir.filePath("large.ini");
    {
        QFile f(manyLines);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Profile]\nForm=x\nModel=KV-RK25\nVersion=1\n[Parameters]\n");
        for (int i = 0; i < 5000; ++i)
            f.write(";\n");
    }
    {
        QFile f(large);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Profile]\nVersion=1\n;" + QByteArray(1 << 20, 'x') + "\n");
    }
    const QByteArray endless(100000, 'y');
    {
        QFile f(longForm);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Profile]\nForm=" + endless + "\nModel=KV-RK25\nVersion=1\n[Parameters]\n");
    }
    const struct {
        QString file;
        const char* says;
    } cases[] = {
        {manyLines, "lines.ini: has more than 4096 lines"},
        {large, "large.ini: is larger than 1 MiB"},
        {longForm, "is a profile of yyyy"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        const PrtutilOutcome r = prtutil(config, "KV-RK25", kNobody, {"params", "load", c.file});
        EXPECT_EQ(r.exit, 2) << r.err.left(300).toStdString();
        EXPECT_TRUE(r.err.contains(c.says)) << r.err.left(300).toStdString();
        EXPECT_FALSE(r.err.contains(QByteArray(81, 'y'))) << "a value echoed whole";
    }
    // A value the form refuses, given on the command line, is cut too.
    const PrtutilOutcome set = prtutil(
        config, "KV-RK25", kNobody, {"params", "set", "bt.name=x", "feed.after_positioning_mm=" + endless});
    EXPECT_EQ(set.exit, 2) << set.err.left(300).toStdString();
    EXPECT_FALSE(set.err.contains(QByteArray(81, 'y'))) << set.err.left(300).toStdString();
}

// Output targets: what is under the name before, whether the command writes, and what is there after.
struct Target {
    const char* what;
    QString name;
    int exit;
    mode_t kindAfter;
    const char* says; // on standard error
};

TEST(PrtutilOutputFiles, ParamsSaveAndBlockReadReplaceOnlyRegularFilesAndLinks) {
    TcpServedPrinter px40, rk25(QStringLiteral("KV-RK25"));
    ASSERT_TRUE(px40.listening && rk25.listening);
    ShippedFilesDir config;
    const struct {
        const TcpServedPrinter& printer;
        const char* model;
        QStringList args; // "FILE" stands for the target
    } writers[] = {
        {px40, "KV-PX40", {"block", "read", "--out", "FILE"}},
        {rk25, "KV-RK25", {"params", "save", "FILE"}},
    };
    for (const auto& writer : writers) {
        QTemporaryDir dir;
        const QString kept = dir.filePath("kept");
        {
            QFile f(kept);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("someone else's");
        }
        ASSERT_TRUE(QFile::setPermissions(kept, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
        ::mkfifo(nameOf(dir.filePath("fifo")).constData(), 0600);
        QDir().mkpath(dir.filePath("folder"));
        ::symlink(nameOf(kept).constData(), nameOf(dir.filePath("link")).constData());
        const Target targets[] = {
            {"FIFO", dir.filePath("fifo"), 2, S_IFIFO, "fifo: is not a regular file"},
            {"folder", dir.filePath("folder"), 2, S_IFDIR, "folder: is a directory"},
            {"link to another file", dir.filePath("link"), 0, S_IFREG, ""},
            {"new file", dir.filePath("new"), 0, S_IFREG, ""},
        };
        for (const Target& t : targets) {
            QStringList args = writer.args;
            args.replace(args.indexOf("FILE"), t.name);
            SCOPED_TRACE(std::string(t.what) + ": " + args.join(' ').toStdString());
            const PrtutilOutcome r =
                RunPrtutil(QStringList{"--files-dir", config.path(), "--lang", "1033", "--model",
                                       writer.model, "--port", writer.printer.descriptor()} +
                           args);
            EXPECT_EQ(r.exit, t.exit) << r.err.toStdString();
            EXPECT_EQ(kindOf(t.name), t.kindAfter);
            EXPECT_TRUE(r.err.contains(t.says)) << r.err.toStdString();
        }
        // The file the link pointed to is untouched, its permissions too.
        EXPECT_EQ(readFile(kept), "someone else's");
        EXPECT_TRUE(QFile::permissions(kept) & QFile::ReadOther);
        EXPECT_TRUE(
            QDir(dir.path()).entryList({".*"}, QDir::Hidden | QDir::Files | QDir::NoDotAndDotDot).isEmpty());
    }
}

// A line that never ends (/dev/zero) or runs past 256 bytes is refused before anything is sent.
TEST(PrtutilSecrets, PasswordAndPinLinesAreBounded) {
    ShippedFilesDir config;
    const struct {
        const char* model;
        QStringList args;
    } readers[] = {
        {"KV-PX60", {"bt", "write", "--state", "on", "--name", "N", "--simple-pairing", "on", "--pin-stdin"}},
        {"KV-PX40", {"wifi", "write", "--mode", "sta", "--ssid", "N", "--password-stdin"}},
        {"KV-RK25", {"params", "set", "bt.pin=-"}},
    };
    for (const auto& reader : readers) {
        SCOPED_TRACE(reader.args.join(' ').toStdString());
        const PrtutilOutcome zero = prtutilReading(config, reader.model, reader.args, "/dev/zero");
        EXPECT_EQ(zero.exit, 2) << zero.err.toStdString();
        EXPECT_TRUE(zero.err.contains("standard input: the line is longer than 256 bytes"))
            << zero.err.toStdString();
        const PrtutilOutcome longLine =
            prtutil(config, reader.model, kNobody, reader.args, QByteArray(257, '7') + "\n");
        EXPECT_EQ(longLine.exit, 2) << longLine.err.toStdString();
        EXPECT_TRUE(longLine.err.contains("longer than 256 bytes"));
        // 256 bytes and a CR LF are one line within the bound: whatever follows, not this refusal.
        const PrtutilOutcome fits =
            prtutil(config, reader.model, kNobody, reader.args, QByteArray(256, '7') + "\r\n");
        EXPECT_FALSE(fits.err.contains("longer than 256 bytes")) << fits.err.toStdString();
    }
}

// On a terminal the PIN is asked for on standard error and not echoed; no core dump while it is held;
// the terminal's echo is back afterwards.
TEST(PrtutilSecrets, PinTypedOnATerminalIsNotEchoedNorDumped) {
    ShippedFilesDir config;
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const QString terminal = QString::fromLocal8Bit(::ptsname(master));
    const int slave = ::open(nameOf(terminal).constData(), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);

    QProcess p;
    p.setStandardInputFile(terminal);
    p.setReadChannel(QProcess::StandardError);
    p.start(QStringLiteral(PRTUTIL_PATH),
            {"--files-dir", config.path(), "--lang", "1033", "--model", "KV-PX60", "--port", kNobody, "bt",
             "write", "--state", "on", "--name", "N", "--simple-pairing", "on", "--pin-stdin"});
    QByteArray err;
    // A prtutil that asks nothing would wait for the PIN for ever: stop waiting when it falls silent.
    while (!err.contains("Bluetooth PIN: ") && p.waitForReadyRead(10000))
        err += p.readAllStandardError();
    ASSERT_TRUE(err.contains("Bluetooth PIN: ")) << err.toStdString();
    const QByteArray limits = readFile(QStringLiteral("/proc/%1/limits").arg(p.processId()));
    const qsizetype core = limits.indexOf("Max core file size");
    ASSERT_GE(core, 0);
    EXPECT_EQ(limits.mid(core).split('\n').first().simplified(), "Max core file size 0 0 bytes");

    ASSERT_EQ(::write(master, "4321\n", 5), 5);
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_NE(p.exitStatus(), QProcess::CrashExit);
    // Whatever the terminal echoed is waiting on its master side by now.
    QByteArray echoed;
    pollfd ready{master, POLLIN, 0};
    char buffer[256];
    while (::poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN)) {
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0) break;
        echoed.append(buffer, n);
    }
    EXPECT_FALSE(echoed.contains("4321")) << echoed.toStdString();
    termios after{};
    ASSERT_EQ(::tcgetattr(slave, &after), 0);
    EXPECT_TRUE(after.c_lflag & ECHO);
    ::close(slave);
    ::close(master);
}
