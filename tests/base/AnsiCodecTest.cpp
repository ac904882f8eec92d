/*
 * Checks the code-page text codec: which code page a system language picks, encoding and decoding
 * in a named code page, the report of characters a code page cannot carry, and the round trip of
 * bytes that decode to no text. encode and decode take an explicit code page. toAnsi and fromAnsi
 * instead read a current code page held in shared state that setCodePage changes.
 */
#include "lang/AnsiCodec.h"

#include <gtest/gtest.h>

namespace {
const QString kZhong = QString::fromUtf8("\xE4\xB8\xAD"); // 中
const QString kEuro = QString::fromUtf8("\xE2\x82\xAC");  // €
} // namespace

TEST(AnsiCodec, CodePageFollowsTheSystemLanguage) {
    // Several language ids share one code page, and id 0 expects 1252.
    const struct {
        int languageId;
        int codePage;
    } cases[] = {{2052, 936}, {4100, 936},  {1028, 950},  {3076, 950},  {5124, 950},
                 {1041, 932}, {1049, 1251}, {1033, 1252}, {1034, 1252}, {0, 1252}};
    for (const auto& c : cases)
        EXPECT_EQ(AnsiCodec::codePageForSystemLanguage(c.languageId), c.codePage) << c.languageId;
}

TEST(AnsiCodec, EncodesNamedCodePages) {
    // The same character gives two bytes in 936 and three in 65001, and decoding the 936 pair
    // brings back the one character.
    EXPECT_EQ(AnsiCodec::encode(kZhong, 936), QByteArray("\xD6\xD0"));
    EXPECT_EQ(AnsiCodec::encode(kZhong, 65001), QByteArray("\xE4\xB8\xAD"));
    EXPECT_EQ(AnsiCodec::encode(QString::fromUtf8("\xC3\xA9"), 1252), QByteArray("\xE9"));
    EXPECT_EQ(AnsiCodec::decode(QByteArray("\xD6\xD0"), 936), kZhong);
}

// A character the code page lacks is named, never dropped in silence.
TEST(AnsiCodec, NamesEveryCharacterTheCodePageCannotCarry) {
    // Each lost character leaves a '?' in its own place, so the five characters still give five
    // bytes.
    const AnsiCodec::Encoded e = AnsiCodec::encodeChecked("a" + kZhong + "b" + kZhong + kEuro, 1252);
    EXPECT_FALSE(e.ok());
    EXPECT_EQ(e.unencodable, kZhong); // € is in 1252; 中 named once
    EXPECT_EQ(e.bytes, QByteArray("a?b?\x80"));
    EXPECT_EQ(AnsiCodec::unencodable(kEuro, 936), QString()) << "GBK carries the euro sign";
    // The emoji is two UTF-16 units, and the report holds both units, the very string passed in.
    EXPECT_EQ(AnsiCodec::unencodable(QString::fromUtf8("\xF0\x9F\x98\x80"), 936),
              QString::fromUtf8("\xF0\x9F\x98\x80"))
        << "a character outside the BMP is one character";
    // 65001 can carry any character, so the same emoji passes the check there.
    EXPECT_TRUE(AnsiCodec::encodeChecked(QString::fromUtf8("\xF0\x9F\x98\x80"), 65001).ok());
}

// Bytes that are no text in the code page survive decode → encode unchanged, and show as U+FFFD.
TEST(AnsiCodec, InvalidBytesAreKeptThroughARoundTrip) {
    const struct {
        const char* name;
        int codePage;
        QByteArray bytes;
    } cases[] = {
        {"lone GBK lead byte at the end", 936, QByteArray("AB\xD6", 3)},
        {"GBK lead byte before an invalid trail", 936,
         QByteArray("\xD6\x7F"
                    "C",
                    3)},
        {"byte undefined in 1252", 1252, QByteArray("x\x81y", 3)},
        {"broken UTF-8", 65001,
         QByteArray("\xE4\xB8"
                    "A\xFF",
                    4)},
        {"Big5 text with a stray byte", 950, QByteArray("\xA4\xA4\xFF", 3)},
    };
    // decode must turn each bad byte into a form that encode makes back into that exact byte, that
    // encodeChecked does not report, and that displayText shows as U+FFFD.
    for (const auto& c : cases) {
        const QString text = AnsiCodec::decode(c.bytes, c.codePage);
        EXPECT_EQ(AnsiCodec::encode(text, c.codePage), c.bytes) << c.name;
        EXPECT_TRUE(AnsiCodec::encodeChecked(text, c.codePage).ok()) << c.name;
        EXPECT_TRUE(AnsiCodec::displayText(text).contains(QChar(0xFFFD))) << c.name;
    }
    // Only the lone lead byte becomes U+FFFD; the valid A before it is left as it is.
    EXPECT_EQ(AnsiCodec::displayText(AnsiCodec::decode(QByteArray("A\xD6", 2), 936)),
              QString("A") + QChar(0xFFFD));
}

TEST(AnsiCodec, DisplayLeavesRealSupplementaryCharactersAlone) {
    const QString text = QString::fromUcs4(U"\U00010080"); // a pair whose low half looks like a kept byte
    // displayText must tell a real surrogate pair from a kept byte, so this character comes back
    // unchanged and encodes to its four UTF-8 bytes.
    EXPECT_EQ(AnsiCodec::displayText(text), text);
    EXPECT_EQ(AnsiCodec::encode(text, 65001), QByteArray("\xF0\x90\x82\x80"));
}

TEST(AnsiCodec, CurrentCodePageIsUsedByToAnsi) {
    AnsiCodec::setCodePage(936);
    EXPECT_EQ(AnsiCodec::toAnsi(kZhong), QByteArray("\xD6\xD0"));
    EXPECT_EQ(AnsiCodec::fromAnsi(QByteArray("\xD6\xD0")), kZhong);
    // The shared code page is set back to 1252 so later tests do not run with 936.
    AnsiCodec::setCodePage(1252);
}
