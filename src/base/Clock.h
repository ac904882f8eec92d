#pragma once
#include <atomic>
#include <cstdint>
#include <functional>

// Every wait of the product goes through a Clock, so tests replace the real one with a virtual clock and
// protocol waits of seconds cost nothing. Not thread-safe: used from the thread that owns the exchange.
class Clock {
public:
    virtual ~Clock() = default;
    // Blocks (or, for the virtual clock, advances) for ms milliseconds.
    virtual void sleep(int ms) = 0;
    // Milliseconds since an arbitrary start; wraps like the platform tick counter (32 bits).
    virtual std::uint32_t tickCount() = 0;
    // Lets the window repaint and process pending events; a no-op without a UI.
    virtual void pump() = 0;
};

// Real time; pump() runs the hook that the GUI installs (processEvents), nothing otherwise.
class RealClock : public Clock {
public:
    void sleep(int ms) override;
    std::uint32_t tickCount() override;
    void pump() override;
    void setPumpHook(std::function<void()> hook) { pumpHook_ = std::move(hook); }

private:
    std::function<void()> pumpHook_;
};

// Advances at once. onSleep lets a test act at a given virtual time (a late reply, say). Its counters are
// atomic, so a worker thread (the vector-font download) may sleep on it while the test thread reads it.
class VirtualClock : public Clock {
public:
    void sleep(int ms) override;
    std::uint32_t tickCount() override { return now_; }
    void pump() override { ++pumps_; }
    void advance(int ms) { now_ += static_cast<std::uint32_t>(ms); }
    void setNow(std::uint32_t t) { now_ = t; }
    int sleepCount() const { return sleeps_; }
    std::uint64_t totalSlept() const { return slept_; }
    int pumpCount() const { return pumps_; }
    std::function<void(std::uint32_t now)> onSleep;

private:
    std::atomic<std::uint32_t> now_{1000};
    std::atomic<int> sleeps_{0};
    std::atomic<int> pumps_{0};
    std::atomic<std::uint64_t> slept_{0};
};
