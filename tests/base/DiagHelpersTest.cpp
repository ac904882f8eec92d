/*
 * Checks the small diagnostic helpers: hex dumps and spaced hex text, hex numbers, byte sums and
 * CRC, address and six-byte parsing, text counting, splitting and rounding, code-page bytes,
 * file-name checks and whole-file reads. Most tests are tables of input and expected result, run
 * in a loop that prints the input of a failing row. The file tests use a TestApp for their files
 * folder, and fileNameCheck reads its messages from a language ini that the test writes.
 */
#include "diag/AddressParse.h"
#include "diag/Checksums.h"
#include "diag/HexText.h"
#include "diag/TextHelpers.h"
#include "lang/AnsiCodec.h"
#include "support/TestApp.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Each int is cut to its low byte, so bytes above 0x7F can be listed without escape strings.
QByteArray bytes(std::initializer_list<int> v) {
    QByteArray out;
    for (int b : v)
        out.append(static_cast<char>(b));
    return out;
}

TEST(DiagHex, Dumps) {
    const QByteArray b = bytes({0x1B, 0x00, 0xFF, 0x0a});
    // The two spaced dumps differ only in whether each byte's space comes before or after it;
    // indexDump gives comma-led index:decimal pairs, so 0x1B at index 0 shows as 0:27.
    EXPECT_EQ(hexDumpSpacedBefore(b), " 1B 00 FF 0A");
    EXPECT_EQ(hexDumpSpacedAfter(b), "1B 00 FF 0A ");
    EXPECT_EQ(indexDump(b), ",0:27,1:0,2:255,3:10");
    EXPECT_EQ(hexDumpSpacedBefore(QByteArray()), "");
    EXPECT_EQ(hexDumpAnsiSpacedAfter(QString("AB")), "41 42 ");
}

TEST(DiagHex, TextCount) {
    // The counts fit one item per three-character slot of the trimmed text, rounded up: "1B 1C 2"
    // has seven characters and gives 3, "1B1C" has four and gives 2, and blank text gives 0.
    const struct {
        const char* text;
        int count;
    } cases[] = {
        {"", 0},        {"   ", 0},      {"1B", 1},
        {"A", 1},       {"1B 1C 26", 3}, {"  1B 1C 26  ", 3},
        {"1B 1C 2", 3}, {"1B1C", 2},     {" 1B 1C 26 20 56 31 20 67 65 74 6B 65 79 0D 0A 01 38 01 01", 19},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hexTextCount(c.text), c.count) << c.text;
}

// Before the parse, buf holds 0xEE wherever an item could go, so a slot still at 0xEE marks an
// item that was counted as skipped and not stored.
TEST(DiagHex, ParseStoresTwoCharItemsAndKeepsSlotsOfSkippedOnes) {
    const struct {
        const char* text;
        int count;
        int start;
        QByteArray before;
        QByteArray after;
        int items;
        int skipped;
    } cases[] = {
        {"1B 1C 26", 3, 0, QByteArray(3, '\xEE'), bytes({0x1B, 0x1C, 0x26}), 3, 0},
        {"1b 1c", 5, 0, QByteArray(), bytes({0x1B, 0x1C}), 2, 0},                  // fewer items than asked
        {"1B 1C 26", 2, 0, QByteArray(), bytes({0x1B, 0x1C}), 2, 0},               // at most count items
        {"1B 1C 2", 3, 0, QByteArray(3, '\xEE'), bytes({0x1B, 0x1C, 0xEE}), 3, 1}, // short last item
        // Items are cut every three characters: a one-digit item shifts the rest ("2 " and "6").
        {"1B 2 26", 3, 0, QByteArray(3, '\xEE'), bytes({0x1B, 0xEE, 0xEE}), 3, 2},
        {"1B zz 26", 3, 0, QByteArray(3, '\xEE'), bytes({0x1B, 0xEE, 0x26}), 3, 1}, // not hex
        {"1B 1C", 2, 2, bytes({1, 2}), bytes({1, 2, 0x1B, 0x1C}), 2, 0},            // grows past the end
        {"1B1C", 2, 0, QByteArray(2, '\xEE'), bytes({0x1B, 0xEE}), 2, 1},           // "C" after the separator
        {"1B", 1, -1, QByteArray(), QByteArray(), 1, 1},                            // bad start index
    };
    for (const auto& c : cases) {
        QByteArray buf = c.before;
        // start is the index in buf of the first item; with -1 the item is counted as skipped and
        // buf stays empty.
        const HexParseResult r = hexTextParse(c.text, c.count, buf, c.start);
        EXPECT_EQ(buf, c.after) << c.text;
        EXPECT_EQ(r.items, c.items) << c.text;
        EXPECT_EQ(r.skipped, c.skipped) << c.text;
    }
}

TEST(DiagHex, SelfTestTextRoundTrips) {
    const QString text = " 1B 1C 26 20 56 31 20 67 65 74 6B 65 79 0D 0A 01 38 01 01";
    QByteArray buf;
    // Parsing and then dumping must give back the text without its leading space and with one
    // trailing space, since hexDumpSpacedAfter puts the space after each byte.
    hexTextParse(text, hexTextCount(text), buf, 0);
    EXPECT_EQ(buf, QByteArray("\x1B\x1C& V1 getkey\r\n\x01\x38\x01\x01"));
    EXPECT_EQ(hexDumpSpacedAfter(buf), text.trimmed() + " ");
}

TEST(DiagHex, Number) {
    // Surrounding spaces are ignored, empty or non-hex text gives 0, and nine digits overflow 32
    // bits without an error.
    const struct {
        const char* text;
        std::uint32_t value;
    } cases[] = {
        {"", 0},
        {"1b", 27},
        {" FF ", 255},
        {"1G", 16}, // G counts as 0
        {"zz", 0},
        {"FFFFFFFF", 0xFFFFFFFFu},
        {"1FFFFFFFE", 0xFFFFFFFEu}, // low 32 bits
    };
    for (const auto& c : cases)
        EXPECT_EQ(hexNumber(c.text), c.value) << c.text;
}

TEST(DiagChecksums, ByteSumWrapsAt65536) {
    EXPECT_EQ(byteSum16(QByteArray()), 0);
    // 0x01 + 0xFF is 0x100; 256 bytes of 0xFF sum to 65280, still under 65536, while 258 of them
    // reach 65790 and keep 254.
    EXPECT_EQ(byteSum16(bytes({0x01, 0xFF})), 0x100);
    EXPECT_EQ(byteSum16(QByteArray(256, '\xFF')), 65280);
    EXPECT_EQ(byteSum16(QByteArray(258, '\xFF')), (258 * 255) % 65536);
}

TEST(DiagChecksums, CrcStartsFromZero) {
    EXPECT_EQ(crc32FromZero(QByteArray("abc")), 0x359A672Fu);
    EXPECT_EQ(crc32FromZero(QByteArray("123456789")), 0xD202D277u);
    EXPECT_EQ(crc32FromZero(QByteArray()), 0xFFFFFFFFu);
    // The explicit length keeps the embedded 0x00, so both arrays hold the same three bytes and
    // must give one CRC.
    EXPECT_EQ(crc32FromZero(bytes({0x00, 0x80, 0xFF})), crc32FromZero(QByteArray("\x00\x80\xFF", 3)));
}

TEST(DiagChecksums, Reverse) {
    // Covers empty, single, odd and even lengths; in "abc" the middle byte stays in place.
    for (const auto& [in, out] : {std::pair{"", ""}, {"a", "a"}, {"abc", "cba"}, {"abcd", "dcba"}}) {
        QByteArray b(in);
        reverseBytes(b);
        EXPECT_EQ(b, QByteArray(out));
    }
}

TEST(DiagAddress, Ipv4Check) {
    const struct {
        const char* text;
        bool ok;
    } cases[] = {
        {"192.168.1.1", true}, {"0.0.0.0", true},    {"255.255.255.255", true}, {"256.1.1.1", false},
        {"1.2.3", false},      {"1.2.3.4.5", false}, {"1..2.3", false},         {"01.2.3.4", false},
        {"1.2.3.0x1", false},  {"1.2.3.a", false},   {" 1.2.3.4", false},       {"1.2.3.4 ", false},
        {"+1.2.3.4", false},   {"", false},          {"1234.1.1.1", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isIpv4(c.text), c.ok) << c.text;
}

TEST(DiagAddress, Ipv4Parse) {
    using A = std::array<std::uint8_t, 4>;
    // Unlike isIpv4, the parse takes parts over 255 and keeps each one's low byte, so 256 becomes
    // 0 and 300 becomes 44; a wrong part count, a non-digit or an empty part still gives nullopt.
    const struct {
        const char* text;
        std::optional<A> value;
    } cases[] = {
        {"192.168.1.10", A{192, 168, 1, 10}},
        {"256.1.1.300", A{0, 1, 1, 44}}, // low byte kept
        {"1.2.3", std::nullopt},
        {"1.2.3.4.5", std::nullopt},
        {"1.2.x.4", std::nullopt},
        {"1..3.4", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ipv4Parse(c.text), c.value) << c.text;
}

TEST(DiagAddress, SixBytes) {
    // Hex digit pairs are read into at most six bytes: a lone last digit is dropped, digits after
    // the twelfth are ignored, empty text gives an empty array and a non-hex character such as ':'
    // gives nullopt.
    const struct {
        const char* text;
        std::optional<QByteArray> value;
    } cases[] = {
        {"001122AABBCC", bytes({0x00, 0x11, 0x22, 0xAA, 0xBB, 0xCC})},
        {"aabbccddeeff", bytes({0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF})},
        {"0011", bytes({0x00, 0x11})},
        {"0011223", bytes({0x00, 0x11, 0x22})},
        {"00112233445566", bytes({0x00, 0x11, 0x22, 0x33, 0x44, 0x55})},
        {"", QByteArray()},
        {"00:11:22", std::nullopt},
        {"0G1122334455", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sixByteParse(c.text), c.value) << c.text;
}

TEST(DiagText, CountSubstringIgnoresCase) {
    EXPECT_EQ(countSubstring("1.2.3.4", "."), 3);
    EXPECT_EQ(countSubstring("AbcABCabc", "abc"), 3);
    // Matches do not overlap, so "aaaa" holds "aa" twice and not three times; an empty pattern
    // counts 0.
    EXPECT_EQ(countSubstring("aaaa", "aa"), 2);
    EXPECT_EQ(countSubstring("abc", ""), 0);
    EXPECT_EQ(countSubstring("", "a"), 0);
}

TEST(DiagText, SplitDropsEmptyPieces) {
    // A multi-character separator is matched as one unit; an empty separator returns the text
    // whole unless the text is empty too.
    EXPECT_EQ(splitText("a,,b,", ","), QStringList({"a", "b"}));
    EXPECT_EQ(splitText(",", ","), QStringList());
    EXPECT_EQ(splitText("a--b--", "--"), QStringList({"a", "b"}));
    EXPECT_EQ(splitText("abc", ""), QStringList({"abc"}));
    EXPECT_EQ(splitText("", ""), QStringList());
}

TEST(DiagText, Rounding) {
    // A negative digit count acts like 0, so 7.6 rounds to 8 both times, and a tiny negative
    // rounds to zero.
    EXPECT_DOUBLE_EQ(roundTo(2, 3.14159), 3.14);
    EXPECT_DOUBLE_EQ(roundTo(0, 7.6), 8.0);
    EXPECT_DOUBLE_EQ(roundTo(-1, 7.6), 8.0);
    EXPECT_DOUBLE_EQ(roundTo(3, -0.0004), -0.0);
}

TEST(DiagText, CodePageBytes) {
    // ASCII stays one byte in each of these code pages; é is one byte in 1252 and two in 65001.
    EXPECT_EQ(codePageBytes(QString::fromUtf8("中A"), 936), QByteArray("\xD6\xD0"
                                                                       "A"));
    EXPECT_EQ(codePageBytes(QString::fromUtf8("é"), 1252), QByteArray("\xE9"));
    EXPECT_EQ(codePageBytes(QString::fromUtf8("é"), 65001), QByteArray("\xC3\xA9"));
}

TEST(DiagText, FileNameCheck) {
    TestApp t;
    // The limit passed below is 32, yet the expected message says 33, so {0} is filled with the
    // limit plus one.
    t.writeFile("UtilityForMobileLanguage.ini",
                "[1033]\n_Err_FileNameLength=shorter than {0} please\nmsgASCIIFileName=ASCII only\n");
    const QString len33 = "shorter than 33 please";
    const struct {
        QString name;
        QString error;
    } cases[] = {
        {QString(32, 'a'), ""},
        {QString(33, 'a'), len33},
        {QString(32, ' ') + "a", len33}, // length comes first
        {"a b", "ASCII only"},
        {QString::fromUtf8("caf\u00e9"), ""}, // 233 is below 256
        {QString::fromUtf8("\u4e2d.bmp"), "ASCII only"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fileNameCheck(c.name, 32), c.error) << c.name.toStdString();
}

TEST(DiagText, TextFileToListKeepsNonBlankLinesUntrimmed) {
    TestApp t;
    // Lines end in CRLF or LF, and the last has no newline; blank and whitespace-only lines are
    // dropped, while kept lines keep their spaces and tabs.
    const QString path = t.writeFile("list.txt", "  a  \r\n\r\n   \r\nb\n\tc");
    // error starts non-empty, to show that a successful read clears it.
    QString error = "x";
    EXPECT_EQ(textFileToList(path, &error), QStringList({"  a  ", "b", "\tc"}));
    EXPECT_TRUE(error.isEmpty());

    EXPECT_EQ(textFileToList(t.ctx.g.filesDir + "missing.txt", &error), QStringList());
    EXPECT_FALSE(error.isEmpty());
    // A folder also gives an empty list, and the error pointer may be left out.
    EXPECT_EQ(textFileToList(t.ctx.g.filesDir), QStringList()); // a folder
}

TEST(DiagText, TextFileToListReadsAnsi) {
    TestApp t;
    const int saved = AnsiCodec::codePage();
    // textFileToList decodes with the current code page, so 936 is set first and the saved value
    // is put back after.
    AnsiCodec::setCodePage(936);
    const QString path = t.writeFile("list.txt", "\xD6\xD0\r\n");
    EXPECT_EQ(textFileToList(path), QStringList({QString::fromUtf8("中")}));
    AnsiCodec::setCodePage(saved);
}

TEST(DiagText, FileToBytes) {
    TestApp t;
    QByteArray big;
    // Values i*7 cut to a char give varied content, not one repeated byte.
    for (int i = 0; i < 3000; ++i)
        big.append(static_cast<char>(i * 7));
    EXPECT_EQ(fileToBytes(t.writeFile("big.bin", big)), big); // several 1024-byte blocks and a rest
    EXPECT_EQ(fileToBytes(t.writeFile("empty.bin", "")), QByteArray());
    // A missing file gives nullopt, which differs from the empty array of an empty file.
    EXPECT_EQ(fileToBytes(t.ctx.g.filesDir + "missing.bin"), std::nullopt);
}

} // namespace
