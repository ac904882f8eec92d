/*
 * Checks the byte-exact output of the key protocol's builders and parsers without a printer. It
 * covers binary getkey and setkey frames, zero-padded text fields in the ANSI code page or UTF-8,
 * and quoted text commands, which come back empty when a part would break the line. It also covers
 * hex command text, acknowledgement replies, text replies and the fixed name table. The ANSI code
 * page is process-wide state: tests that change it set it back to 1252 before they end.
 */
#include "device/KeyProtocol.h"
#include "device/CommandHelpers.h"
#include "device/KeyProtocolNames.h"
#include "lang/AnsiCodec.h"
#include "support/TestApp.h"

#include <gtest/gtest.h>
#include <set>

namespace {
// QByteArray::fromHex skips characters that are not hex digits, so the spaces in the expected
// strings only group the fields and add no bytes.
QByteArray hex(const char* text) {
    return QByteArray::fromHex(text);
}

// A getkey frame is the 7-byte prefix, the 6-byte command word, CR LF, the area byte, the key low
// byte first and a length byte. Key 312 is 0x0138, so it is sent as 38 01. Setkey adds the data
// bytes after the length byte.
TEST(KeyProtocolFrames, GetkeyAndSetkeyAreByteExact) {
    const struct {
        const char* name;
        QByteArray frame;
        QByteArray expected;
    } cases[] = {
        {"getkey 312 area 1", KeyProtocol::getKeyFrame(1, 312, 1),
         hex("1B1C2620563120 6765746B6579 0D0A 01 3801 01")},
        {"getkey 312 area 0", KeyProtocol::getKeyFrame(0, 312, 1),
         hex("1B1C2620563120 6765746B6579 0D0A 00 3801 01")},
        {"setkey 207 = 80 (2 bytes)", KeyProtocol::setKeyFrame(1, 207, KeyProtocol::littleEndian(80, 2)),
         hex("1B1C2620563120 7365746B6579 0D0A 01 CF00 02 5000")},
        {"setkey 401 = 0x01020304",
         KeyProtocol::setKeyFrame(1, 401, KeyProtocol::littleEndian(0x01020304, 4)),
         hex("1B1C2620563120 7365746B6579 0D0A 01 9101 04 04030201")},
    };
    // Comparing hex text with spaces makes a failure show which field differs, not just that two
    // arrays differ.
    for (const auto& c : cases)
        EXPECT_EQ(c.frame.toHex(' '), c.expected.toHex(' ')) << c.name;
    // 7 prefix + 6 word + 2 CR LF + 1 area + 2 key + 1 length = 19 bytes with no data.
    EXPECT_EQ(KeyProtocol::getKeyFrame(1, 312, 1).size(), 19);
    // The 2 data bytes of 80 (0x50, sent as 50 00) make the setkey frame 19 + 2 = 21 bytes.
    EXPECT_EQ(KeyProtocol::setKeyFrame(1, 207, KeyProtocol::littleEndian(80, 2)).size(), 21);
}

TEST(KeyProtocolFrames, TextFieldsArePaddedCutAndOptionallyLowerCased) {
    TestApp env; // the ANSI code page comes from the application's settings
    AnsiCodec::setCodePage(1252);
    // textField returns an optional that is empty when the text cannot be encoded, so it is
    // dereferenced here, where ASCII text in code page 1252 always encodes.
    const QByteArray abc = *KeyProtocol::textField("ABC", 32, KeyProtocol::TextCoding::Ansi);
    EXPECT_EQ(abc, QByteArray("ABC") + QByteArray(29, '\0'));
    const QByteArray frame = KeyProtocol::setKeyFrame(1, 124, abc);
    EXPECT_EQ(frame.size(), 19 + 32);
    // Byte 18 is the last header byte, the length, which here equals the padded field width of 32
    // rather than the text's 3 bytes.
    EXPECT_EQ(quint8(frame[18]), 32);
    // Text longer than the field is cut to exactly the field width, with no terminating zero kept.
    EXPECT_EQ(KeyProtocol::textField(QString(40, 'x'), 32, KeyProtocol::TextCoding::Ansi),
              QByteArray(32, 'x'));
    // With the lower-case flag, ASCII capitals become small letters while digits and the hyphen
    // are kept, then zero padding fills the 8 bytes.
    EXPECT_EQ(KeyProtocol::textField("AbC-Z9", 8, KeyProtocol::TextCoding::Ansi, true),
              QByteArray("abc-z9\0\0", 8));
    EXPECT_EQ(KeyProtocol::textField(QString::fromUtf8("Ä"), 4, KeyProtocol::TextCoding::Utf8, true),
              QByteArray("\xC3\x84\0\0", 4)); // only ASCII letters are lowered
    // A negative length gives an engaged but empty field, not an empty optional.
    EXPECT_EQ(KeyProtocol::textField("ABC", -1, KeyProtocol::TextCoding::Ansi), QByteArray());
    // The length byte cannot say more than 255.
    EXPECT_EQ(KeyProtocol::setKeyFrame(1, 1, QByteArray(300, 'a')).size(), 19 + 255);
}

// A field too short for the text ends after the last whole character, then zero padding follows.
TEST(KeyProtocolFrames, TextFieldsAreCutOnCharacterBoundaries) {
    TestApp env;
    // Three CJK characters then an ASCII letter: 3 bytes each in UTF-8, and 2 bytes each in code
    // page 936, as the expected bytes show.
    const QString name = QString::fromUtf8("\xE6\x89\x93\xE5\x8D\xB0\xE6\x9C\xBA"
                                           "A"); // 打印机A
    const struct {
        const char* what;
        int codePage;
        KeyProtocol::TextCoding coding;
        int length;
        QByteArray expected;
    } cases[] = {
        {"GBK, cut inside the second character", 936, KeyProtocol::TextCoding::Ansi, 3,
         QByteArray("\xB4\xF2\0", 3)},
        {"GBK, cut after the third character", 936, KeyProtocol::TextCoding::Ansi, 6,
         QByteArray("\xB4\xF2\xD3\xA1\xBB\xFA")},
        {"UTF-8, cut inside the second character", 1252, KeyProtocol::TextCoding::Utf8, 5,
         QByteArray("\xE6\x89\x93\0\0", 5)},
        {"UTF-8, room for all", 1252, KeyProtocol::TextCoding::Utf8, 11,
         QByteArray("\xE6\x89\x93\xE5\x8D\xB0\xE6\x9C\xBA"
                    "A\0",
                    11)},
    };
    // The code page is set per case because textField reads it from the process-wide codec, not
    // from an argument.
    for (const auto& c : cases) {
        AnsiCodec::setCodePage(c.codePage);
        EXPECT_EQ(KeyProtocol::textField(name, c.length, c.coding), c.expected) << c.what;
    }
    // Restores the default so later tests in the process start from code page 1252.
    AnsiCodec::setCodePage(1252);
}

// Nothing of a text the code page cannot carry is sent: no field, and the characters are named.
TEST(KeyProtocolFrames, TextFieldRefusesCharactersTheCodePageLacks) {
    TestApp env;
    AnsiCodec::setCodePage(1252);
    // Receives the characters the code page lacks when textField refuses the text.
    QString missing;
    EXPECT_EQ(KeyProtocol::textField(QString::fromUtf8("Box \xE4\xB8\xAD"), 32, KeyProtocol::TextCoding::Ansi,
                                     false, &missing),
              std::nullopt);
    EXPECT_EQ(missing, QString::fromUtf8("\xE4\xB8\xAD"));
    // The same text in UTF-8 encodes, so the refusal depends only on the ANSI code page.
    EXPECT_TRUE(
        KeyProtocol::textField(QString::fromUtf8("Box \xE4\xB8\xAD"), 32, KeyProtocol::TextCoding::Utf8));
}

// Lower-casing lowers the text's ASCII letters before it is encoded: in code page 950 the trail bytes of
// 名 (A6 57) and 印 (A6 4C) look like capitals and must reach the printer unchanged.
TEST(KeyProtocolText, LowerCasingNeverTouchesADoubleByteCharactersTrailBytes) {
    TestApp env;
    AnsiCodec::setCodePage(950);
    const QString text = QString::fromUtf8("\xE5\x90\x8D\xE5\x8D\xB0") + "AB";
    EXPECT_EQ(KeyProtocol::textField(text, 8, KeyProtocol::TextCoding::Ansi, true),
              QByteArray("\xA6\x57\xA6\x4C"
                         "ab\0\0",
                         8));
    // The text command builder follows the same rule: the flag lowers only the ASCII letters, and
    // the code-page trail bytes stay unchanged.
    EXPECT_EQ(SetValText("\"bt_name\"", text, true),
              hex("1B1C2620563120") + "setval \"bt_name\" \"\xA6\x57\xA6\x4C" + "ab\"\r\n");
    EXPECT_EQ(SetValText("\"bt_name\"", text, false),
              hex("1B1C2620563120") + "setval \"bt_name\" \"\xA6\x57\xA6\x4C" + "AB\"\r\n");
    AnsiCodec::setCodePage(1252);
}

TEST(KeyProtocolText, CommandsAreByteExact) {
    // Every text command except the CPCL utility block starts with this prefix.
    const QByteArray p = hex("1B1C2620563120");
    EXPECT_EQ(KeyProtocol::doCommand("\"reset_printer\""), p + "do \"reset_printer\"\r\n");
    // The first argument goes out bare and the second is wrapped in quotes; the name must already
    // carry its own quotes.
    EXPECT_EQ(KeyProtocol::doCommandArgs("\"download\"", "fonts", "E_A.ttf"),
              p + "do \"download\" fonts \"E_A.ttf\"\r\n");
    EXPECT_EQ(KeyProtocol::getValCommand("\"wifi_version\""), p + "getval \"wifi_version\"\r\n");
    EXPECT_EQ(KeyProtocol::setValCommand("\"wifi_name\"", "ABC", true),
              p + "setval \"wifi_name\" \"abc\"\r\n");
    EXPECT_EQ(KeyProtocol::setValCommand("\"wifi_name\"", "ABC", false),
              p + "setval \"wifi_name\" \"ABC\"\r\n");
    // The CPCL utility block is plain CPCL text with no prefix.
    EXPECT_EQ(KeyProtocol::cpclUtilityBlock("R-SELFPRINT"),
              QByteArray("! UTILITIES\r\nR-SELFPRINT\r\nPRINT\r\n"));
}

// A builder signals refusal with an empty array, so a caller can test isEmpty before sending
// anything.
TEST(KeyProtocolText, TextThatWouldBreakTheCommandLineIsRefused) {
    const struct {
        const char* name;
        QByteArray built;
    } cases[] = {
        {"value with a quote",
         KeyProtocol::setValCommand("\"wifi_name\"", "a\" do \"factory_default", false)},
        {"value with CR LF", KeyProtocol::setValCommand("\"wifi_name\"", "a\r\ndo", false)},
        {"name without quotes", KeyProtocol::doCommand("reset_printer")},
        {"name with an inner quote", KeyProtocol::getValCommand("\"a\"b\"")},
        {"name with LF", KeyProtocol::doCommand("\"a\nb\"")},
        {"second argument with a quote", KeyProtocol::doCommandArgs("\"delete\"", "fonts", "x\"y")},
        {"first argument with CR", KeyProtocol::doCommandArgs("\"delete\"", "fo\rnts", "x")},
        {"lone quote", KeyProtocol::doCommand("\"")},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(c.built.isEmpty()) << c.name;
}

// Tokens are split on single spaces after outer spaces are trimmed. Each token gives one byte from
// its first two characters, so "1D2" gives 1D and "4" gives 04. A token that is not hex, or the
// empty token between two spaces, gives 00.
TEST(KeyProtocolText, HexCommandTextGivesOneBytePerToken) {
    const struct {
        const char* text;
        QByteArray bytes;
    } cases[] = {
        {"1D 28 41 02 00 00 02", hex("1D2841020000 02")},
        {"  1b 53  ", hex("1B53")},
        {"1D2 4", hex("1D04")},    // first two characters of each token
        {"ZZ 41", hex("0041")},    // not hex: 0
        {"41  42", hex("410042")}, // an empty token between two single spaces still counts
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeyProtocol::hexCommandBytes(c.text).toHex(' '), c.bytes.toHex(' ')) << c.text;
}

// A reply is accepted only with exactly 3 bytes, the requested key low byte first (312 gives 38
// 01) and an accepting status; statuses 0 and 4 accept and 1 does not. The status byte is stored
// whenever a reply has at least 3 bytes, even a rejected one.
TEST(KeyProtocolReplies, AcknowledgementRule) {
    const struct {
        QByteArray reply;
        bool accepted;
        int status;
    } cases[] = {
        {hex("380104"), true, 4},  {hex("380100"), true, 0}, {hex("380101"), false, 1},
        {hex("390100"), false, 0}, {hex("3801"), false, -1}, {hex("38010000"), false, 0},
        {QByteArray(), false, -1},
    };
    for (const auto& c : cases) {
        // 0xEE is a value no case expects, so it shows whether ackAccepted wrote the status at
        // all.
        std::uint8_t status = 0xEE;
        EXPECT_EQ(KeyProtocol::ackAccepted(c.reply, 312, &status), c.accepted) << c.reply.toHex().constData();
        EXPECT_EQ(status, c.status < 0 ? 0xEE : c.status) << c.reply.toHex().constData();
    }
}

TEST(KeyProtocolReplies, TextReplies) {
    AnsiCodec::setCodePage(1252);
    EXPECT_EQ(KeyProtocol::nonZeroText(QByteArray("1.0\0\0\0", 6)), "1.0");
    // nonZeroText drops every zero byte wherever it is, so the text after an inner zero is kept.
    EXPECT_EQ(KeyProtocol::nonZeroText(QByteArray("A\0B", 3)), "AB");
    EXPECT_EQ(KeyProtocol::nonZeroText(QByteArray("\0\0", 2)), "");
    // textUpToZero stops at the first zero and ignores everything after it.
    EXPECT_EQ(KeyProtocol::textUpToZero(QByteArray("AB\0C", 4)), "AB");
    // Without a zero the whole reply is decoded; under code page 1252 the single byte E9 becomes
    // the one character U+00E9.
    EXPECT_EQ(KeyProtocol::textUpToZero(QByteArray("\xE9", 1)), QString(QChar(0xE9)));
}

// Replies are decoded as writes are encoded: the code page in force, or UTF-8.
TEST(KeyProtocolReplies, TextRepliesUseTheWriteCoding) {
    const QString name = QString::fromUtf8("\xE6\x89\x93\xE5\x8D\xB0\xE6\x9C\xBA"
                                           "A"); // 打印机A
    AnsiCodec::setCodePage(936);
    EXPECT_EQ(KeyProtocol::textUpToZero(QByteArray("\xB4\xF2\xD3\xA1\xBB\xFA"
                                                   "A\0\0",
                                                   9)),
              name);
    // An inner zero between characters is dropped before decoding, so the double-byte characters
    // still pair up correctly.
    EXPECT_EQ(KeyProtocol::nonZeroText(QByteArray("\xB4\xF2\0\xD3\xA1\xBB\xFA"
                                                  "A",
                                                  8)),
              name);
    EXPECT_EQ(KeyProtocol::textUpToZero(name.toUtf8() + '\0', KeyProtocol::TextCoding::Utf8), name);
    // A stray byte goes back out as itself.
    const QByteArray stray("\xB4\xF2\xFF", 3);
    // A byte the code page cannot decode survives decoding and re-encoding unchanged; the 4-byte
    // field adds one zero after the 3 bytes.
    EXPECT_EQ(*KeyProtocol::textField(KeyProtocol::textUpToZero(stray), 4, KeyProtocol::TextCoding::Ansi),
              stray + '\0');
    AnsiCodec::setCodePage(1252);
}

TEST(KeyProtocolNames, FixedOrderAndNoDuplicates) {
    // Names of do commands come first, kDoCommandNameCount of them, then the other names up to
    // kNameCount. The boundary checks pin the order so that indexes stay valid.
    const auto& names = KeyProtocol::names();
    EXPECT_STREQ(names[0], "calibrate_sensor");
    EXPECT_STREQ(names[KeyProtocol::kDoCommandNameCount - 1], "wifi_enter_ota");
    EXPECT_STREQ(names[KeyProtocol::kDoCommandNameCount], "com_baud");
    EXPECT_STREQ(names[KeyProtocol::kNameCount - 1], "stickers_times");
    // Building a set from the table removes duplicates, so equal sizes show that no name repeats.
    const std::set<QByteArray> unique(names.begin(), names.end());
    EXPECT_EQ(unique.size(), names.size());
    EXPECT_EQ(KeyProtocol::quotedName("paper_learn"), "\"paper_learn\"");
}
} // namespace
