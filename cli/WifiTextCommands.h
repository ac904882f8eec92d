#pragma once
#include "CliOutput.h"

#include <QString>
#include <optional>

class CliSession;

// `prtutil wifi` for printers whose Wi-Fi button opens a text-command dialog (T_frmWifiSetting_Mobile,
// TfrmWifiSetting_Mobile_KV_VN15): the same read, checks, write, factory reset and port switch.
// Passwords are never printed (shown as "********") and come only from standard input.
namespace WifiTextCommands {

// True when the selected printer's Wi-Fi button opens one of the text-command dialogs.
bool handles();

// What `wifi write` was given for a text dialog; an unset option is empty.
struct WriteArgs {
    QString mode;                    // --mode sta|ap
    QString ssid;                    // --ssid
    std::optional<bool> dhcp;        // --dhcp on|off
    QString ip;                      // --ip
    QString channel;                 // --channel 1-11
    std::optional<QString> password; // the first line of standard input with --password-stdin
    QStringList lacking;             // options given that these dialogs do not have ("--gateway", ...)
};

CommandResult read(CliSession& session);
CommandResult write(CliSession& session, const WriteArgs& args);
CommandResult restore(CliSession& session);
// `wifi port on|off`: only the KV-VN15 dialog has the switch.
CommandResult port(CliSession& session, bool on);

} // namespace WifiTextCommands
