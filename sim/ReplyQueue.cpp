#include "ReplyQueue.h"

#include <algorithm>
#include <chrono>
#include <cstring>

ReplyQueue::ReplyQueue() : jitter_(link_.jitterStart) {
    now_ = [] {
        using namespace std::chrono;
        return static_cast<std::uint32_t>(
            duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    };
}

void ReplyQueue::setTimeSource(std::function<std::uint32_t()> now) {
    now_ = std::move(now);
}

void ReplyQueue::setLink(const LinkProfile& link) {
    link_ = link;
    jitter_ = std::mt19937(link.jitterStart);
}

int ReplyQueue::linkDelayMs() {
    switch (link_.kind) {
    case LinkProfile::Kind::Usb:
        return LinkProfile::kUsbDelayMs;
    case LinkProfile::Kind::Bluetooth: {
        // The generator's raw output, not a distribution: its sequence from a start value is the same with
        // every standard library, so a start value gives the same delays everywhere.
        constexpr std::uint32_t span = LinkProfile::kBluetoothMaxMs - LinkProfile::kBluetoothMinMs + 1;
        return LinkProfile::kBluetoothMinMs + int(jitter_() % span);
    }
    case LinkProfile::Kind::Tcp:
    case LinkProfile::Kind::Serial:
        return 0;
    }
    return 0;
}

void ReplyQueue::push(QByteArray bytes, int delayMs, bool held) {
    Chunk c{std::move(bytes)};
    const bool tcp = link_.kind == LinkProfile::Kind::Tcp;
    c.timed = held || delayMs > 0 || !tcp;
    if (!c.timed) {
        chunks_.push_back(std::move(c));
        return;
    }
    c.due = now_() + std::uint32_t(std::max(delayMs, 0) + linkDelayMs());
    if (link_.kind == LinkProfile::Kind::Serial) {
        c.baud = link_.baud;
        // The line carries one byte at a time: a reply made while it still carries earlier ones follows
        // their last byte.
        if (!chunks_.empty() && chunks_.back().baud == c.baud) {
            const Chunk& last = chunks_.back();
            const std::int64_t ticks = last.lead + std::int64_t(last.bytes.size()) * kTicksPerByte;
            const std::uint32_t freeMs = last.due + std::uint32_t(ticks / c.baud);
            const std::int64_t freeLead = ticks % c.baud;
            const std::int32_t later = static_cast<std::int32_t>(freeMs - c.due);
            if (later > 0 || (later == 0 && freeLead > 0)) {
                c.due = freeMs;
                c.lead = freeLead;
            }
        }
    }
    chunks_.push_back(std::move(c));
}

qsizetype ReplyQueue::readable(const Chunk& c, std::uint32_t now) {
    if (!c.timed) return c.bytes.size();
    const std::int32_t elapsed = static_cast<std::int32_t>(now - c.due);
    if (elapsed < 0) return -1;
    if (c.baud == 0) return c.bytes.size();
    const std::int64_t bytes = (std::int64_t(elapsed) * c.baud - c.lead) / kTicksPerByte;
    return qsizetype(std::clamp<std::int64_t>(bytes, 0, c.bytes.size()));
}

std::size_t ReplyQueue::take(unsigned char* buffer, std::size_t capacity, int endByte) {
    std::size_t n = 0;
    const std::uint32_t now = now_();
    while (n < capacity && !chunks_.empty()) {
        Chunk& c = chunks_.front();
        const qsizetype ready = readable(c, now);
        // An empty reply (a fault cut it to nothing) still waits for its time, then goes.
        if (ready < 0 || (ready == c.taken && !c.bytes.isEmpty())) break;
        std::size_t count = std::min(capacity - n, std::size_t(ready - c.taken));
        const char* from = c.bytes.constData() + c.taken;
        bool end = false;
        if (endByte >= 0) {
            if (const void* hit = std::memchr(from, endByte, count)) {
                count = std::size_t(static_cast<const char*>(hit) - from) + 1;
                end = true;
            }
        }
        std::memcpy(buffer + n, from, count);
        n += count;
        c.taken += qsizetype(count);
        if (c.taken == c.bytes.size()) chunks_.pop_front();
        if (end) break;
    }
    return n;
}

int ReplyQueue::msUntilNext() const {
    if (chunks_.empty()) return -1;
    const Chunk& c = chunks_.front();
    const std::uint32_t now = now_();
    const qsizetype ready = readable(c, now);
    if (ready > c.taken || (ready >= 0 && c.bytes.isEmpty())) return 0;
    std::uint32_t at = c.due;
    if (c.baud > 0) // the next byte's time, rounded up to the millisecond it is readable in
        at += std::uint32_t((c.lead + (c.taken + 1) * kTicksPerByte + c.baud - 1) / c.baud);
    const std::int32_t left = static_cast<std::int32_t>(at - now);
    return left > 0 ? int(left) : 0;
}
