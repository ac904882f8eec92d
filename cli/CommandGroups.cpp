/*
 * Registers subcommand callbacks that record which command the parse reached, and converts
 * argument text to QString and int.
 */
#include "CommandGroups.h"

#include <CLI/CLI.hpp>

void CommandRegistry::on(CLI::App* sub, const char* name, bool needsPrinter,
                         std::function<CommandResult(CliSession&)> run) {
    // This callback runs only when the parse reaches this subcommand. It stores the command in
    // chosen instead of running it.
    sub->callback([this, sub, name, needsPrinter, run = std::move(run)] {
        chosen = Command{QString::fromLatin1(name), needsPrinter, run, sub};
        // The fleet lookup happens at callback time, so onFleet may be called before or after on.
        if (const auto fleet = fleet_.find(sub); fleet != fleet_.end()) {
            chosen.fleet = true;
            chosen.fleetCheck = fleet->second;
        }
    });
}

void CommandRegistry::onFleet(const CLI::App* sub, std::function<std::optional<CommandResult>()> check) {
    fleet_[sub] = std::move(check);
}

QString ArgText(const std::string& s) {
    return QString::fromLocal8Bit(s.c_str());
}

bool ArgNumber(const std::string& text, int* value) {
    // Base 0 follows the C convention after trimming: " 0x1A " gives 26, and a leading 0 means
    // octal, so "010" gives 8.
    bool ok = false;
    *value = ArgText(text).trimmed().toInt(&ok, 0);
    return ok;
}
