/*
 * Checks the INI reader against a table of file contents, each row read two ways that must agree:
 * from a file on disk through IniFile::read, and from bytes already in memory through
 * IniFile::entriesIn. Further tests cover a missing file, a file rewritten between reads, a
 * one-megabyte value, decoding again after the ANSI code page changes, and listing a section's
 * keys.
 */
#include "lang/IniFile.h"
#include "lang/AnsiCodec.h"
#include "support/TestApp.h"

#include <gtest/gtest.h>

namespace {
// The bytes of a literal that holds zero bytes (without the terminator).
template <size_t N> QByteArray bytes(const char (&literal)[N]) {
    // N counts the terminator, so N - 1 bytes are kept, embedded zero bytes included, where a
    // const char* constructor would stop at the first zero; for example bytes("a\0b") has N = 4
    // and gives three bytes.
    return QByteArray(literal, N - 1);
}

// One row of the table: the raw file bytes, the section and key asked for, and the expected text
// in UTF-8, where an empty string means nothing was found.
struct IniCase {
    const char* name;
    QByteArray file;
    const char* section;
    const char* key;
    const char* expected;
};

// gtest calls this to print a parameter in failure output, so a failing row shows its name instead
// of a dump of its bytes.
void PrintTo(const IniCase& c, std::ostream* os) {
    *os << c.name;
}

class IniRules : public ::testing::TestWithParam<IniCase> {};

TEST_P(IniRules, ReadsLikeWindowsPrivateProfile) {
    TestApp t;
    const auto& c = GetParam();
    const QString path = t.writeFile("a.ini", c.file);
    EXPECT_EQ(IniFile::read(path, c.section, c.key), QString::fromUtf8(c.expected)) << c.name;
}

// Bytes a caller read itself (after its own checks) read by the same rules.
TEST_P(IniRules, BytesAlreadyReadReadAlike) {
    const auto& c = GetParam();
    QString found;
    // The last matching pair is kept, so the "first key wins" row passes only if entriesIn already
    // drops later duplicates; the key is trimmed and compared without case, as the ignore-case row
    // needs.
    for (const auto& [key, value] : IniFile::entriesIn(c.file, c.section))
        if (key.compare(QString::fromUtf8(c.key).trimmed(), Qt::CaseInsensitive) == 0) found = value;
    EXPECT_EQ(found, QString::fromUtf8(c.expected)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IniRules,
    ::testing::Values(IniCase{"plain", "[S]\r\nK=v\r\n", "S", "K", "v"},
                      IniCase{"section and key ignore case", "[Para]\nKey=v\n", "pARA", "KEY", "v"},
                      IniCase{"first key wins", "[S]\nK=1\nK=2\n", "S", "K", "1"},
                      IniCase{"first section wins", "[S]\nK=1\n[s]\nK=2\nJ=3\n", "S", "J", ""},
                      IniCase{"trimmed", "[S]\n  K  =   v w  \n", "S", "K", "v w"},
                      IniCase{"one pair of quotes removed", "[S]\nK=\"\"a\"\"\n", "S", "K", "\"a\""},
                      IniCase{"comment line", "[S]\n;K=1\nK=2\n", "S", "K", "2"},
                      IniCase{"comma means nothing", "[S]\nK=,A,B,\n", "S", "K", ",A,B,"},
                      IniCase{"no continuation", "[S]\nK=a\\\nb=c\n", "S", "K", "a\\"},
                      IniCase{"equals inside value", "[S]\nK=a=b\n", "S", "K", "a=b"},
                      IniCase{"missing key", "[S]\nK=1\n", "S", "X", ""},
                      IniCase{"missing section", "[S]\nK=1\n", "T", "K", ""},
                      IniCase{"key before any section", "K=1\n[S]\n", "S", "K", ""},
                      IniCase{"utf8 bom", "\xEF\xBB\xBF[S]\nK=\xE4\xB8\xAD\n", "S", "K", "\xE4\xB8\xAD"},
                      IniCase{"utf16le bom", bytes("\xFF\xFE[\0S\0]\0\n\0K\0=\0\x2D\x4E\n\0"), "S", "K",
                              "\xE4\xB8\xAD"},
                      IniCase{"binary garbage", bytes("\0\x01\xFF\xFE\x80[S\0]\nK=1"), "S", "K", ""},
                      IniCase{"half-written last line", "[S]\nK=1\nL=2", "S", "L", "2"},
                      IniCase{"unterminated section header", "[S\nK=1\n", "S", "K", "1"}),
    [](const auto& info) {
        // gtest names may hold only letters, digits and underscores, so every other character
        // becomes '_'; "section and key ignore case" becomes section_and_key_ignore_case.
        std::string n = info.param.name;
        for (auto& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST(IniFile, MissingFileReadsEmpty) {
    TestApp t;
    EXPECT_EQ(IniFile::read(t.ctx.g.filesDir + "none.ini", "S", "K"), "");
    // ReadFilesIni is given only a file name, not a path, and must also answer empty.
    EXPECT_EQ(ReadFilesIni("none.ini", "S", "K"), "");
}

TEST(IniFile, ChangedFileIsSeenAtOnce) {
    TestApp t;
    const QString path = t.writeFile("a.ini", "[S]\nK=1\n");
    EXPECT_EQ(IniFile::read(path, "S", "K"), "1");
    // The file is rewritten under the same path; expecting "22" means any earlier cached content
    // must not be returned after the change.
    t.writeFile("a.ini", "[S]\nK=22\n");
    EXPECT_EQ(IniFile::read(path, "S", "K"), "22");
}

TEST(IniFile, OneMegabyteLineIsRead) {
    TestApp t;
    // 1 << 20 gives 1048576 bytes of 'x'; the key L after it checks that reading carries on
    // correctly past the long line.
    const QByteArray big(1 << 20, 'x');
    const QString path = t.writeFile("a.ini", "[S]\nK=" + big + "\nL=2\n");
    EXPECT_EQ(IniFile::read(path, "S", "K").size(), big.size());
    EXPECT_EQ(IniFile::read(path, "S", "L"), "2");
}

// A file in the ANSI code page read before the code page was decided is decoded again afterwards.
TEST(IniFile, CacheEntryRemembersTheCodePageItWasDecodedWith) {
    TestApp t;
    const QString path = t.writeFile("a.ini", "[S]\nK=\xB4\xF2\xD3\xA1\n"); // 打印 in GBK
    // Under code page 1252 each of these bytes decodes to a separate character, so the text cannot
    // equal the two-character word.
    AnsiCodec::setCodePage(1252);
    EXPECT_NE(IniFile::read(path, "S", "K"), QString::fromUtf8("打印"));
    AnsiCodec::setCodePage(936);
    EXPECT_EQ(IniFile::read(path, "S", "K"), QString::fromUtf8("打印"));
    // setCodePage is a static call, so 1252 is put back and later tests do not inherit 936.
    AnsiCodec::setCodePage(1252);
}

TEST(IniFile, KeysListsFirstOccurrencesInOrder) {
    TestApp t;
    // The line b=3 repeats B in another case and so is not listed again; the section is asked for
    // as lower-case s.
    const QString path = t.writeFile("a.ini", "[S]\nB=1\nA=2\nb=3\n");
    EXPECT_EQ(IniFile::keys(path, "s"), (QStringList{"B", "A"}));
}
} // namespace
