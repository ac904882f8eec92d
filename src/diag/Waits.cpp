/*
 * Two waits over app().clock that pump events between sleeps. waitMs adds up sleep steps of 100
 * ms; waitTicks measures the elapsed ticks.
 */
#include "diag/Waits.h"

#include "base/AppContext.h"
#include "base/Clock.h"

#include <algorithm>

void waitMs(int ms) {
    Clock& clock = *app().clock;
    // 250 ms runs as 100, 100 and 50, with a pump after each step.
    for (int left = ms; left > 0; left -= 100) {
        clock.sleep(std::min(left, 100));
        clock.pump();
    }
}

void waitTicks(int ms) {
    if (ms <= 0) return;
    Clock& clock = *app().clock;
    const std::uint32_t start = clock.tickCount();
    const auto wanted = static_cast<std::uint32_t>(ms);
    for (;;) {
        const std::uint32_t elapsed = clock.tickCount() - start; // unsigned: survives the wrap
        clock.pump();
        if (elapsed >= wanted) break;
        clock.sleep(static_cast<int>(std::min<std::uint32_t>(wanted - elapsed, 10)));
    }
}
