// read: the command console's Read button.
#include "CommandGroups.h"
#include "ConsoleCommands.h"

#include <CLI/CLI.hpp>
#include <memory>

// Registers the read subcommand. N is held in a shared_ptr, so the handler lambda can still read
// the parsed value after this function returns.
void AddConsoleCommands(CLI::App& cli, CommandRegistry& r) {
    auto count = std::make_shared<int>(0);
    auto* read = cli.add_subcommand(
        "read", "read up to N bytes the printer sends (two attempts 100 ms apart), as hex");
    read->add_option("N", *count, "bytes (1-256)")->required()->check(CLI::Range(1, 256));
    r.on(read, "read", true, [count](CliSession& s) { return ConsoleCommands::read(s, *count); });
}
