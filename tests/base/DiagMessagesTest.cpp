/*
 * Checks message boxes, input prompts and waits, all run against TestApp's scripted prompts and
 * virtual clock. Each box shown is recorded with its kind, title, text and icon, and scripted
 * answers and inputs are used up in order. A test therefore sets the replies first and then reads
 * the boxes back in the order they were shown. The fixture writes a language ini whose 1033
 * section holds the titles and texts the helpers look up.
 */
#include "diag/MessageOps.h"
#include "diag/TGlobalVar.h"
#include "diag/Waits.h"
#include "support/TestApp.h"

#include <gtest/gtest.h>

namespace {

using Icon = Prompts::Icon;

class DiagMessages : public testing::Test {
protected:
    void SetUp() override {
        t.writeFile("UtilityForMobileLanguage.ini", "[1033]\n"
                                                    "_MSG_Title_Message=Msg\n"
                                                    "_MSG_Title_Warn=Warn\n"
                                                    "_MSG_Title_Error=Err\n"
                                                    "Lang_Word_BreakDown=Broke:\n"
                                                    "Lang_Pos_00010030_11=Test - value {0}!\n");
    }
    // at() throws when fewer boxes were shown than the index asks for, so the test fails and does
    // not read past the end.
    const ScriptedPrompts::Box& box(size_t i) { return t.prompts.boxes.at(i); }
    TestApp t;
};

TEST_F(DiagMessages, ModuleBoxesUseTheirTitles) {
    t.prompts.answers = {true, false};
    ShowInfo("info");
    EXPECT_TRUE(AskOkCancel("q1"));
    EXPECT_FALSE(AskOkCancel("q2"));
    EXPECT_FALSE(AskOkCancel("q3")); // no scripted answer: Cancel
    ShowError("bad");
    ASSERT_EQ(t.prompts.boxes.size(), 5u);
    EXPECT_EQ(box(0).kind, "message");
    EXPECT_EQ(box(0).title, "Msg");
    EXPECT_EQ(box(0).icon, Icon::Information);
    for (size_t i : {1u, 2u, 3u}) {
        EXPECT_EQ(box(i).kind, "ask");
        EXPECT_EQ(box(i).title, "Warn");
    }
    EXPECT_EQ(box(4).title, "Err");
    EXPECT_EQ(box(4).icon, Icon::Error);
}

TEST_F(DiagMessages, ExceptionText) {
    // Lang_Word_BreakDown gives the leading word; the cause and the ERRNO part follow in a fixed
    // pattern.
    EXPECT_EQ(exceptionText("disk full", "20191209_154301"), "Broke: disk full (ERRNO:20191209_154301)");
}

TEST_F(DiagMessages, TGlobalVarTitlesAreEmptyUntilHandedOver) {
    TGlobalVar gv;
    // Before setTitles, TGlobalVar has no titles, so this first box has an empty title.
    gv.information("early");
    gv.setTitles("E", "M", "W");
    gv.information("later");
    // messageForm takes its title from the ini's message title, not from setTitles.
    gv.messageForm("long text");
    ASSERT_EQ(t.prompts.boxes.size(), 3u);
    EXPECT_EQ(box(0).title, "");
    EXPECT_EQ(box(1).title, "M");
    EXPECT_EQ(box(1).icon, Icon::Information);
    EXPECT_EQ(box(2).kind, "form");
    EXPECT_EQ(box(2).title, "Msg"); // the form's own caption text
    EXPECT_EQ(box(2).text, "long text");
}

TEST_F(DiagMessages, InputReturnsAnswerOrDefault) {
    TGlobalVar gv;
    t.prompts.inputs = {"typed"};
    EXPECT_EQ(gv.input("Cap", "Prompt", "def"), "typed");
    // The single scripted input is used up by the first call, so the second gets the default.
    EXPECT_EQ(gv.input("Cap", "Prompt", "def"), "def");
    EXPECT_EQ(box(0).title, "Cap");
    EXPECT_EQ(box(0).text, "Prompt");
}

TEST_F(DiagMessages, DebugHelpersSilentOutsideDebugMode) {
    TGlobalVar gv;
    gv.debugInfo("x", 1);
    gv.debugInfo("x", 2);
    t.prompts.inputs = {"typed"};
    // Outside debug mode debugInput returns the default and shows nothing, even with a scripted
    // input waiting.
    EXPECT_EQ(gv.debugInput("Title:Test - a", "p", "def"), "def");
    EXPECT_TRUE(t.prompts.boxes.empty());
}

TEST_F(DiagMessages, DebugHelpersInDebugMode) {
    t.ctx.g.debugMode = true;
    TGlobalVar gv;
    // Kind 1 puts 42 into the {0} of the ini pattern chosen by the title text, and kind 2 wraps
    // the value in a fixed phrase.
    gv.debugInfo("42", 1);
    gv.debugInfo("COM1", 2);
    gv.debugInfo("x", 3); // unknown kind: nothing
    t.prompts.inputs = {"typed"};
    EXPECT_EQ(gv.debugInput("Title:Test - a", "p", "def"), "typed");
    ASSERT_EQ(t.prompts.boxes.size(), 3u);
    EXPECT_EQ(box(0).text, "Test - value 42!");
    EXPECT_EQ(box(0).title, "Msg");
    EXPECT_EQ(box(1).text, "Other Prt...(COM1)");
    EXPECT_EQ(box(2).kind, "input");
}

TEST(DiagWaits, WaitMsSleepsInHundredMsStepsAndPumps) {
    const struct {
        int ms;
        int sleeps;
        int slept;
    } cases[] = {{0, 0, 0}, {-5, 0, 0}, {50, 1, 50}, {100, 1, 100}, {250, 3, 250}, {1000, 10, 1000}};
    for (const auto& c : cases) {
        TestApp t;
        waitMs(c.ms);
        EXPECT_EQ(t.clock.sleepCount(), c.sleeps) << c.ms;
        EXPECT_EQ(t.clock.pumpCount(), c.sleeps) << c.ms;
        EXPECT_EQ(t.clock.totalSlept(), static_cast<std::uint64_t>(c.slept)) << c.ms;
    }
}

TEST(DiagWaits, WaitTicksSurvivesCounterWrap) {
    // The second start is 16 ticks before the 32-bit counter wraps, so the 35 ticks cross zero and
    // unsigned subtraction still gives 35.
    for (std::uint32_t start : {1000u, 0xFFFFFFF0u}) {
        TestApp t;
        t.clock.setNow(start);
        waitTicks(35);
        EXPECT_EQ(t.clock.tickCount() - start, 35u) << start;
        EXPECT_EQ(t.clock.sleepCount(), 4) << start; // 10 + 10 + 10 + 5
        EXPECT_GE(t.clock.pumpCount(), 4) << start;
    }
}

TEST(DiagWaits, WaitTicksCountsTimeThatPassesOutsideIt) {
    TestApp t;
    t.clock.onSleep = [&](std::uint32_t) { t.clock.advance(40); }; // a slow pump: time runs on
    // waitTicks compares the clock with its start after each step instead of adding up its own
    // sleeps, so time the hook adds ends the wait sooner.
    waitTicks(100);
    EXPECT_EQ(t.clock.sleepCount(), 2); // 10 + 40, 10 + 40: 100 reached
}

} // namespace
