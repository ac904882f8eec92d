#pragma once
#include <QByteArray>
#include <QString>
#include <cstdint>

// The Wi-Fi values of the printer link's driver: one record as last read from the printer, one as
// collected for the next write. Addresses are the four key bytes in the byte order the model stores;
// one-byte values that never came stay at their start value. Plain data.
struct TDevData {
    std::uint8_t ModeCode = 0; // key 120: 0 off, else the mode code of the model
    QString StaName;
    std::uint8_t StaDhcp = 0;
    QByteArray StaIp, StaGateway;
    std::uint8_t StaAuth = 0;
    QString StaPassword;
    QString ApName;
    std::uint8_t ApPasswordNeeded = 0;
    QByteArray ApIp;
    std::uint8_t ApAuth = 0;
    QString ApPassword;
};
