#pragma once
#include "device/KeyNumbers.h"
#include "device/TDevData.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

struct ModelCapabilities;

// The Wi-Fi settings of a printer's module as the key dialogs see them: which dialog, what its model
// and permissions switch on, the values read or to write, and the conversions between those values and
// the bytes of the parameter keys. Pure data and functions; thread-safe.

// The three key dialogs: the full one (scan, MAC, version; KV-RK10 only), the standard one and the basic
// one (every write acknowledged, outcome reported).
enum class WifiDialogKind { Full, Standard, Basic };
enum class WifiMode { Station, AccessPoint };

// The parameter keys of the module.
namespace WifiKey {
constexpr std::uint16_t Mac = ParamKey::WifiMac, State = ParamKey::WifiState, Auth = ParamKey::WifiAuth,
                        ApName = ParamKey::ApName, ApPassword = ParamKey::ApPassword,
                        StaName = ParamKey::StaName, StaPassword = ParamKey::StaPassword,
                        ApIp = ParamKey::ApIp, StaIp = ParamKey::StaIp, StaDhcp = ParamKey::StaDhcp,
                        StaGateway = ParamKey::StaGateway;
constexpr int TextField = 32; // a text key's field: the text's bytes, then zeros
} // namespace WifiKey

// What the model, the permission values and the frame's area switch on for one dialog.
struct WifiSwitches {
    WifiDialogKind kind = WifiDialogKind::Standard;
    bool swapModes = false;       // KV-RK10 outside the basic dialog: station 2, access point 1
    bool dottedAddresses = false; // KV-RK10 outside the basic dialog: a.b.c.d sent a, b, c, d
    int nameMax = 31;             // characters of either network name
    int passwordMin = 1;          // characters of a required password
    int passwordMax = 20;
    bool gateway = false;             // the gateway is read, checked and written
    bool staIpReadOnly = false;       // the station address is neither read nor written
    bool staAuth = false;             // the station authentication may be read and written
    bool readStaAuth = false;         // ...and is read (full dialog: its read box)
    bool writeStaAuth = false;        // ...and is written (full dialog: its write box, unticked at start)
    bool passwordNeededFixed = false; // the password-needed list is off; written as 0
    bool apAuth = false;              // the access-point authentication is read, checked and written
    bool unlock = false;              // do "unlock_para" before writing
    bool save = false;                // do "save_param_zone" and wait for its status after writing
    bool ack = false;                 // WaitAck after each setkey
    bool rk10ApAuthList = false;      // the access-point list has codes 0 and 3 only

    // `permission` gives the value of a ten-digit permission number (0 when unknown).
    static WifiSwitches of(WifiDialogKind kind, const QString& model, const ModelCapabilities& caps,
                           const std::function<int(const QString&)>& permission, std::uint8_t area);
    // The station authentication codes are 0 to 8; the access-point ones 0 to 8, or 0 and 3 on KV-RK10.
    bool apAuthCodeValid(int code) const;
};

// Values of the module. Read: what came (a one-byte key without reply stays empty, so its control keeps
// what it showed). Write: what the user set.
struct WifiValues {
    std::optional<bool> on;
    std::optional<WifiMode> mode;
    QString staName;
    std::optional<bool> dhcp;
    QString staIp, staGateway; // dotted
    std::optional<int> staAuth;
    QString staPassword;
    QString apName;
    std::optional<bool> passwordNeeded;
    QString apIp; // dotted
    std::optional<int> apAuth;
    QString apPassword;
    QString mac, version; // full dialog
};

// The mode code of key 120 and back (nullopt for a code other than 1 and 2).
std::uint8_t modeCode(WifiMode mode, bool swapModes);
std::optional<WifiMode> modeOf(std::uint8_t code, bool swapModes);
// A dotted address as the four bytes of an address key; empty when it is not four numbers 0-255.
QByteArray addressBytes(const QString& dotted, bool dottedOrder);
QString addressText(const QByteArray& bytes, bool dottedOrder);
// The first six of the MAC key's bytes as "AA:BB:..".
QString macText(const QByteArray& bytes);
// The driver's record of values: mode code, the one-byte values (0 when unknown or not sent) and the
// addresses as key bytes in the dialog's byte order.
TDevData wifiRecord(const WifiValues& v, const WifiSwitches& s);
