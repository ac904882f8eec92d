// codepage set: the code page as the code-page dialog sends it.
#include "CommandGroups.h"
#include "DeviceCommands.h"
#include "lang/Codepages.h"

#include <CLI/CLI.hpp>
#include <memory>

void AddCodepageCommands(CLI::App& cli, CommandRegistry& r) {
    // Shared so the option and the set callback use one string that outlives this function.
    auto name = std::make_shared<std::string>();
    auto* codepage = cli.add_subcommand("codepage", "set the printer's code page");
    codepage->require_subcommand(1);
    auto* codepageSet = codepage->add_subcommand("set", "set the code page NAME (e.g. PC437, WPC1252)");
    codepageSet->add_option("NAME", *name, "a code page of the printers' lists")->required();
    // The footer lists every short name from Codepages::ShortNames, joined by ", ". NAME is not
    // checked against it here; codepageSet receives any text.
    codepageSet->footer(
        "NAME, ignoring case; a name may also be given whole, with its text in parentheses:\n" +
        Codepages::ShortNames().join(", ").toStdString());
    r.on(codepageSet, "codepage set", true,
         [name](CliSession& s) { return DeviceCommands::codepageSet(s, ArgText(*name)); });
}
