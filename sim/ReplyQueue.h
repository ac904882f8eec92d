#pragma once
#include "LinkProfile.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <random>

// The printer's replies on their way to the host, oldest first: each becomes readable at its time (held
// by a fault or a handler, then carried by the link), and none is read before the ones queued before it.
// Times are milliseconds of the time source, compared so that its wrap-around does no harm. Not
// thread-safe: VirtualPrinter calls it under its lock.
class ReplyQueue {
public:
    ReplyQueue();
    // The clock that due times refer to (a steady clock by default; tests pass their virtual clock).
    void setTimeSource(std::function<std::uint32_t()> now);
    // Replies from now on travel over `link`; its jitter generator starts again from the link's start
    // value.
    void setLink(const LinkProfile& link);

    // Queues bytes made now. `held`: not readable before delayMs have passed (then the link's delay is
    // added); otherwise the bytes are readable at once on a TCP link and after the link's delay on others.
    void push(QByteArray bytes, int delayMs, bool held);
    // Copies readable bytes, at most capacity, stopping after endByte when it is 0..255.
    std::size_t take(unsigned char* buffer, std::size_t capacity, int endByte);
    // Milliseconds until the next byte not yet readable becomes so; 0 when one is readable now, -1 when
    // nothing is queued.
    int msUntilNext() const;
    bool empty() const { return chunks_.empty(); }
    void clear() { chunks_.clear(); }

private:
    struct Chunk {
        QByteArray bytes;
        qsizetype taken = 0; // bytes already read
        bool timed = false;  // false: readable at once
        std::uint32_t due = 0;
        // Serial lines: byte i (from 1) is readable (lead + i * kTicksPerByte) ticks of 1 / baud ms after
        // due; lead (below baud) is where the line became free within the due millisecond.
        int baud = 0;
        std::int64_t lead = 0;
    };
    // A byte takes 10 bits (start, 8 data, stop); at `baud` a bit takes 1000 / baud ms, a byte
    // 10000 ticks of 1 / baud ms, so byte times stay whole numbers at every rate.
    static constexpr std::int64_t kTicksPerByte = 10000;

    int linkDelayMs();
    // How many of the chunk's bytes can have been read by now; -1 before it is due.
    static qsizetype readable(const Chunk& c, std::uint32_t now);

    std::function<std::uint32_t()> now_;
    LinkProfile link_;
    std::mt19937 jitter_;
    std::deque<Chunk> chunks_;
};
