#pragma once
#include "device/LoopbackPeer.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

// Serves a printer (a VirtualPrinter, or a TraceReplay answering from a trace) over TCP or over a
// pseudo-terminal (the slave path is what a serial transport opens). TCP clients are served one after
// another, as a printer's network port does: the next waits in the listen backlog until the current one
// closes, is cut by a fault, or has been idle (nothing received and nothing sent) for the idle timeout.
// Nothing blocks: replies wait in a bounded buffer while the client does not read, and the client's input is
// not read while that buffer is full, so a client that sends without reading is slowed down, never served
// into unbounded memory, and a stop request is seen at once. Runs its loop either on the caller's thread
// (run) or on its own (start/stop). The printer must outlive the server.
class SimServer {
public:
    explicit SimServer(LoopbackPeer& printer);
    ~SimServer();
    SimServer(const SimServer&) = delete;
    SimServer& operator=(const SimServer&) = delete;

    // Binds host:port (port 0 picks a free one, see port()).
    bool listenTcp(const QString& host, std::uint16_t port, QString* error);
    std::uint16_t port() const { return port_; }
    // Creates a raw pseudo-terminal; slavePath() names it.
    bool openPty(QString* error);
    QString slavePath() const { return slavePath_; }
    // A TCP client idle this long is hung up on (0, the default: never). Set before serving.
    void setIdleTimeout(std::chrono::milliseconds timeout) { idleTimeout_ = timeout; }
    // Takes the client's bytes no faster than this many per second, like a serial line (0, the default:
    // as fast as they come). Set before serving.
    void setRate(std::int64_t bytesPerSecond) { rate_ = bytesPerSecond; }

    // Serves until stop() (from any thread or a signal handler through requestStop()).
    void run();
    void start();
    void stop();
    void requestStop();

private:
    int dataFd() const { return clientFd_ >= 0 ? clientFd_ : masterFd_; }
    void acceptClient();
    void readInput();
    void fillOutput();
    void writeOutput();
    void dropClient();
    int pollTimeoutMs() const;
    bool rateWaiting() const;

    LoopbackPeer& printer_;
    int listenFd_ = -1;
    int clientFd_ = -1;
    int masterFd_ = -1;
    int slaveKeepFd_ = -1; // keeps the pty alive while no client has it open
    int wakeFds_[2] = {-1, -1};
    std::uint16_t port_ = 0;
    QString slavePath_;
    std::chrono::milliseconds idleTimeout_{0};
    std::chrono::steady_clock::time_point lastActivity_;
    std::int64_t rate_ = 0;
    std::chrono::steady_clock::time_point nextFree_; // --rate: when the line takes its next byte
    QByteArray output_;                              // replies fetched from the printer, not yet written
    std::vector<unsigned char> input_;               // one read's worth
    std::atomic<bool> stop_{false};
    std::thread thread_;
};
