#pragma once
#include "device/Ipv4Ranges.h"

#include <QList>
#include <QString>
#include <chrono>
#include <cstdint>
#include <vector>

// A printer found on the network: something accepted a TCP connection on `port`, and `answered` says
// whether it replied to the ESC real-time status query (10 04 01) within the wait. `rttMs` is the
// connect's round trip in milliseconds.
struct ScanHit {
    std::uint32_t address = 0;
    std::uint16_t port = 0;
    bool answered = false;
    int rttMs = 0;
    QString endpoint() const; // "192.168.1.20:9100"
};

struct ScanSettings {
    QList<Ipv4Range> ranges;
    QList<std::uint16_t> ports{9100};
    int timeoutMs = 500; // the connect timeout, and again the wait for the status reply
    int parallel = 128;  // connections in flight at most
};

// Finds printers: tries every host of the ranges on every port with non-blocking connects, at most
// `parallel` at a time, and sends each that accepts the status query and nothing else, then closes.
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
    std::uint64_t done() const { return done_; }
    // The first reason a connection could not even be tried (such as running out of file handles).
    QString problem() const { return problem_; }

private:
    using Clock = std::chrono::steady_clock;
    struct Probe {
        int fd = -1;
        std::uint32_t address = 0;
        std::uint16_t port = 0;
        bool connected = false;
        int rttMs = 0;
        Clock::time_point started, deadline;
    };
    void startProbes();
    bool startProbe(std::uint32_t address, std::uint16_t port);
    // Advances one probe on its socket's events; true when it has finished.
    bool advance(Probe& p, short events, Clock::time_point now, QList<ScanHit>& hits);
    void finish(Probe& p);

    ScanSettings settings_;
    std::vector<std::uint32_t> hosts_;
    std::uint64_t total_ = 0, next_ = 0, done_ = 0;
    std::vector<Probe> probes_;
    QString problem_;
};
