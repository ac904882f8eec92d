#pragma once
#include "device/KeyNumbers.h"

#include <QString>
#include <cstdint>
#include <optional>

struct ModelCapabilities;

// The Bluetooth module's settings as the Bluetooth dialog sees them: its keys, what the model and the
// frame's area switch on, the values read or to write, the simple-pairing codes and the checks before a
// write. Pure data and functions; thread-safe.

namespace BtKey {
constexpr std::uint16_t State = ParamKey::BtState, Name = ParamKey::BtNameBt, Pin = ParamKey::BtPin,
                        SimplePairing = ParamKey::SimplePairing, Applet = ParamKey::BtApplet,
                        MultiLink = ParamKey::BtMultiLink;
constexpr int TextField = 32; // the name's field, and the field the PIN is read with
constexpr int NameMax = 30;   // characters of the name
constexpr int PinLength = 4;  // digits of the PIN (also its field when written)
} // namespace BtKey

struct BtSwitches {
    bool rk10Codes = false;  // KV-RK10: simple pairing on 1, off 0 (every other model: on 0, off 1)
    bool unlock = false;     // do "unlock_para" before writing (listed model, factory area)
    bool ack = false;        // WaitAck after each setkey
    bool saveStatus = false; // wait for the one-byte status after "save_param_zone"

    static BtSwitches of(const QString& model, const ModelCapabilities& caps, std::uint8_t area);
};

// Read: what came (a state without reply stays empty, so its list keeps what it showed). Write: what the
// user set; an empty applet or multiple-links choice writes 0.
struct BtValues {
    std::optional<bool> on;
    QString name;
    QString pin;
    std::optional<bool> simplePairing;
    std::optional<bool> applet;
    std::optional<bool> multiLink;
};

// Key 106's byte for simple pairing on or off, and back: only the model's "on" code reads as on.
std::uint8_t simplePairingCode(bool on, bool rk10Codes);
bool simplePairingOn(std::uint8_t code, bool rk10Codes);

// The first failed check before a write: the control to focus and the message (language in force).
struct BtCheckFailure {
    QString control;
    QString message;
};
// State chosen; with Bluetooth on: the trimmed name (not empty, at most 30 characters the code page
// carries, at most 30 bytes in it), a PIN of exactly 4 digits, simple pairing chosen.
std::optional<BtCheckFailure> checkBtWrite(const BtValues& v);
