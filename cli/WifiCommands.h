#pragma once
#include "CliOutput.h"

#include <QString>
#include <cstdio>
#include <optional>

class CliSession;

// The Wi-Fi dialog the main window's Wi-Fi button opens for the selected printer, from the command line:
// the same choice of dialog, read, checks and write sequence. Passwords are never printed (shown as
// "********") and come only from standard input.
namespace WifiCommands {

// What `wifi write` was given; an unset option is empty.
struct WriteArgs {
    std::optional<bool> on;          // --state on|off
    QString mode;                    // --mode sta|ap
    QString ssid;                    // --ssid
    std::optional<bool> dhcp;        // --dhcp on|off
    QString ip, gateway;             // --ip, --gateway
    std::optional<bool> pwdNeeded;   // --password-needed yes|no
    std::optional<int> auth;         // --auth CODE
    std::optional<QString> password; // the first line of standard input with --password-stdin
};

CommandResult read(CliSession& session);
CommandResult write(CliSession& session, const WriteArgs& args);
// The dialog's restore of the module's factory settings; `confirmed` (--yes) is required.
CommandResult restore(CliSession& session, bool confirmed);
// The full dialog's scan (KV-RK10): one "SSID<TAB>AUTH" line per network reported.
CommandResult scan(CliSession& session);

// The password: the first line of the stream without its line break (SecretInput::readLine).
std::optional<QString> passwordLine(std::FILE* in, QString* error);

} // namespace WifiCommands
