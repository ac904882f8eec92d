/*
 * Checks the builders that turn a test text into printer bytes. tspl yields a list of writes, or
 * an error with no writes. variantText renders one text for each numbered variant, and lines
 * splits it into lines. correctedWidth and correctedHeight clamp the size fields, and extraFeeds
 * appends feeds for a variant. Every call here is pure, so nothing is sent.
 */
#include "tools/TestPrintBytes.h"
#include "lang/AnsiCodec.h"
#include "support/TestApp.h"

#include <gtest/gtest.h>

using namespace TestPrintBytes;

namespace {
// This is the escape prefix followed by the viet_mode setval line. A UTF-8 FL80 print sends it
// before anything else, so it is the first TSPL write here, and variant 3 with fl80Utf8 starts
// with the same text.
const QByteArray kViet = QByteArray("\x1B\x1C\x26\x20\x56\x31\x20", 7) + "setval \"viet_mode\" \"2\"\r\n";
} // namespace

TEST(TestPrintBytes, TsplLabel) {
    TestApp t;
    AnsiCodec::setCodePage(1252);
    // Each line is a TEXT command 54 dots below the last, so the second sits at y 64. The double
    // quote inside the text goes out as \["]. CLS is written before SIZE.
    const Bytes b = tspl("Hello\nWo\"rld", 40, 30, false);
    ASSERT_TRUE(b.error.isEmpty());
    EXPECT_EQ(b.writes,
              (QList<QByteArray>{"CLS\r\n", "SIZE 40 mm,30 mm\r\n", "TEXT 10,10,\"0\",0,1,1,\"Hello\"\r\n",
                                 "TEXT 10,64,\"0\",0,1,1,\"Wo\\[\"]rld\"\r\n", "PRINT 1\r\n"}));
    // FL80 with UTF-8: the viet_mode line first, font Z, the text in UTF-8.
    const Bytes u = tspl(QString::fromUtf8("Tiếng"), 40, 30, true);
    // With the prefix added, the writes are the prefix, CLS, SIZE and then the TEXT lines, so the
    // first TEXT is at index 3.
    EXPECT_EQ(u.writes.first(), kViet);
    EXPECT_EQ(u.writes[3], "TEXT 10,10,\"Z\",0,1,1,\"" + QString::fromUtf8("Tiếng").toUtf8() + "\"\r\n");
    // A text the code page cannot carry is refused whole.
    const Bytes refused = tspl(QString::fromUtf8("测试"), 40, 30, false);
    // No partial writes come out when one character cannot be carried; only the error is set.
    EXPECT_TRUE(refused.writes.isEmpty());
    EXPECT_FALSE(refused.error.isEmpty());
}

TEST(TestPrintBytes, SizesAreCorrected) {
    struct Case {
        const char* text;
        int width, height;
    } cases[] = {{"5", 10, 10}, {"80", 56, 80}, {"300", 56, 210}, {"", 10, 10}, {"40", 40, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(correctedWidth(c.text, 56), c.width);
        EXPECT_EQ(correctedHeight(c.text), c.height);
    }
}

TEST(TestPrintBytes, VariantTexts) {
    struct Case {
        int variant;
        const char* text;
        bool fl80Utf8;
        const char* expected;
    } cases[] = {
        {1, "A\nB", false,
         "^XA\r\n^LL208^FO0,10^A@N,50,50,E:SIMSUN.TTF^FDA^FS\r\n^FO0,64^A@N,50,50,E:SIMSUN.TTF^FDB^FS\r\n^"
         "XZ\r\n"},
        {2, "A\nB", false, "A\r\nB\r\n"},
        {3, "A\nB\nC", false,
         "^XA\r\n^LL262\r\n^LH0,0\r\n^FO0,10^CI14^A@N,24,24,E:SIMSUN.TTF^FDA^FS\r\n"
         "^FO0,64^CI14^A@N,24,24,E:SIMSUN.TTF^FDB^FS\r\n^FO0,118^CI14^A@N,24,24,E:SIMSUN.TTF^FDC^FS\r\n^"
         "XZ\r\n"},
        {3, "A", true,
         "\x1B\x1C& V1 setval \"viet_mode\" "
         "\"2\"\r\n^XA\r\n^CI32\r\n^LL154\r\n^LH0,0\r\n^FO0,10^AZN,24,12^FDA^FS\r\n^XZ\r\n"},
        {3, "a^b_c", false,
         "^XA\r\n^LL154\r\n^LH0,0\r\n^FO0,10^CI14^A@N,24,24,E:SIMSUN.TTF^FH^FDa_5Eb_5Fc^FS\r\n^XZ\r\n"},
        {4, "A", false, "N\r\nA10,10,0,1,2,2,N,\"A\"\r\nP1\r\n"},
        {5, "A\n", false, "A\r\n\n"},
        {6, "A\nB", false, "! 0 200 200 80 1\r\nTEXT 5 0 30 40 A B\r\nPRINT\r\n"},
    };
    // The ZPL label length grows by 54 per line: 154 for one line, 208 for two and 262 for three.
    // In variant 3, ^ and _ in the text are sent as _5E and _5F after ^FH. Variant 6 joins the
    // lines with a space, and variant 5 keeps the text's own trailing line break.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.variant) + " " + c.text);
        EXPECT_EQ(variantText(c.variant, QString::fromLatin1(c.text), c.fl80Utf8),
                  QString::fromLatin1(c.expected));
    }
    // A trailing line break is one more, empty, line.
    EXPECT_EQ(lines("A\r\nB\r\n"), (QStringList{"A", "B", ""}));
}

// Only variant 2 with feeds on adds one CR LF per feed. Variant 6 adds a CPCL form of height 40
// per feed, so zero feeds add nothing.
TEST(TestPrintBytes, ExtraFeeds) {
    EXPECT_EQ(extraFeeds(2, true, 3), "\r\n\r\n\r\n");
    EXPECT_EQ(extraFeeds(2, false, 3), "");
    EXPECT_EQ(extraFeeds(6, false, 0), "");
    EXPECT_EQ(extraFeeds(6, false, 1), "! 0 200 200 40 1\r\nTEXT 5 0 0 0 \r\nPRINT\r\n");
}
