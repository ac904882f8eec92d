#pragma once
#include "CliOutput.h"

#include <QString>
#include <cstdio>
#include <optional>

class CliSession;

// The Bluetooth dialog and the advanced panel's head length, without windows. Each first reads the
// printer's basic information and refuses (usage error) a model whose window does not offer the function.
namespace BluetoothCommands {

CommandResult read(CliSession& session, bool showPin);

struct WriteArgs {
    std::optional<bool> on;
    QString name;
    std::optional<bool> simplePairing, applet, multiLink;
    std::optional<QString> pin; // from standard input only
    bool nameGiven = false;
};
CommandResult write(CliSession& session, const WriteArgs& args);
CommandResult restore(CliSession& session, bool confirmed);
CommandResult headLength(CliSession& session);

// The PIN: the first line of `in` without its line end (SecretInput::readLine).
std::optional<QString> pinLine(std::FILE* in, QString* error);

} // namespace BluetoothCommands
