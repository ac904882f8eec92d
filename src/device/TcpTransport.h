#pragma once
#include "device/FdTransport.h"

#include <cstdint>

// TCP client to a network printer (raw port 9100 by default). open() connects within connectTimeoutMs:
// refused -> OpenFailed, no answer in time -> Timeout.
class TcpTransport : public FdTransport {
public:
    TcpTransport(QString host, std::uint16_t port, int connectTimeoutMs, int writeTimeoutMs);
    int open() override;

private:
    QString host_;
    std::uint16_t port_;
    int connectTimeoutMs_;
};
