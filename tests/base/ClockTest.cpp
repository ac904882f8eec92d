/*
 * Checks that a virtual clock's sleep jumps its tick count and calls its hook, and that a real
 * clock's sleep lets time pass.
 */
#include "base/Clock.h"

#include <gtest/gtest.h>

TEST(VirtualClock, SleepAdvancesAtOnceAndCallsTheHook) {
    VirtualClock c;
    const auto start = c.tickCount();
    std::uint32_t seen = 0;
    c.onSleep = [&](std::uint32_t now) { seen = now; };
    c.sleep(2000);
    EXPECT_EQ(c.tickCount() - start, 2000u);
    EXPECT_EQ(seen, start + 2000);
    EXPECT_EQ(c.sleepCount(), 1);
}

TEST(RealClock, TickCountMovesForward) {
    RealClock c;
    const auto a = c.tickCount();
    c.sleep(5);
    EXPECT_GE(c.tickCount() - a, 5u);
}
