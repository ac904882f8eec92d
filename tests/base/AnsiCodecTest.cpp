#include "lang/AnsiCodec.h"

#include <gtest/gtest.h>

TEST(AnsiCodec, CodePageFollowsTheLanguage) {
    EXPECT_EQ(AnsiCodec::codePageForLanguage("2052"), 936);
    EXPECT_EQ(AnsiCodec::codePageForLanguage("1028"), 950);
    EXPECT_EQ(AnsiCodec::codePageForLanguage("1041"), 932);
    EXPECT_EQ(AnsiCodec::codePageForLanguage("1049"), 1251);
    EXPECT_EQ(AnsiCodec::codePageForLanguage("1033"), 1252);
    EXPECT_EQ(AnsiCodec::codePageForLanguage(""), 1252);
}

TEST(AnsiCodec, EncodesNamedCodePages) {
    const QString zhong = QString::fromUtf8("\xE4\xB8\xAD");
    EXPECT_EQ(AnsiCodec::encode(zhong, 936), QByteArray("\xD6\xD0"));
    EXPECT_EQ(AnsiCodec::encode(zhong, 65001), QByteArray("\xE4\xB8\xAD"));
    EXPECT_EQ(AnsiCodec::encode(QString::fromUtf8("\xC3\xA9"), 1252), QByteArray("\xE9"));
    EXPECT_EQ(AnsiCodec::decode(QByteArray("\xD6\xD0"), 936), zhong);
}

TEST(AnsiCodec, UnconvertibleCharactersAreSkippedNotFatal) {
    EXPECT_EQ(AnsiCodec::encode(QString::fromUtf8("a\xE4\xB8\xAD" "b"), 1252), QByteArray("ab"));
}

TEST(AnsiCodec, CurrentCodePageIsUsedByToAnsi) {
    AnsiCodec::setCodePage(936);
    EXPECT_EQ(AnsiCodec::toAnsi(QString::fromUtf8("\xE4\xB8\xAD")), QByteArray("\xD6\xD0"));
    AnsiCodec::setCodePage(1252);
}
