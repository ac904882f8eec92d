#include "lang/PrintableText.h"
#include "lang/AnsiCodec.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

using PrintableText::Tabs;

TEST(PrintableText, ControlsBecomeVisibleEscapes) {
    const struct {
        const char* label;
        QString text;
        Tabs tabs;
        QString shown;
    } cases[] = {
        {"plain text and CJK stay", QString::fromUtf8("Shop 名印"), Tabs::Escape,
         QString::fromUtf8("Shop 名印")},
        {"title and screen clear", QString::fromLatin1("\x1b]0;x\x07\x1b[2J"), Tabs::Escape,
         "\\x1b]0;x\\x07\\x1b[2J"},
        {"a forged line", "a\r\nb: c", Tabs::Escape, "a\\x0d\\x0ab: c"},
        {"NUL, DEL and a C1 control", QString("a") + QChar(0) + QChar(0x7f) + QChar(0x9b) + "b", Tabs::Escape,
         "a\\x00\\x7f\\x9bb"},
        {"a tab inside a value", "a\tb", Tabs::Escape, "a\\x09b"},
        {"prtutil's own column tab", "a\tb", Tabs::Keep, "a\tb"},
        {"a character outside the BMP stays", QString::fromUtf8("a😀"), Tabs::Escape, QString::fromUtf8("a😀")},
        {"a lone high surrogate", QString("a") + QChar(0xD83D), Tabs::Escape, "a\\ud83d"},
    };
    // SCOPED_TRACE tags each failure with its row's label, since the loop itself gives no row
    // index.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Tabs::Keep leaves a tab as it is, for columns prtutil lays out itself; Tabs::Escape
        // treats it like any other control.
        EXPECT_EQ(PrintableText::escaped(c.text, c.tabs), c.shown);
    }
}

// A byte the code page cannot decode is kept by the codec; shown, it is the byte's escape.
TEST(PrintableText, UndecodableBytesAreShownAsTheirByte) {
    // 0x81 has no character in code page 1252; the codec keeps it in a form that escaped turns
    // back into \x81, and the result must still be valid UTF-16.
    const QString decoded = AnsiCodec::decode(QByteArray("a\x81z", 3), 1252);
    EXPECT_EQ(PrintableText::escaped(decoded), "a\\x81z");
    EXPECT_TRUE(PrintableText::escaped(decoded).isValidUtf16());
}

TEST(PrintableText, JsonKeepsEveryByteDistinguishable) {
    const QString decoded = AnsiCodec::decode(QByteArray("\x1b\x81", 2), 1252);
    const QJsonObject in{{"value", decoded},
                         {"typed", "\\x81"},
                         {"list", QJsonArray{decoded, 5}},
                         {"nested", QJsonObject{{"k", decoded}}}};
    const QJsonObject out = PrintableText::escapedJson(in).toObject();
    // The control stays for JSON to escape; the undecodable byte and a typed backslash differ.
    EXPECT_EQ(out["value"].toString(), QString(QChar(0x1b)) + "\\x81");
    // A backslash typed in the value is doubled, so it cannot be confused with the escape of an
    // undecodable byte.
    EXPECT_EQ(out["typed"].toString(), "\\\\x81");
    EXPECT_EQ(out["list"].toArray()[0].toString(), QString(QChar(0x1b)) + "\\x81");
    EXPECT_EQ(out["list"].toArray()[1].toInt(), 5);
    EXPECT_EQ(out["nested"].toObject()["k"].toString(), QString(QChar(0x1b)) + "\\x81");
}
