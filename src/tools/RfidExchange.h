#pragma once
#include "diag/Status.h"
#include "tools/RfidCommands.h"

#include <QString>
#include <functional>

// The RFID form's operations over the shared connection of the selected printer, each one complete
// exchange: open (LibTryOpen), drain pending input (bounded in time and size), the commands, and
// LibRelease on every path once the open succeeded. Nothing is shown: the outcome names the message
// and how it is shown. Waits poll app().clock's tick count with 50-ms sleeps and pump the window, and a
// reply wait counts the time each read blocks. GUI thread (or the command line's).
namespace RfidExchange {

// The form's message keys 140 to 164: "Lang_All_00210<n>_11".
QString messageKey(int n);

struct Outcome {
    Status open;           // a failed open: nothing else happened
    int message = 0;       // 141 ... 149; 0: none
    bool errorBox = false; // else an information box
    QString data;          // the tag data read (read, write and read)
    Rfid::Verdict verdict = Rfid::Verdict::None;
    bool stopped = false; // ended early by `stopped` (message 0): what the tag holds is not known
};

// Asked at every 50-ms step of a tag operation's waits; true ends the operation there (the port is
// released as on every path). Empty: never.
using StopCheck = std::function<bool()>;

// Waits of the tag operations (milliseconds).
constexpr int kReadSettleMs = 1000;
constexpr int kWriteSettleMs = 3000;
constexpr int kReadReplyMs = 5000;
constexpr int kWriteReadReplyMs = 6000;
constexpr int kPollMs = 50;

// n must come from Rfid::readLength and data from Rfid::tagData; the caller checks them.
Outcome readTag(const RfidVariant& v, int n, const StopCheck& stopped = {});
Outcome writeTag(const RfidVariant& v, const QString& data, const StopCheck& stopped = {});
Outcome writeAndReadTag(const RfidVariant& v, int n, const QString& data, const StopCheck& stopped = {});
// setval "rfid_power_level" / "rfid_rssi_level" with a value from Rfid::decimalSetting: 144 when the
// reader answers "ok", else 148; 147 when it could not be sent.
enum class Setting { Power, Rssi };
Outcome writeSetting(Setting s, const QString& value);

struct Settings {
    Status open;
    QString power, rssi, version; // empty when not read
};
Settings readSettings(const RfidVariant& v);
// do "rfid_calibrate": 149, or 147 when it could not be sent.
Outcome calibrate();

} // namespace RfidExchange
