#pragma once
#include <cstdint>

// The parameter keys the tool reads and writes with getkey/setkey frames: the one list every form, the
// printer link's driver and the Wi-Fi and Bluetooth exchanges take their key numbers from. Widths are
// the value's bytes; "text n" is a zero-padded text field of n bytes.
namespace ParamKey {
constexpr std::uint16_t BtName = 104;            // text 31 (parameter forms)
constexpr std::uint16_t BtPin = 105;             // text 31 or 32 (the PIN)
constexpr std::uint16_t SimplePairing = 106;     // 1
constexpr std::uint16_t BtMac = 107;             // 6
constexpr std::uint16_t WifiMac = 113;           // 6 (Wi-Fi module's MAC)
constexpr std::uint16_t BtApplet = 115;          // 1
constexpr std::uint16_t BtNameBt = 116;          // text 32 (Bluetooth form)
constexpr std::uint16_t BtMultiLink = 118;       // 1
constexpr std::uint16_t BtServiceMask = 119;     // text 8
constexpr std::uint16_t WifiState = 120;         // 1: state and mode
constexpr std::uint16_t WifiAuth = 121;          // 1: station authentication, access point's password need
constexpr std::uint16_t ApName = 122;            // text 32
constexpr std::uint16_t ApPassword = 123;        // text 32
constexpr std::uint16_t StaName = 124;           // text 32
constexpr std::uint16_t StaPassword = 125;       // text 32
constexpr std::uint16_t ApIp = 128;              // 4
constexpr std::uint16_t StaIp = 129;             // 4
constexpr std::uint16_t StaDhcp = 130;           // 1
constexpr std::uint16_t StaGateway = 133;        // 4
constexpr std::uint16_t BtState = 138;           // 1
constexpr std::uint16_t PrintSpeed = 202;        // 1
constexpr std::uint16_t Density = 203;           // 1
constexpr std::uint16_t PaperType = 206;         // 1
constexpr std::uint16_t FirstPageDistance = 207; // 2: millimetres x 8
constexpr std::uint16_t FeedAfterPosition = 208; // 2: millimetres x 8
constexpr std::uint16_t FeedAfterCover = 215;    // 1
constexpr std::uint16_t BlackMark = 230;         // 1
constexpr std::uint16_t FeedAfterPowerOn = 234;  // 1
constexpr std::uint16_t CodePage = 301;          // 1
constexpr std::uint16_t ProtocolType = 312;      // 1: 0 CPCL utility style, 1 ESC style
constexpr std::uint16_t SleepTime = 400;         // 4
constexpr std::uint16_t PowerOffTime = 401;      // 4
constexpr std::uint16_t PhotoSensor = 405;       // 1
} // namespace ParamKey
