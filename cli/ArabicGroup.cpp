// arabic get / arabic set: the Arabic shaping mode ("arabic_mode").
#include "CommandGroups.h"
#include "DeviceCommands.h"

#include <CLI/CLI.hpp>
#include <memory>

void AddArabicCommands(CLI::App& cli, CommandRegistry& r) {
    auto mode = std::make_shared<int>(0);
    auto* arabic = cli.add_subcommand("arabic", "read or set the Arabic shaping mode (arabic_mode)");
    arabic->require_subcommand(1);
    r.on(arabic->add_subcommand("get", "print the printer's answer to getval arabic_mode"), "arabic get",
         true, [](CliSession& s) { return DeviceCommands::arabicGet(s); });
    auto* arabicSet =
        arabic->add_subcommand("set", "set the mode: 0 off, 1 by word, 2 by phrase, 3 full rules");
    arabicSet->add_option("N", *mode, "0 to 3")->required()->check(CLI::Range(0, 3));
    r.on(arabicSet, "arabic set", true,
         [mode](CliSession& s) { return DeviceCommands::arabicSet(s, *mode); });
}
