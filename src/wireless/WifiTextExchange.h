#pragma once
#include "diag/Status.h"
#include "wireless/WifiTextSettings.h"

// The sequences of the text-command Wi-Fi dialogs over the shared connection of the selected printer
// (getval, setval and do, CommandHelpers.h). Read, write and the port switch hold the port open
// (LibTryHoldOpen) and end the hold on every path; the factory reset opens and releases it. Nothing is
// shown here: failures come back as values, and no value (passwords included) is logged. Pauses go
// through app().clock; the confirmation wait pumps. GUI thread.
namespace WifiTextExchange {

enum class Confirmation { Ok, Ng, None };
// Up to `tries` times: 1000 ms pumped in 100 ms steps, then one read of what has come. "OK" or "NG"
// ends it; anything else (nothing included) tries again.
Confirmation waitConfirmation(int tries);

struct ReadOutcome {
    // A failed open (its open failure) or "NG" to "wifi_read_params" ("_Err_ReadData"): nothing read,
    // the display keeps what it showed.
    Status status;
    // T_frmWifiSetting_Mobile got no confirmation: "_Err_ReadData" is to be shown, the values were read.
    bool unconfirmed = false;
    WifiTextValues values;
};
// do "wifi_read_params", the confirmation, then the getvals in the dialog's order; the station's name,
// password and address are copied to the access point's.
ReadOutcome read(WifiTextDialog dialog);

// Setval "wifi_mode" and the selected mode's fields (names and passwords as typed, the rest
// lower-cased), do "wifi_update_params" and the confirmation. Success: the caller shows
// wifiTextDoneMessage. Failures: the open failure; "_Err_ReadData" for "NG" or, in
// T_frmWifiSetting_Mobile, no confirmation (TfrmWifiSetting_Mobile_KV_VN15 takes silence as success);
// "_ParaSet_Fail" when a command could not be sent (the sequence stops there). The values are not
// checked here (checkWifiTextWrite).
Status write(WifiTextDialog dialog, const WifiTextValues& values, int modeItem);

// do "wifi_default" (open, send, release; an open result of 5 counts as opened). The open failure, or
// "_ParaSet_Fail" when the command could not be sent.
Status restore();

// TfrmWifiSetting_Mobile_KV_VN15: setval "wifi_port" "enable" or "disable", then do "wifi_update_params"
// without waiting for its confirmation. The open failure, or "_ParaSet_Fail" when a command could not be
// sent.
Status switchPort(bool on);

} // namespace WifiTextExchange
