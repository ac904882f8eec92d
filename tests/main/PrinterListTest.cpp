/*
 * Tests how PrinterList reads, edits and saves a pipe-separated printer list file, and how
 * PrinterList::change re-reads the file, applies one edit and saves it. readAll gives the raw
 * bytes of a saved file so that results are checked byte for byte. Several tests switch the ANSI
 * code page and switch it back to 1252, because the code page is process-wide and decides how
 * notes are encoded. The save-failure fixture sets a process-wide before-commit hook and clears it
 * in TearDown so that later tests save normally.
 */
#include "main/PrinterList.h"
#include "lang/AnsiCodec.h"
#include "support/TestApp.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Returns an empty array when the file cannot be opened, so a missing file compares equal to an
// empty one.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Mixed CRLF and LF endings, a leading blank line and a line of spaces are all read; blank lines
// are neither records nor counted as skipped.
TEST(PrinterListFile, ReadsRecordsSkipsBlankLinesAndKeepsFieldsUntrimmed) {
    TestApp t;
    const QString path = t.writeFile("PrinterList.txt", "\r\n"
                                                        "KV-PX40|NET|NET,10.0.0.1|shop \r\n"
                                                        "   \r\n"
                                                        " GB52|USB|USB\r\n"
                                                        "KV-RK20|COM|COM3,9600,e,7,2,p|a|b\n");
    PrinterList list;
    ASSERT_EQ(list.read(path), PrinterList::ReadStatus::Ok);
    // Leading and trailing spaces stay in the fields, as " GB52" and "shop " show.
    const QList<PrinterRecord> want = {
        {"KV-PX40", "NET", "NET,10.0.0.1", "shop "},
        {" GB52", "USB", "USB", ""},                        // three fields: empty notes
        {"KV-RK20", "COM", "COM3,9600,e,7,2,p", "a", "b"}}; // fifth field kept apart
    EXPECT_EQ(list.records(), want);
    // Only lines with too few fields count as skipped, so blank lines leave the count at zero.
    EXPECT_EQ(list.skippedCount(), 0);
}

// Missing is reported when no file exists, while Unreadable is reported when something exists at
// the path but cannot be read as a file.
TEST(PrinterListFile, MissingAndUnreadableFilesAreToldApart) {
    TestApp t;
    PrinterList list;
    EXPECT_EQ(list.read(t.ctx.g.filesDir + "PrinterList.txt"), PrinterList::ReadStatus::Missing);
    EXPECT_EQ(list.recordCount(), 0);
    QDir().mkpath(t.ctx.g.filesDir + "dir.txt"); // a folder where the file should be cannot be read
    EXPECT_EQ(list.read(t.ctx.g.filesDir + "dir.txt"), PrinterList::ReadStatus::Unreadable);
}

// "broken|USB" has only two fields, so it is no record, but a rewrite keeps it in its place among
// the records.
TEST(PrinterListFile, ShortLinesAreNoRecordsButSurviveEveryRewrite) {
    TestApp t;
    const QString path =
        t.writeFile("PrinterList.txt", "A|USB|USB|1\r\nbroken|USB\r\nB|USB|USB|2\r\nC|LPT|LPT1|3\r\n");
    PrinterList list;
    ASSERT_EQ(list.read(path), PrinterList::ReadStatus::Ok);
    EXPECT_EQ(list.recordCount(), 3);
    EXPECT_EQ(list.skippedCount(), 1);
    // Row 1 is B although B is the third line: edits address rows, not lines.
    ASSERT_TRUE(list.replace(1, {"B2", "NET", "NET,10.0.0.2", ""}));
    ASSERT_TRUE(list.remove(2));
    // After one removal only rows 0 and 1 remain, so removing row 2 again fails and changes
    // nothing.
    EXPECT_FALSE(list.remove(2));
    QString error;
    // Passing true writes one empty line first, and an empty notes field is written as a trailing
    // "|".
    ASSERT_TRUE(list.write(path, true, &error)) << error.toStdString();
    EXPECT_EQ(readAll(path), QByteArray("\r\nA|USB|USB|1\r\nbroken|USB\r\nB2|NET|NET,10.0.0.2|\r\n"));
}

// Saves under code page 936 and reads the file back, checking that the notes are stored in that
// code page and the records survive the round trip.
TEST(PrinterListFile, SaveWithLeadingEmptyLineLoadsBackToTheSameList) {
    TestApp t;
    AnsiCodec::setCodePage(936);
    const QString path = t.ctx.g.filesDir + "PrinterList.txt";
    PrinterList list;
    list.append({"KV-PX40", "COM", "/dev/ttyUSB0,115200,n,8,1,n", QStringLiteral("仓库 2")});
    // defaultRecord builds its record from the first name, "GB5-II", with USB for the port and
    // connection and empty notes, as the expected last line shows.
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
    // Restores the code page that the other tests expect, since the setting outlives this test.
    AnsiCodec::setCodePage(1252);
}

TEST(PrinterListFile, FieldsRefuseTheSeparatorAndLineBreaks) {
    EXPECT_TRUE(PrinterList::isFieldSafe("shop, floor 2"));
    // Each of these characters would split a field or a line when the list is written, so each is
    // refused.
    for (const char* bad : {"a|b", "a\nb", "a\rb"})
        EXPECT_FALSE(PrinterList::isFieldSafe(bad)) << bad;
}

// A change re-reads the file and writes back every line it does not touch as the bytes that were read:
// a note in another code page, a fifth field, an odd line stay byte for byte.
TEST(PrinterListChange, UntouchedLinesKeepTheirBytes) {
    TestApp t;
    // Under 1252 the note encoded with 936 could not be decoded and re-encoded unchanged, so it
    // only survives if untouched lines are copied as read.
    AnsiCodec::setCodePage(1252);
    const QByteArray gbkNote = "KV-PX40|USB|USB|" + AnsiCodec::encode(QStringLiteral("仓库A-测试"), 936);
    const QByteArray fiveFields = "KV-RK20|NET|NET,10.0.0.1|b|kept by another tool";
    const QByteArray odd = "broken|USB";
    const QString path = t.writeFile("PrinterList.txt",
                                     gbkNote + "\r\n" + odd + "\r\nGB52|USB|USB|x\r\n" + fiveFields + "\r\n");
    // The cases run in order against the same file, each starting from what the previous one
    // saved.
    const struct {
        const char* name;
        std::function<PrinterList::ChangeStatus(PrinterList&)> edit;
        bool leadingEmptyLine;
        QByteArray expected;
    } cases[] = {
        {"delete",
         [](PrinterList& l) {
             // Row 1 is GB52: the odd line is no row, so the rows are the 936 note, GB52 and the
             // five-field line.
             return l.remove(1) ? PrinterList::ChangeStatus::Ok : PrinterList::ChangeStatus::NoSuchRow;
         },
         true, "\r\n" + gbkNote + "\r\n" + odd + "\r\n" + fiveFields + "\r\n"},
        {"add",
         [](PrinterList& l) {
             // Passing false for the leading line drops the empty line that the delete case wrote,
             // as the expected bytes show.
             return l.append({"GB5-II", "USB", "USB", "new"}) ? PrinterList::ChangeStatus::Ok
                                                              : PrinterList::ChangeStatus::NotEncodable;
         },
         false, gbkNote + "\r\n" + odd + "\r\n" + fiveFields + "\r\nGB5-II|USB|USB|new\r\n"},
        {"modify keeps the fifth field",
         [](PrinterList& l) {
             // After the delete, row 1 is the five-field KV-RK20 line; changing its notes rewrites
             // that line but keeps its fifth field.
             PrinterRecord r = l.records()[1];
             r.notes = "c";
             return l.replace(1, r) ? PrinterList::ChangeStatus::Ok : PrinterList::ChangeStatus::NoSuchRow;
         },
         false,
         gbkNote + "\r\n" + odd +
             "\r\nKV-RK20|NET|NET,10.0.0.1|c|kept by another tool\r\nGB5-II|USB|USB|new\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // change reads the file anew, so the edit sees the result of the previous case.
        const auto result = PrinterList::change(path, c.edit, c.leadingEmptyLine);
        EXPECT_TRUE(result.saved()) << result.reason.toStdString();
        EXPECT_EQ(readAll(path), c.expected);
    }
}

// Adds, modifies and deletes run against the file as it is now: nothing another process wrote
// meanwhile is lost; a record the code page cannot store is refused and the file stays as it was.
TEST(PrinterListChange, WorksOnTheFileAsItIsNow) {
    TestApp t;
    AnsiCodec::setCodePage(1252);
    const QString path = t.writeFile("PrinterList.txt", "A|USB|USB|\r\nB|USB|USB|\r\n");
    PrinterList shown; // what a window shows
    ASSERT_EQ(shown.read(path), PrinterList::ReadStatus::Ok);
    // Another process adds C after the window read the file.
    t.writeFile("PrinterList.txt", "A|USB|USB|\r\nB|USB|USB|\r\nC|USB|USB|added by prtutil\r\n");
    const PrinterRecord b = shown.records()[1];
    PrinterList after;
    const auto removed = PrinterList::change(
        path,
        [&](PrinterList& l) {
            // rowOf finds B in the freshly read list, using row 1 as a hint, so the removal leaves
            // C in place.
            l.remove(l.rowOf(b, 1));
            return PrinterList::ChangeStatus::Ok;
        },
        true, &after);
    ASSERT_TRUE(removed.saved());
    EXPECT_EQ(readAll(path), "\r\nA|USB|USB|\r\nC|USB|USB|added by prtutil\r\n");
    // The list passed last receives the list as saved, here A and C.
    EXPECT_EQ(after.recordCount(), 2);

    // The note cannot be encoded in 1252, so append refuses it, the edit reports NotEncodable and
    // nothing is saved.
    const auto refused = PrinterList::change(
        path,
        [](PrinterList& l) {
            return l.append({"D", "USB", "USB", QStringLiteral("仓库")})
                       ? PrinterList::ChangeStatus::Ok
                       : PrinterList::ChangeStatus::NotEncodable;
        },
        false);
    EXPECT_EQ(refused.status, PrinterList::ChangeStatus::NotEncodable);
    EXPECT_EQ(readAll(path), "\r\nA|USB|USB|\r\nC|USB|USB|added by prtutil\r\n");

    // With the file gone, the edit sees the Missing read status and returns Missing; change then
    // creates no file.
    QFile::remove(path);
    const auto missing = PrinterList::change(
        path,
        [](PrinterList& l) {
            return l.readStatus() == PrinterList::ReadStatus::Missing ? PrinterList::ChangeStatus::Missing
                                                                      : PrinterList::ChangeStatus::Ok;
        },
        false);
    EXPECT_EQ(missing.status, PrinterList::ChangeStatus::Missing);
    EXPECT_FALSE(QFile::exists(path));
}

// A temporary file that a killed save left beside the list is removed by the next save; other files
// of the folder stay.
TEST(PrinterListChange, RemovesTemporariesOfAKilledSave) {
    TestApp t;
    const QString path = t.writeFile("PrinterList.txt", "A|USB|USB|\r\n");
    // Looks like a temporary of a killed save, with a random suffix after the list name, so the
    // next save removes it; the .bak file has another form and stays.
    t.writeFile("PrinterList.txt.aB3xY9", "half a li");
    t.writeFile("PrinterList.txt.bak", "a backup");
    const auto r = PrinterList::change(
        path,
        [](PrinterList& l) {
            l.append({"B", "USB", "USB"});
            return PrinterList::ChangeStatus::Ok;
        },
        false);
    ASSERT_TRUE(r.saved());
    QStringList files = QDir(t.ctx.g.filesDir).entryList(QDir::Files);
    // The lock file is left out of the comparison.
    files.removeAll("PrinterList.txt.lock");
    EXPECT_EQ(files, (QStringList{"PrinterList.txt", "PrinterList.txt.bak"}));
}

// A five-million-character field is cut to kShownFieldLength for display; a short one is shown
// whole.
TEST(PrinterListView, ShowsTheStartOfAHugeField) {
    const QString huge(5'000'000, QLatin1Char('x'));
    EXPECT_EQ(PrinterList::shownField(huge).size(), PrinterList::kShownFieldLength);
    EXPECT_EQ(PrinterList::shownField("short"), "short");
}

// A save that fails after part of the new text was written, or a process killed at that moment, leaves
// the previous list as it was.
class PrinterListSaveFailure : public ::testing::Test {
protected:
    // The file holds a leading empty line and two records, and the list in memory has a third
    // record, so a completed save would change the file.
    void SetUp() override {
        path = t.writeFile("PrinterList.txt", original);
        ASSERT_EQ(list.read(path), PrinterList::ReadStatus::Ok);
        list.append({"GB52", "NET", "NET,10.0.0.9", "new"});
    }
    // The hook is process-wide; clearing it keeps it out of the other tests.
    void TearDown() override { PrinterList::setBeforeCommitHook({}); }
    // The file must keep the same bytes and still read back as two records.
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
    // The hook gets the temporary file before it replaces the list, writes into it and returns
    // false to make the save fail.
    PrinterList::setBeforeCommitHook([](QIODevice& file) {
        file.write("garbage");
        return false; // the disk filled up
    });
    QString error;
    EXPECT_FALSE(list.write(path, true, &error));
    EXPECT_FALSE(error.isEmpty());
    expectOriginalKept();
    // The failed save removes its temporary, so only the list remains in the folder.
    EXPECT_EQ(QDir(t.ctx.g.filesDir).entryList(QDir::Files), QStringList{"PrinterList.txt"})
        << "no temporary left";
}

TEST_F(PrinterListSaveFailure, AProcessKilledMidSaveLeavesThePreviousFile) {
    // The child is killed in the middle of the save, and the parent then checks the file the child
    // left.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The hook is set only in the child, so the parent's saves keep working.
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
    // Confirms the child died from the signal and not by reaching _exit.
    ASSERT_TRUE(WIFSIGNALED(status));
    expectOriginalKept();
}

TEST_F(PrinterListSaveFailure, ASuccessfulSaveReplacesTheFile) {
    QString error;
    ASSERT_TRUE(list.write(path, false, &error));
    // false writes no leading empty line, so the expected text is the original without its first
    // two bytes, followed by the new record.
    EXPECT_EQ(readAll(path), original.mid(2) + "GB52|NET|NET,10.0.0.9|new\r\n");
}

} // namespace
