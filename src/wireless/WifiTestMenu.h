#pragma once
#include "diag/Status.h"

#include <QString>
#include <cstdint>

class TDevNewPrt;

// The Wi-Fi module commands of the testers' menu (debug mode), over the printer link. Each opens the
// link's port when it is closed and closes it again then. Pauses go through app().clock; the
// confirmation waits pump. GUI thread.

// What the set command writes. Kept in the debug root's "WifiTestValues.ini", section [Set02], keys Mode,
// Name, Password, Ip and Mac; a missing file or key gives the default below. The file is only read.
struct WifiTestValues {
    QString mode = QStringLiteral("1");
    QString name = QStringLiteral("TestNet");
    QString password = QStringLiteral("12345678");
    QString ip = QStringLiteral("192.168.1.100");
    QString mac = QStringLiteral("00:11:22:33:44:55");

    static QString fileName() { return QStringLiteral("WifiTestValues.ini"); }
    static WifiTestValues load(const QString& debugRoot);
};

namespace WifiTestMenu {

// getkey 120 (one byte) in `area`; the value is not shown. The open failure or "_Err_ReadData".
Status get01(TDevNewPrt& link, std::uint8_t area);

// do "wifi_read_params", 1000 ms, one read ("NG": "_Err_ReadData", nothing logged); then getval of the
// mode, name, password, address, MAC and DHCP, one line each to the debug log, the password masked.
Status get02(TDevNewPrt& link);

// setval of the test values (mode, name, password, address, MAC), do "wifi_update_params", then up to
// six times 1000 ms and one read until "OK" (success) or "NG". "_Err_ReadData" for "NG" or no answer;
// "_ParaSet_Fail" when a value cannot be sent as it is (a quote or line break, or a character the code
// page cannot carry) or a command could not be written.
Status set02(TDevNewPrt& link, const WifiTestValues& values);

} // namespace WifiTestMenu
