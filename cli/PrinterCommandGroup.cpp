// The main window's one-command functions: connection test, self-test, configuration print, printed
// length, label learning.
#include "CommandGroups.h"
#include "DeviceCommands.h"

#include <CLI/CLI.hpp>

// Each command calls one DeviceCommands function without arguments; only test and selftest are
// also registered with onFleet.
void AddPrinterCommands(CLI::App& cli, CommandRegistry& r) {
    auto* test = cli.add_subcommand("test", "connection test: open the printer's port and close it again");
    // The connection test only opens the port and closes it again.
    r.on(test, "test", true, [](CliSession& s) { return DeviceCommands::connectionTest(s); });
    r.onFleet(test);
    auto* selftest =
        cli.add_subcommand("selftest", "self-test print of the key-protocol printers (reads key 312 first)");
    // Per its help text, key 312 is read before the self-test print.
    r.on(selftest, "selftest", true, [](CliSession& s) { return DeviceCommands::selfTest(s); });
    r.onFleet(selftest);
    r.on(cli.add_subcommand("config-print",
                            "print the configuration page as the main window does for the model"),
         "config-print", true, [](CliSession& s) { return DeviceCommands::configPrint(s); });
    r.on(cli.add_subcommand("print-length", "query the printed length"), "print-length", true,
         [](CliSession& s) { return DeviceCommands::printLength(s); });
    r.on(cli.add_subcommand("label-learn", "start label learning"), "label-learn", true,
         [](CliSession& s) { return DeviceCommands::labelLearn(s); });
}
