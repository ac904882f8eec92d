/*
 * Implements the real clock over std::chrono and the virtual clock. The virtual clock's sleep
 * advances its own time at once, then calls the test's onSleep hook with the new time.
 */
#include "base/Clock.h"

#include <chrono>
#include <thread>

void RealClock::sleep(int ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::uint32_t RealClock::tickCount() {
    using namespace std::chrono;
    return static_cast<std::uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void RealClock::pump() {
    if (pumpHook_) pumpHook_();
}

void VirtualClock::sleep(int ms) {
    ++sleeps_;
    if (ms > 0) {
        now_ += static_cast<std::uint32_t>(ms);
        slept_ += static_cast<std::uint64_t>(ms);
    }
    if (onSleep) onSleep(now_.load());
}
