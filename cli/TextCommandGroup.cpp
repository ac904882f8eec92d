// getval / setval / do: the printer's text commands.
#include "CommandGroups.h"
#include "DeviceCommands.h"

#include <CLI/CLI.hpp>
#include <memory>
#include <vector>

namespace {
// A single Options serves all three subcommands, and each handler reads only its own fields.
struct Options {
    std::string valName, setValName, setValValue, doName;
    std::vector<std::string> doArgs;
    bool asIs = false;
};
} // namespace

void AddTextCommands(CLI::App& cli, CommandRegistry& r) {
    // Shared ownership keeps the parsed values alive for the handlers after this function returns.
    auto o = std::make_shared<Options>();
    auto* getval =
        cli.add_subcommand("getval", "print the printer's value of NAME (its getval text command)");
    getval->add_option("NAME", o->valName, "name without quotes, e.g. arabic_mode")->required();
    r.on(getval, "getval", true,
         [o](CliSession& s) { return DeviceCommands::getVal(s, ArgText(o->valName)); });

    auto* setval = cli.add_subcommand(
        "setval", "set NAME to VALUE with the setval text command (lower-cased unless --as-is)");
    setval->add_option("NAME", o->setValName, "name without quotes")->required();
    setval->add_option("VALUE", o->setValValue, "value without quotes")->required();
    // asIs stays false unless the flag is given, and setVal receives it unchanged.
    setval->add_flag("--as-is", o->asIs, "send VALUE unchanged (no lower-casing)");
    r.on(setval, "setval", true, [o](CliSession& s) {
        return DeviceCommands::setVal(s, ArgText(o->setValName), ArgText(o->setValValue), o->asIs);
    });

    auto* doCmd =
        cli.add_subcommand("do", "run the printer's do command NAME, optionally with two arguments");
    doCmd->add_option("NAME", o->doName, "name without quotes, e.g. reset_printer")->required();
    // Zero to two arguments are accepted. A third is a CLI11 parse error, so doCommand never gets
    // more than two.
    doCmd->add_option("ARGS", o->doArgs, "ARG1 ARG2")->expected(0, 2);
    r.on(doCmd, "do", true, [o](CliSession& s) {
        QStringList args;
        // The arguments are converted in the order typed, so ARG1 stays first in the list.
        for (const std::string& a : o->doArgs)
            args << ArgText(a);
        return DeviceCommands::doCommand(s, ArgText(o->doName), args);
    });
}
