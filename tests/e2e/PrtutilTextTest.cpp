// prtutil as a separate process: non-ASCII texts on the wire and in messages, the code page it decides,
// and messages without a usable language file or files folder.
#include "support/PrtutilProcess.h"
#include "support/TcpServedPrinter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
const QString kName = QString::fromUtf8("\xE6\x89\x93\xE5\x8D\xB0\xE6\x9C\xBA"
                                        "A"); // 打印机A
const QByteArray kNameGbk("\xB4\xF2\xD3\xA1\xBB\xFA"
                          "A");

class FilesDir : public ShippedFilesDir {
public:
    void write(const QString& name, const QByteArray& bytes) const {
        ASSERT_TRUE(ShippedFilesDir::write(name, bytes));
    }
};

struct Outcome {
    int exit = -1;
    QString out, err;
};

// prtutil with the given system locale (the ANSI code page follows it) and a UTF-8 terminal.
Outcome prtutil(const QString& filesDir, const QStringList& args, const QString& locale = "en_US.UTF-8") {
    const PrtutilOutcome r = RunPrtutil(QStringList{"--files-dir", filesDir} + args, {}, locale);
    return {r.exit, QString::fromUtf8(r.out), QString::fromUtf8(r.err)};
}

QStringList on(const TcpServedPrinter& sim, const QStringList& args) {
    return QStringList{"--model", "KV-PX40", "--port", sim.descriptor()} + args;
}

// On a Chinese system a name is written in GBK, read back as the same text, and written back unchanged;
// "--lang 1033" (the interface language) does not change the code page.
TEST(PrtutilText, ChineseBluetoothNameSurvivesSetGetAndWriteBack) {
    TcpServedPrinter sim;
    ASSERT_TRUE(sim.listening);
    FilesDir files;
    Outcome r = prtutil(files.path(), on(sim, {"--lang", "1033", "key", "set", "104", "31", kName, "--text"}),
                        "zh_CN.UTF-8");
    ASSERT_EQ(r.exit, 0) << r.err.toStdString();
    const QByteArray written = sim.key(104);
    EXPECT_EQ(written, kNameGbk + QByteArray(31 - kNameGbk.size(), '\0'));
    r = prtutil(files.path(), on(sim, {"key", "get", "104", "31", "--text"}), "zh_CN.UTF-8");
    ASSERT_EQ(r.exit, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, kName + "\n");
    r = prtutil(files.path(), on(sim, {"key", "set", "104", "31", r.out.trimmed(), "--text"}), "zh_CN.UTF-8");
    ASSERT_EQ(r.exit, 0) << r.err.toStdString();
    EXPECT_EQ(sim.key(104), written);
    // The UTF-8 variant reads what it writes as well.
    r = prtutil(files.path(), on(sim, {"key", "set", "116", "32", kName, "--utf8"}));
    ASSERT_EQ(r.exit, 0) << r.err.toStdString();
    EXPECT_EQ(prtutil(files.path(), on(sim, {"key", "get", "116", "32", "--utf8"})).out, kName + "\n");
}

// A text the code page cannot carry is refused whole, before anything is sent, with the new message.
TEST(PrtutilText, TextTheCodePageCannotCarryIsRefusedWithStatusTwo) {
    TcpServedPrinter sim;
    FilesDir files;
    const QList<QStringList> commands{{"key", "set", "104", "31", kName, "--text"},
                                      {"setval", "bt_name", kName},
                                      {"send", "--text", kName}};
    for (const QStringList& command : commands) {
        const Outcome r = prtutil(files.path(), on(sim, QStringList{"--lang", "1033"} + command));
        EXPECT_EQ(r.exit, 2) << command.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains("contains characters that the printer's code page cannot show: " +
                                   QString::fromUtf8("\xE6\x89\x93\xE5\x8D\xB0\xE6\x9C\xBA")))
            << r.err.toStdString();
    }
    EXPECT_EQ(sim.received(), QByteArray());
}

// A language file saved in GBK gives the same messages as the UTF-8 one on a Chinese system.
TEST(PrtutilText, GbkLanguageFileGivesTheSameMessages) {
    FilesDir utf8, gbk;
    const QByteArray text = utf8.read("UtilityForMobileLanguage.ini");
    QByteArray converted;
    {
        QProcess iconv;
        iconv.start("iconv", {"-f", "UTF-8", "-t", "GBK"});
        iconv.write(text);
        iconv.closeWriteChannel();
        ASSERT_TRUE(iconv.waitForFinished(10000));
        ASSERT_EQ(iconv.exitCode(), 0);
        converted = iconv.readAllStandardOutput();
    }
    gbk.write("UtilityForMobileLanguage.ini", converted);
    const QStringList args{"--lang", "2052", "--model", "KV-PX40", "--port", "NET,127.0.0.1:1", "test"};
    const Outcome fromUtf8 = prtutil(utf8.path(), args, "zh_CN.UTF-8");
    const Outcome fromGbk = prtutil(gbk.path(), args, "zh_CN.UTF-8");
    EXPECT_EQ(fromGbk.exit, 1);
    EXPECT_TRUE(fromGbk.err.contains(QString::fromUtf8("打开端口失败:"))) << fromGbk.err.toStdString();
    EXPECT_EQ(fromGbk.err, fromUtf8.err);
}

// Without a language file the messages are the built-in English ones, not a bare ":3"; a files folder
// that is missing is named plainly.
TEST(PrtutilText, MessagesWithoutALanguageFileOrFilesFolder) {
    FilesDir files;
    QFile::remove(files.path() + "/UtilityForMobileLanguage.ini");
    Outcome r = prtutil(files.path(), {"--model", "KV-PX40", "--port", "NET,127.0.0.1:1", "test"});
    EXPECT_EQ(r.exit, 1);
    EXPECT_TRUE(r.err.startsWith("prtutil: The port could not be opened:")) << r.err.toStdString();

    const QString missing = files.path() + "/missing";
    for (const QStringList& command : {QStringList{"printers", "list"}, QStringList{"test"}}) {
        r = prtutil(missing, command);
        EXPECT_EQ(r.exit, 1) << command.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains("The files folder " + missing + " cannot be used: it does not exist"))
            << r.err.toStdString();
    }
}
} // namespace
