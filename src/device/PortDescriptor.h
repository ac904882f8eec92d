#pragma once
#include <QString>
#include <cstdint>

// A parsed port descriptor, the text that names a printer's port:
//   "USB"                                   first USB printer-class device
//   "<port>,<baud>,<n|o|e>,<7|8>,<1|2>,<n|p|x>"  serial; port is a device path or COMn (-> /dev/ttyS<n-1>)
//   "<port>"                                parallel; a device path or LPTn (-> /dev/lp<n-1>)
//   "NET,<IPv4>" or "NET,<IPv4>:<port>"     TCP, port 9100 when omitted
//   "Invalid"                               never opens
// Keywords, parity and flow letters compare without case. Device paths must be absolute.
struct PortDescriptor {
    enum class Kind { Usb, Serial, Parallel, Net, Invalid };
    enum class Parity { None, Odd, Even };
    enum class Flow { None, RtsCts, XonXoff };
    static constexpr std::uint16_t kDefaultTcpPort = 9100;

    Kind kind = Kind::Invalid;
    QString device;    // Serial, Parallel: the device path
    int baud = 115200; // Serial
    Parity parity = Parity::None;
    int dataBits = 8;
    int stopBits = 1;
    Flow flow = Flow::None;
    QString host; // Net: dotted IPv4
    std::uint16_t tcpPort = kDefaultTcpPort;
};

// Parses text; on failure returns false and sets error to an English explanation naming the bad part.
bool parsePortDescriptor(const QString& text, PortDescriptor* out, QString* error);

// The baud rates the serial transport accepts.
bool isSupportedBaud(int baud);
