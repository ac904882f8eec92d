#pragma once
#include "CliOutput.h"

#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace CLI {
class App;
}
class CliSession;

// The command the command line chose: its name for output, whether a printer must be selected first,
// what it runs, and its subcommand (whose help a usage error shows).
struct Command {
    QString name;
    bool needsPrinter = true;
    std::function<CommandResult(CliSession&)> run;
    const CLI::App* app = nullptr;
    // Runs on many printers (--printers); before the first, fleetCheck (when set) may refuse the arguments.
    bool fleet = false;
    std::function<std::optional<CommandResult>()> fleetCheck;
};

// Collects the subcommands of every group; the one the parse reaches becomes `chosen`. A group keeps its
// option values in an object that its callbacks own, so each group registers itself alone.
class CommandRegistry {
public:
    void on(CLI::App* sub, const char* name, bool needsPrinter,
            std::function<CommandResult(CliSession&)> run);
    // The subcommand also runs on a fleet; `check` (optional) judges its arguments once for all printers.
    void onFleet(const CLI::App* sub, std::function<std::optional<CommandResult>()> check = {});
    Command chosen;

private:
    std::map<const CLI::App*, std::function<std::optional<CommandResult>()>> fleet_;
};

// Text of a command-line argument (the locale's encoding).
QString ArgText(const std::string& s);
// A number as people write it: decimal or 0x hexadecimal.
bool ArgNumber(const std::string& text, int* value);

// One registration per command group, each in its own file.
void AddPortAndPrinterListCommands(CLI::App& cli, CommandRegistry& r); // ports, printers
void AddPrinterCommands(CLI::App& cli, CommandRegistry& r);            // test, selftest, config-print, ...
void AddKeyCommands(CLI::App& cli, CommandRegistry& r);                // key get, key set
void AddTextCommands(CLI::App& cli, CommandRegistry& r);               // getval, setval, do
void AddSendCommands(CLI::App& cli, CommandRegistry& r);               // send
void AddBlockCommands(CLI::App& cli, CommandRegistry& r);              // block read, block write
void AddCodepageCommands(CLI::App& cli, CommandRegistry& r);           // codepage set
void AddArabicCommands(CLI::App& cli, CommandRegistry& r);             // arabic get, arabic set
void AddConsoleCommands(CLI::App& cli, CommandRegistry& r);            // read
void AddPrintTextCommands(CLI::App& cli, CommandRegistry& r);          // print-text
void AddWifiCommands(CLI::App& cli, CommandRegistry& r);               // wifi read, wifi write
void AddParamsCommands(CLI::App& cli, CommandRegistry& r);             // params list, show, get, set …
void AddImageCommands(CLI::App& cli, CommandRegistry& r);              // image download, print, check
void AddDownloadCommands(CLI::App& cli, CommandRegistry& r);           // font, firmware, vfont
void AddBluetoothCommands(CLI::App& cli, CommandRegistry& r);          // bt read, write, restore; head-length
void AddRfidCommands(CLI::App& cli, CommandRegistry& r);               // rfid read, write, power, rssi …
void AddFilesCommands(CLI::App& cli, CommandRegistry& r);              // files list, space, run, delete …
void AddDiscoverCommands(CLI::App& cli, CommandRegistry& r);           // discover
