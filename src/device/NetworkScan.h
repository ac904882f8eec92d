#pragma once
#include "device/Ipv4Ranges.h"

#include <QList>
#include <QString>
#include <chrono>
#include <cstdint>
#include <vector>

// A host found on the network: something accepted a TCP connection on `port`, and `reply` says what it
// sent back to the ESC real-time status query (10 04 01) within the wait. `rttMs` is the connect's round
// trip in milliseconds.
struct ScanHit {
    enum class Reply {
        None,    // nothing came (or the peer hung up)
        Status,  // one byte with the fixed bits of a real-time status byte: a printer
        Invalid, // anything else (another byte, more than one byte): not a printer's answer
    };
    std::uint32_t address = 0;
    std::uint16_t port = 0;
    Reply reply = Reply::None;
    int rttMs = 0;
    bool answered() const { return reply == Reply::Status; }
    QString endpoint() const; // "192.168.1.20:9100"
};

// True for a byte a printer sends as its real-time status: bits 1 and 4 set, bits 0 and 7 clear.
constexpr bool IsRealTimeStatusByte(unsigned char b) {
    return (b & 0x93) == 0x12;
}

struct ScanSettings {
    QList<Ipv4Range> ranges;
    QList<std::uint16_t> ports{9100};
    int timeoutMs = 500; // the connect timeout, and again the wait for the status reply
    int parallel = 128;  // connections in flight at most (further bounded by the open-file limit)
};

// Finds printers: tries every host of the ranges on every port with non-blocking connects, at most
// `parallel` at a time (and never more than parallelCap() of the open-file limit allows), and sends each
// that accepts the status query and nothing else, then closes. A valid status byte is held back for a
// short settle time: a host that keeps talking is no printer. A host that could not even be tried (no
// socket or no local port for it, such as when file handles run out) counts as skipped, not as scanned
// and empty.
// It runs in steps so a dialog can drive it from its event loop and a command line from a loop, with no
// thread: poll() starts connections, waits up to the given time for socket events and returns the hits
// those events completed. Times are the real clock's (this talks to real sockets). Not thread-safe.
class NetworkScan {
public:
    explicit NetworkScan(ScanSettings settings);
    ~NetworkScan(); // closes the connections in flight
    NetworkScan(const NetworkScan&) = delete;
    NetworkScan& operator=(const NetworkScan&) = delete;

    QList<ScanHit> poll(int waitMs);
    // Closes what is in flight and starts nothing more; finished() is then true.
    void stop();
    bool finished() const { return next_ >= total_ && probes_.empty(); }
    std::uint64_t total() const { return total_; }
    std::uint64_t done() const { return done_; } // skipped ones included
    // Host and port pairs that could not be tried; problem() tells the first reason.
    std::uint64_t skipped() const { return skipped_; }
    // The first reason a connection could not even be tried (such as running out of file handles).
    QString problem() const { return problem_; }
    // The connections in flight this scan allows.
    int parallel() const { return settings_.parallel; }

    // The connections in flight that a soft open-file limit leaves room for: half of what is left after
    // a margin for the program's own files, at least 1; `wanted` when there is no limit.
    static int parallelCap(int wanted, std::uint64_t softLimit, bool unlimited);
    static constexpr std::uint64_t kFileMargin = 64;
    // How long a lone valid status byte waits for more bytes before it counts.
    static constexpr int kSettleMs = 100;

private:
    using Clock = std::chrono::steady_clock;
    struct Probe {
        int fd = -1;
        std::uint32_t address = 0;
        std::uint16_t port = 0;
        bool connected = false;
        bool settling = false; // one valid status byte came; waiting whether more follows
        int rttMs = 0;
        Clock::time_point started, deadline;
    };
    enum class Start { Started, NothingThere, Skipped };
    void startProbes();
    Start startProbe(std::uint32_t address, std::uint16_t port);
    // Advances one probe on its socket's events; true when it has finished.
    bool advance(Probe& p, short events, Clock::time_point now, QList<ScanHit>& hits);
    void finish(Probe& p);

    ScanSettings settings_;
    std::vector<std::uint32_t> hosts_;
    std::uint64_t total_ = 0, next_ = 0, done_ = 0, skipped_ = 0;
    std::vector<Probe> probes_;
    QString problem_;
};
