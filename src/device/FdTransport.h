#pragma once
#include "device/Transport.h"

#include <sys/types.h>

class Clock;

// Shared POSIX part of the TCP, serial and parallel transports: a non-blocking file descriptor driven
// with poll(). Sockets are written with MSG_NOSIGNAL so a closed peer never raises SIGPIPE.
// A write hands the kernel as much as it takes at once and waits in poll() while the line is full; a
// driver whose poll() does not wait (parallel ports) is retried after a short pause instead of in a spin.
class FdTransport : public Transport {
public:
    ~FdTransport() override;
    void close() override;
    bool isOpen() const override { return fd_ >= 0; }
    int write(const unsigned char* data, std::size_t size) override;
    int read(unsigned char* buffer, std::size_t capacity, const ReadRequest& request,
             std::size_t* received) override;
    int nativeHandle() const { return fd_; }
    // The clock that times the write limit and the pauses between refused writes (real time unless set).
    void setClock(Clock& clock) { clock_ = &clock; }

    // Pause before another try when poll() said the descriptor was writable and the write was refused.
    static constexpr int kRefusedWritePauseMs = 5;

protected:
    FdTransport(bool isSocket, int writeTimeoutMs);
    // The system calls of the write side (-1 and errno on failure), replaceable so a test can stand in for
    // a driver.
    virtual ssize_t writeSome(const unsigned char* data, std::size_t size);
    virtual int pollWritable(int timeoutMs, short* revents);

    int fd_ = -1;
    bool isSocket_;
    int writeTimeoutMs_;
    Clock* clock_;

private:
    int fail(int code, const QString& what);
};
