#pragma once
#include <QString>
#include <atomic>
#include <cstdint>
#include <thread>

class VirtualPrinter;

// Serves a VirtualPrinter over TCP (one connection at a time; the next waits in the listen backlog)
// or over a pseudo-terminal (the slave path is what a serial transport opens). Runs its loop either on
// the caller's thread (run) or on its own (start/stop). The printer must outlive the server.
class SimServer {
public:
    explicit SimServer(VirtualPrinter& printer);
    ~SimServer();
    SimServer(const SimServer&) = delete;
    SimServer& operator=(const SimServer&) = delete;

    // Binds host:port (port 0 picks a free one, see port()).
    bool listenTcp(const QString& host, std::uint16_t port, QString* error);
    std::uint16_t port() const { return port_; }
    // Creates a raw pseudo-terminal; slavePath() names it.
    bool openPty(QString* error);
    QString slavePath() const { return slavePath_; }

    // Serves until stop() (from any thread or a signal handler through requestStop()).
    void run();
    void start();
    void stop();
    void requestStop();

private:
    void serveClientData();
    void flushOutput();
    void dropClient();

    VirtualPrinter& printer_;
    int listenFd_ = -1;
    int clientFd_ = -1;
    int masterFd_ = -1;
    int slaveKeepFd_ = -1; // keeps the pty alive while no client has it open
    int wakeFds_[2] = {-1, -1};
    std::uint16_t port_ = 0;
    QString slavePath_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};
