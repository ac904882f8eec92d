/*
 * Checks the debug log writer and the global diagnostic object that decides whether logging
 * happens. DebugLog takes a function for the current time, so tests fix the stamp. Each append
 * writes one stamped UTF-8 line ending in CRLF to a per-day file under the base folder's
 * Log/DebugLog. TGlobalVar turns debug mode on when a marker in the debug root and a second in the
 * exe folder both exist, and then writes a start line; with no markers, or with only the first
 * one, it writes nothing and makes no folders.
 */
#include "base/DebugMarkers.h"
#include "diag/DebugLog.h"
#include "diag/TGlobalVar.h"
#include "lang/AnsiCodec.h"
#include "support/TestApp.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

// An unopenable file reads as empty, so a missing log compares equal to an empty one.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates an empty file after making its parent folders; used for marker files and for a file that
// blocks a folder path.
void touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

// The code page of the log files, restored after each test.
class CodePage {
public:
    explicit CodePage(int cp) : saved_(AnsiCodec::codePage()) { AnsiCodec::setCodePage(cp); }
    // The saved code page is put back on scope exit, even when an assertion ends the test early.
    ~CodePage() { AnsiCodec::setCodePage(saved_); }

private:
    int saved_;
};

// Non-zero milliseconds make the stamp's three-digit millisecond field show as 010.
const QDateTime kT(QDate(2024, 3, 5), QTime(7, 8, 9, 10));
const QString kMobileBase = "Base_Mobile_20191114_181001/";
const QString kLabelBase = "Base_Label_20200117_160501/";

// UTF-8 whatever the code page: a Chinese line survives a Western one, and only the owner reads the log.
TEST(DiagLog, LineFormatFileNameUtf8BytesAndOwnerOnly) {
    TestApp t;
    CodePage cp(1252);
    DebugLog log([] { return kT; });
    const QString base = t.ctx.g.debugRoot + "b/";
    EXPECT_TRUE(log.append(base, QString::fromUtf8("中 x")));
    EXPECT_TRUE(log.append(base, "second"));
    const QString path = base + "Log/DebugLog/logfile20240305.log";
    EXPECT_EQ(DebugLog::logFile(base, kT.date()), path);
    // Each line is date, time with milliseconds, a colon, then the text as UTF-8 even with 1252
    // set, then CRLF.
    EXPECT_EQ(readAll(path),
              QByteArray("2024-03-05 07:08:09.010:\xE4\xB8\xAD x\r\n2024-03-05 07:08:09.010:second\r\n"));
    // Neither group nor others may read or write the log file.
    EXPECT_EQ(QFile::permissions(path) &
                  (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
}

TEST(DiagLog, DayChangeStartsNewFile) {
    TestApp t;
    // The clock lambda reads now by reference, so changing now between appends carries the log
    // across midnight into a new file.
    QDateTime now(QDate(2024, 12, 31), QTime(23, 59, 59, 999));
    DebugLog log([&] { return now; });
    const QString base = t.ctx.g.debugRoot + "b/";
    log.append(base, "old year");
    now = QDateTime(QDate(2025, 1, 1), QTime(0, 0, 0, 1));
    log.append(base, "new year");
    EXPECT_EQ(readAll(base + "Log/DebugLog/logfile20241231.log"), "2024-12-31 23:59:59.999:old year\r\n");
    EXPECT_EQ(readAll(base + "Log/DebugLog/logfile20250101.log"), "2025-01-01 00:00:00.001:new year\r\n");
}

TEST(DiagLog, FailedWriteReturnsFalseReportsOnceAndRecovers) {
    TestApp t;
    DebugLog log([] { return kT; });
    const QString base = t.ctx.g.debugRoot + "blocked/";
    // With a plain file at the base path, no folder can be made under it and append fails.
    touch(t.ctx.g.debugRoot + "blocked"); // a file where the base folder should be

    testing::internal::CaptureStderr();
    EXPECT_FALSE(log.append(base, "a"));
    EXPECT_FALSE(log.append(base, "b"));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("debug log:"), std::string::npos);
    // find and rfind give the same position only if the prefix appears once, so two failed appends
    // print one report.
    EXPECT_EQ(err.find("debug log:"), err.rfind("debug log:")) << err; // reported once

    // Removing the blocking file lets the next append make the folders and write.
    QFile::remove(t.ctx.g.debugRoot + "blocked");
    EXPECT_TRUE(log.append(base, "c"));
    EXPECT_EQ(readAll(DebugLog::logFile(base, kT.date())), "2024-03-05 07:08:09.010:c\r\n");
}

TEST(DiagLog, ConcurrentAppendsKeepWholeLines) {
    TestApp t;
    DebugLog log([] { return kT; });
    const QString base = t.ctx.g.debugRoot + "b/";
    const int kThreads = 4, kLines = 50;
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            for (int n = 0; n < kLines; ++n)
                log.append(base, QString("thread%1-%2").arg(i).arg(n));
        });
    for (auto& th : threads)
        th.join();
    const QList<QByteArray> lines = readAll(DebugLog::logFile(base, kT.date())).split('\n');
    // Splitting on LF leaves each line's CR; whole lines from all threads give 200 pieces plus the
    // empty piece after the last LF.
    ASSERT_EQ(lines.size(), kThreads * kLines + 1); // last piece after the final LF is empty
    for (int i = 0; i < kThreads * kLines; ++i) {
        EXPECT_TRUE(lines[i].startsWith("2024-03-05 07:08:09.010:thread")) << lines[i].constData();
        EXPECT_TRUE(lines[i].endsWith('\r')) << lines[i].constData();
    }
}

TEST(DiagLog, NothingWrittenWithoutMarkers) {
    TestApp t;
    t.ctx.g.toolType = "Mobile";
    TGlobalVar gv;
    EXPECT_FALSE(gv.isDebug);
    EXPECT_EQ(gv.logBaseFolder, "x/x\\x");
    EXPECT_TRUE(gv.sendAreaPresetFile.isEmpty());
    EXPECT_FALSE(gv.log("x"));
    EXPECT_FALSE(GlobalLogLine("x"));
    // The placeholder base starts with x, so the exe folder is checked for a stray x folder too.
    EXPECT_FALSE(QDir(t.ctx.g.debugRoot).exists());
    EXPECT_FALSE(QDir(t.ctx.g.exeDir + "x").exists());
}

TEST(DiagLog, FirstMarkerAloneKeepsTGlobalVarQuiet) {
    TestApp t;
    touch(t.ctx.g.debugRoot + kDebugMarker1);
    TGlobalVar gv;
    EXPECT_FALSE(gv.isDebug);
    EXPECT_FALSE(gv.log("x"));
    // No subfolder under the debug root means no log tree was started.
    EXPECT_EQ(QDir(t.ctx.g.debugRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
}

TEST(DiagLog, BothMarkersGiveTwoTreesAndTheStartLine) {
    const struct {
        QString toolType;
        QString globalBase;
    } cases[] = {{"Mobile", kMobileBase}, {"Label", kLabelBase}, {"", kLabelBase}};
    for (const auto& c : cases) {
        TestApp t;
        CodePage cp(936);
        const QString root = t.ctx.g.debugRoot;
        touch(root + kDebugMarker1);
        touch(t.ctx.g.exeDir + kDebugMarker2);
        t.ctx.g.toolType = c.toolType;

        TGlobalVar gv([] { return kT; });
        EXPECT_TRUE(gv.isDebug);
        EXPECT_EQ(gv.logBaseFolder, root + kMobileBase);
        EXPECT_EQ(gv.sendAreaPresetFile, root + kMobileBase + "SendAreaLoadFileTxt.txt");
        // The start line is written during construction and stamped by the given clock; with 936
        // set the file still holds UTF-8.
        EXPECT_EQ(
            readAll(root + kMobileBase + "Log/DebugLog/logfile20240305.log"),
            QByteArray("2024-03-05 07:08:09.010:\xE8\xBF\x90\xE8\xA1\x8C\xE6\x97\xB6\xE9\x97\xB4:2024-03-05 "
                       "07:08:09-010\r\n"));

        EXPECT_TRUE(GlobalLogLine("ToolType:" + c.toolType)); // both markers switch debug mode on
        // GlobalLogLine stamps with the real clock, so its file is named by today's date and only
        // the end of the file is checked.
        const QByteArray global = readAll(DebugLog::logFile(root + c.globalBase, QDate::currentDate()));
        EXPECT_TRUE(global.endsWith(("ToolType:" + c.toolType + "\r\n").toLatin1())) << global.constData();
    }
}

} // namespace
