#pragma once
#include <QString>
#include <cstdint>
#include <optional>
#include <random>

// The link between the host and the printer, as far as it delays the printer's replies (prtsim --link).
// A real printer's answer reaches the host later than a loopback one: over USB by about a millisecond,
// over Bluetooth by tens of milliseconds that vary from reply to reply, over a serial line byte by byte
// at the line's rate. The delay comes on top of how the reply is served (and of the late fault).
struct LinkProfile {
    enum class Kind {
        Tcp,       // nothing added: the loopback's own speed
        Usb,       // kUsbDelayMs for every reply
        Bluetooth, // kBluetoothMinMs..kBluetoothMaxMs for every reply, drawn from a generator started
                   // from jitterStart
        Serial,    // each reply byte is readable its byte time (10 bits at baud) after the one before it
    };
    static constexpr int kUsbDelayMs = 1;
    static constexpr int kBluetoothMinMs = 20;
    static constexpr int kBluetoothMaxMs = 120;
    static constexpr int kMaxBaud = 4000000;
    static constexpr std::uint32_t kDefaultJitterStart = 5489; // the generator's own default

    Kind kind = Kind::Tcp;
    int baud = 0; // Serial: 1..kMaxBaud
    std::uint32_t jitterStart = kDefaultJitterStart;
};

// "tcp", "usb", "bt" or "serial:BAUD" (a whole baud rate from 1 to kMaxBaud); nullopt and a message
// naming the problem otherwise. The jitter start stays the default.
std::optional<LinkProfile> parseLink(const QString& text, QString* error);
