/*
 * Checks how the console reads hex text, and how it converts a page between text and hex under a
 * chosen ANSI code page. CodePage sets the code page for one test and restores 1252 when it goes
 * out of scope, so later tests start from that page.
 */
#include "diag/ConsoleHex.h"
#include "lang/AnsiCodec.h"
#include "support/TestApp.h"

#include <gtest/gtest.h>

namespace {
// Sets the ANSI code page for one test and puts 1252 back.
struct CodePage {
    explicit CodePage(int cp) { AnsiCodec::setCodePage(cp); }
    ~CodePage() { AnsiCodec::setCodePage(1252); }
};
} // namespace

TEST(ConsoleHex, ReadsHexTextAsTheConsoleDoes) {
    struct Case {
        const char* text;
        QByteArray bytes;
        const char* error; // nullptr: accepted
    } cases[] = {
        {"1B 40", QByteArray("\x1B\x40", 2), nullptr},
        {"0x1B,0x40", QByteArray("\x1B\x40", 2), nullptr},
        {"1B\r\n40  0A", QByteArray("\x1B\x40\x0A", 3), nullptr},
        {"10 04 01\n1B 40", QByteArray("\x10\x04\x01\x1B\x40", 5), nullptr}, // the editor's bare LF
        {"1B\r40\n\n0A", QByteArray("\x1B\x40\x0A", 3), nullptr},
        {"1b 4", QByteArray("\x1B\x04", 2), nullptr},
        {"123", QByteArray("\x23", 1), nullptr},
        {"0X1B", {}, "Command Error!0|0X1B"},
        {" , ,  ", {}, "Command Error!0|"},
        {"1B zz 40", {}, "Command Error!1|zz"},
    };
    // An error gives the index of the bad token and the token itself after a bar: "1B zz 40" fails
    // at token 1 with "zz", and a capital 0X prefix is refused at token 0. Three digits keep only
    // the last two ("123" gives 0x23), and a single digit is one byte ("4" gives 0x04).
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const HexInputResult r = parseConsoleHex(QString::fromLatin1(c.text));
        EXPECT_EQ(r.ok, c.error == nullptr);
        if (c.error)
            EXPECT_EQ(r.error, QString::fromLatin1(c.error));
        else
            EXPECT_EQ(r.bytes, c.bytes);
    }
}

TEST(ConsoleHex, PagesConvertBetweenTextAndHex) {
    TestApp t;
    CodePage cp(936);
    EXPECT_EQ(consoleHex("AB"), "41 42 ");
    EXPECT_EQ(textPageToHex("AB").text, "41 42 ");
    EXPECT_EQ(textPageToHex("A\nB").text, "41 0D 0A 42 ") << "line breaks as they are sent";
    // Under code page 936 the pair B0 A1 decodes as one character, while 41 stays A.
    EXPECT_EQ(hexPageToText("B0 A1 41").text, QString::fromUtf8("啊A"));
    // A lone lead byte at the end stays that byte: converting back gives it again.
    const PageConversion lone = hexPageToText("41 B0");
    ASSERT_TRUE(lone.ok);
    EXPECT_EQ(textPageBytes(lone.text).bytes, QByteArray("A\xB0"));
}

TEST(ConsoleHex, RefusedConversionsKeepThePage) {
    TestApp t;
    t.copyShipped("UtilityForMobileLanguage.ini");
    CodePage cp(1252);
    struct Case {
        QString page;
        bool toHex;
    } cases[] = {{"41 zz", false}, {"41 00 42", false}, {QString::fromUtf8("测试"), true}};
    // Each refusal (a token that is not hex, a zero byte, or characters outside code page 1252)
    // leaves r.text equal to the page given, so the editor's text is kept.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page.toStdString());
        const PageConversion r = c.toHex ? textPageToHex(c.page) : hexPageToText(c.page);
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.error.isEmpty());
        EXPECT_EQ(r.text, c.page);
    }
}

TEST(ConsoleHex, ReplyTextShowsControlBytesAsDots) {
    TestApp t;
    CodePage cp(1252);
    // 0x16, CR, LF and 0x7F each show as one dot; the printable letters stay as they are.
    EXPECT_EQ(consoleReplyText(QByteArray("\x16OK\r\n\x7F", 6)), ".OK...");
}
