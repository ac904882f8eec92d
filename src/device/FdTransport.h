#pragma once
#include "device/Transport.h"

// Shared POSIX part of the TCP, serial and parallel transports: a non-blocking file descriptor driven
// with poll(). Sockets are written with MSG_NOSIGNAL so a closed peer never raises SIGPIPE.
class FdTransport : public Transport {
public:
    ~FdTransport() override;
    void close() override;
    bool isOpen() const override { return fd_ >= 0; }
    int write(const unsigned char* data, std::size_t size) override;
    int read(unsigned char* buffer, std::size_t capacity, const ReadRequest& request,
             std::size_t* received) override;
    int nativeHandle() const { return fd_; }

protected:
    FdTransport(bool isSocket, int writeTimeoutMs) : isSocket_(isSocket), writeTimeoutMs_(writeTimeoutMs) {}
    int fd_ = -1;
    bool isSocket_;
    int writeTimeoutMs_;

private:
    int fail(int code, const QString& what);
};
