/*
 * Tests how HeadLength turns a count into metres text in the model's form and parses a count from
 * an answer. It also checks that a read over the text-command rig always releases the shared
 * connection, and how AdvancedPanel places buttons in three columns. The expected texts equal the
 * count times 0.0254, e.g. 12345 gives 313.563, shown as 313.56.
 */
#include "wireless/HeadLength.h"
#include "WifiTextSupport.h"
#include "app/TOrvaVar.h"
#include "wireless/AdvancedPanel.h"

#include <QPoint>
#include <gtest/gtest.h>

namespace {

// KV-RK10 always keeps two decimals, as in 25.40 and 0.00; other models drop trailing zeros, as in
// 25.4 and 0.
TEST(HeadLengthText, RoundsToTwoDecimalsInTheModelsForm) {
    const struct {
        std::int64_t count;
        bool rk10;
        const char* text;
    } cases[] = {
        {12345, true, "313.56"},
        {12345, false, "313.56"},
        {1000, true, "25.40"},
        {1000, false, "25.4"},
        {0, true, "0.00"},
        {0, false, "0"},
        // Beyond 32 bits: the count is read as a 64-bit number.
        {5000000000LL, false, "127000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + (c.rk10 ? " KV-RK10" : " other"));
        EXPECT_EQ(HeadLength::metresText(c.count, c.rk10), c.text);
    }
}

// Surrounding blanks and CRLF are trimmed. Decimals, inner blanks, empty text and values beyond 64
// bits are rejected.
TEST(HeadLengthText, OnlyAWholeNumberIsACount) {
    EXPECT_EQ(HeadLength::countOf(QStringLiteral("12345\r\n")), 12345);
    EXPECT_EQ(HeadLength::countOf(QStringLiteral(" 7 ")), 7);
    for (const char* bad : {"abc", "", "12.5", "12 34", "99999999999999999999"})
        EXPECT_FALSE(HeadLength::countOf(QString::fromLatin1(bad)).has_value()) << bad;
}

// On every path the hold count returns to 0 and mileage was asked for; a word or a missing answer
// gives _Err_ReadData.
TEST(HeadLengthRead, ShowsTheMetresAndEndsTheHoldOnEveryPath) {
    const struct {
        const char* name;
        void (*fault)(KeyZone&);
        const char* text; // empty: "_Err_ReadData"
    } cases[] = {
        {"answered", [](KeyZone&) {}, "313.56 m"},
        {"a word", [](KeyZone& z) { z.values["mileage"] = "abc"; }, ""},
        {"silent", [](KeyZone& z) { z.values.erase("mileage"); }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WifiTextRig rig(QStringLiteral("KV-RK10"));
        rig.printer.update([&](SimState& s) { c.fault(s.keyZone); });
        QString text;
        const Status s = HeadLength::read(QStringLiteral("KV-RK10"), &text);
        if (*c.text) {
            EXPECT_TRUE(s.ok);
            EXPECT_EQ(text, QString::fromLatin1(c.text));
        } else {
            EXPECT_EQ(s.key, "_Err_ReadData");
        }
        EXPECT_EQ(rig.shared.HeldOpen, 0);
        EXPECT_TRUE(rig.zone().getVals.contains("mileage"));
    }
}

// Columns sit at x 6, 112 and 218, a step of 106 from a 100 width plus a 6 gap; a fourth button
// opens a row at y 42. The client is 324 wide, and 42 or 78 tall.
TEST(AdvancedPanelGrid, PlacesOneToFourButtonsInThreeColumns) {
    TestApp env;
    TOrvaVar orva;
    const QSize button(100, 30);
    const struct {
        int count;
        std::vector<QPoint> positions;
        QSize client;
    } cases[] = {
        {1, {{6, 6}}, {324, 42}},
        {2, {{6, 6}, {112, 6}}, {324, 42}},
        {3, {{6, 6}, {112, 6}, {218, 6}}, {324, 42}},
        {4, {{6, 6}, {112, 6}, {218, 6}, {6, 42}}, {324, 78}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        const AdvancedPanel::Layout l = AdvancedPanel::layout(orva, c.count, button);
        EXPECT_EQ(l.positions, c.positions);
        EXPECT_EQ(l.client, c.client);
    }
}

} // namespace
