#include "lang/AnsiCodec.h"
#include "main/PrinterList.h"
#include "support/TestApp.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(PrinterListFile, ReadsRecordsSkipsBlankLinesAndKeepsFieldsUntrimmed) {
    TestApp t;
    const QString path = t.writeFile("PrinterList.txt", "\r\n"
                                                        "KV-PX40|NET|NET,10.0.0.1|shop \r\n"
                                                        "   \r\n"
                                                        " GB52|USB|USB\r\n"
                                                        "KV-RK20|COM|COM3,9600,e,7,2,p|a|b\n");
    PrinterList list;
    ASSERT_EQ(list.read(path), PrinterList::ReadStatus::Ok);
    const QList<PrinterRecord> want = {{"KV-PX40", "NET", "NET,10.0.0.1", "shop "},
                                       {" GB52", "USB", "USB", ""}, // three fields: empty notes
                                       {"KV-RK20", "COM", "COM3,9600,e,7,2,p", "a"}};
    EXPECT_EQ(list.records(), want);
    EXPECT_EQ(list.skippedCount(), 0);
}

TEST(PrinterListFile, MissingAndUnreadableFilesAreToldApart) {
    TestApp t;
    PrinterList list;
    EXPECT_EQ(list.read(t.ctx.g.filesDir + "PrinterList.txt"), PrinterList::ReadStatus::Missing);
    EXPECT_EQ(list.recordCount(), 0);
    QDir().mkpath(t.ctx.g.filesDir + "dir.txt"); // a folder where the file should be cannot be read
    EXPECT_EQ(list.read(t.ctx.g.filesDir + "dir.txt"), PrinterList::ReadStatus::Unreadable);
}

TEST(PrinterListFile, ShortLinesAreNoRecordsButSurviveEveryRewrite) {
    TestApp t;
    const QString path = t.writeFile("PrinterList.txt", "A|USB|USB|1\r\nbroken|USB\r\nB|USB|USB|2\r\nC|LPT|LPT1|3\r\n");
    PrinterList list;
    ASSERT_EQ(list.read(path), PrinterList::ReadStatus::Ok);
    EXPECT_EQ(list.recordCount(), 3);
    EXPECT_EQ(list.skippedCount(), 1);
    // Row 1 is B although B is the third line: edits address rows, not lines.
    ASSERT_TRUE(list.replace(1, {"B2", "NET", "NET,10.0.0.2", ""}));
    ASSERT_TRUE(list.remove(2));
    EXPECT_FALSE(list.remove(2));
    QString error;
    ASSERT_TRUE(list.write(path, true, &error)) << error.toStdString();
    EXPECT_EQ(readAll(path), QByteArray("\r\nA|USB|USB|1\r\nbroken|USB\r\nB2|NET|NET,10.0.0.2|\r\n"));
}

TEST(PrinterListFile, SaveWithLeadingEmptyLineLoadsBackToTheSameList) {
    TestApp t;
    AnsiCodec::setCodePage(936);
    const QString path = t.ctx.g.filesDir + "PrinterList.txt";
    PrinterList list;
    list.append({"KV-PX40", "COM", "/dev/ttyUSB0,115200,n,8,1,n", QStringLiteral("仓库 2")});
    list.append(PrinterList::defaultRecord({"GB5-II", "GB52"}));
    QString error;
    ASSERT_TRUE(list.write(path, true, &error));
    const QByteArray bytes = readAll(path);
    EXPECT_TRUE(bytes.startsWith("\r\n"));
    EXPECT_TRUE(bytes.contains(AnsiCodec::encode(QStringLiteral("仓库 2"), 936))) << "ANSI text, not UTF-8";
    EXPECT_TRUE(bytes.endsWith("GB5-II|USB|USB|\r\n"));
    PrinterList again;
    ASSERT_EQ(again.read(path), PrinterList::ReadStatus::Ok);
    EXPECT_EQ(again.records(), list.records());
    AnsiCodec::setCodePage(1252);
}

TEST(PrinterListFile, FieldsRefuseTheSeparatorAndLineBreaks) {
    EXPECT_TRUE(PrinterList::isFieldSafe("shop, floor 2"));
    for (const char* bad : {"a|b", "a\nb", "a\rb"}) EXPECT_FALSE(PrinterList::isFieldSafe(bad)) << bad;
}

// A save that fails after part of the new text was written, or a process killed at that moment, leaves
// the previous list as it was.
class PrinterListSaveFailure : public ::testing::Test {
protected:
    void SetUp() override {
        path = t.writeFile("PrinterList.txt", original);
        ASSERT_EQ(list.read(path), PrinterList::ReadStatus::Ok);
        list.append({"GB52", "NET", "NET,10.0.0.9", "new"});
    }
    void TearDown() override { PrinterList::setBeforeCommitHook({}); }
    void expectOriginalKept() {
        EXPECT_EQ(readAll(path), original);
        PrinterList reread;
        ASSERT_EQ(reread.read(path), PrinterList::ReadStatus::Ok);
        EXPECT_EQ(reread.recordCount(), 2);
    }
    const QByteArray original = "\r\nKV-PX40|USB|USB|a\r\nKV-RK20|NET|NET,10.0.0.1|b\r\n";
    TestApp t;
    QString path;
    PrinterList list;
};

TEST_F(PrinterListSaveFailure, AFailedWriteLeavesThePreviousFile) {
    PrinterList::setBeforeCommitHook([](QIODevice& file) {
        file.write("garbage");
        return false; // the disk filled up
    });
    QString error;
    EXPECT_FALSE(list.write(path, true, &error));
    EXPECT_FALSE(error.isEmpty());
    expectOriginalKept();
    EXPECT_EQ(QDir(t.ctx.g.filesDir).entryList(QDir::Files), QStringList{"PrinterList.txt"}) << "no temporary left";
}

TEST_F(PrinterListSaveFailure, AProcessKilledMidSaveLeavesThePreviousFile) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        PrinterList::setBeforeCommitHook([](QIODevice& file) {
            file.write("half a line|");
            ::kill(::getpid(), SIGKILL);
            return true;
        });
        list.write(path, true, nullptr);
        _exit(0); // not reached
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    expectOriginalKept();
}

TEST_F(PrinterListSaveFailure, ASuccessfulSaveReplacesTheFile) {
    QString error;
    ASSERT_TRUE(list.write(path, false, &error));
    EXPECT_EQ(readAll(path), original.mid(2) + "GB52|NET|NET,10.0.0.9|new\r\n");
}

} // namespace
