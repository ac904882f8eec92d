#pragma once
#include "TraceFile.h"
#include "device/LoopbackPeer.h"

#include <QByteArray>
#include <QString>
#include <chrono>
#include <deque>
#include <functional>
#include <vector>

// A printer that answers from a recorded trace (`prtsim --replay`). The n-th connection is answered from
// the trace's n-th interface. Its packets are cut into exchanges: the bytes the host wrote one after
// another (the request) and the bytes it then read (the reply, in the pieces it was read in). Bytes the
// host sends are matched against the requests not answered yet, the next in the recorded order first, so a
// request recorded several times gets its replies in their order; the reply is made readable after the
// recorded delays, multiplied by the delay factor (0: at once). Bytes no request begins with are answered
// with nothing and reported ("no recorded reply to" and their hex), as are bytes still waiting for the
// rest of a request when the host hangs up.
//
// Matching a redacted trace: a '*' in a recorded request matches any byte (the recorder shows a secret as
// as many '*' as it has bytes), and a parameter block (first byte 0x78) with a '*' in it also matches
// whatever its last two bytes (its checksum, which the recorder computed over the stars) are.
//
// One thread (SimServer's) calls it; it keeps no lock.
class TraceReplay : public LoopbackPeer {
public:
    using Clock = std::chrono::steady_clock;
    explicit TraceReplay(const TraceFile& trace);

    // The factor the recorded delays are multiplied by (1 by default; 0: no delay).
    void setDelayFactor(double factor) { factor_ = factor; }
    // Where the reports go (standard error by default).
    void setReport(std::function<void(const QString&)> report) { report_ = std::move(report); }
    // Replaces the steady clock (tests).
    void setClock(std::function<Clock::time_point()> now) { now_ = std::move(now); }

    bool acceptConnection() override;
    void deliver(const unsigned char* data, std::size_t size) override;
    std::size_t fetch(unsigned char* buffer, std::size_t capacity, int endByte) override;
    int msUntilNextReply() const override;
    bool connected() const override { return true; }
    void hangUp() override;

    struct Piece {
        std::int64_t delayMicros = 0; // after the request (the first piece) or the piece before
        QByteArray bytes;
    };
    struct Exchange {
        QByteArray request;
        QByteArray anyByte; // per request byte: 1 where any byte matches
        std::vector<Piece> reply;
    };
    // The exchanges of each interface, as the trace holds them.
    static std::vector<std::vector<Exchange>> exchanges(const TraceFile& trace);

private:
    enum class Fit { No, Prefix, Whole };
    static Fit fits(const Exchange& e, const QByteArray& input);
    void match();
    void answer(const Exchange& e);
    void reportUnmatched(const QByteArray& bytes);

    std::vector<std::vector<Exchange>> byInterface_;
    std::vector<Exchange> current_; // the connection's exchanges
    std::vector<bool> used_;
    std::size_t next_ = 0; // the exchange after the last one answered
    int connections_ = 0;
    QByteArray input_;
    struct Due {
        Clock::time_point at;
        QByteArray bytes;
    };
    std::deque<Due> output_;
    double factor_ = 1;
    std::function<void(const QString&)> report_;
    std::function<Clock::time_point()> now_;
};
