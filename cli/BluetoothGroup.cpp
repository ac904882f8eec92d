// bt read / write / restore, head-length: the Bluetooth dialog and the advanced panel's head length.
#include "BluetoothCommands.h"
#include "CommandGroups.h"
#include "SecretInput.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>

namespace {
struct Options {
    // An empty string means the option was not given; choice turns it into nullopt.
    std::string state, name, simplePairing, applet, multiLink;
    bool pinStdin = false, showPin = false, yes = false;
};
// "" gives nullopt; any other text is true only when it equals yes, so choice("off", "on") is
// false. The IsMember checks allow just two values per option, so false always means the other
// one.
std::optional<bool> choice(const std::string& text, const char* yes) {
    if (text.empty()) return std::nullopt;
    return text == yes;
}
} // namespace

void AddBluetoothCommands(CLI::App& cli, CommandRegistry& r) {
    // Shared so that the option bindings and the lambdas copied into the registry use the same
    // strings after this function returns.
    auto o = std::make_shared<Options>();
    auto* bt = cli.add_subcommand("bt", "the printer's Bluetooth settings, as its Bluetooth dialog reads and "
                                        "writes them");
    bt->require_subcommand(1);
    auto* read = bt->add_subcommand("read", "print the settings the dialog reads (the PIN masked)");
    read->add_flag("--show-pin", o->showPin, "print the PIN in clear");
    auto* write =
        bt->add_subcommand("write", "check and write the settings, then save and reset the printer");
    // --state is required at parse time, so a.on always has a value when the write lambda builds
    // WriteArgs.
    write->add_option("--state", o->state, "on or off")->required()->check(CLI::IsMember({"on", "off"}));
    write->add_option("--name", o->name, "the Bluetooth NAME (at most 30 characters)");
    write->add_option("--simple-pairing", o->simplePairing, "on or off")->check(CLI::IsMember({"on", "off"}));
    write->add_option("--applet", o->applet, "on or off (default off)")->check(CLI::IsMember({"on", "off"}));
    write->add_option("--multi-link", o->multiLink, "yes or no (default no)")
        ->check(CLI::IsMember({"yes", "no"}));
    write->add_flag(
        "--pin-stdin", o->pinStdin,
        "read the 4-digit PIN from the first line of standard input (never from the command line)");
    auto* restore = bt->add_subcommand("restore", "restore the Bluetooth module's factory settings");
    restore->add_flag("--yes", o->yes, "confirm the factory reset");
    // head-length is a top-level command, not a subcommand of bt.
    auto* head = cli.add_subcommand("head-length", "the print head's printed length (advanced panel)");

    r.on(read, "bt read", true, [o](CliSession& s) { return BluetoothCommands::read(s, o->showPin); });
    r.on(write, "bt write", true, [o](CliSession& s) {
        BluetoothCommands::WriteArgs a;
        a.on = choice(o->state, "on");
        a.name = ArgText(o->name);
        // An explicit --name "" counts as not given.
        a.nameGiven = !o->name.empty();
        a.simplePairing = choice(o->simplePairing, "on");
        a.applet = choice(o->applet, "on");
        a.multiLink = choice(o->multiLink, "yes");
        QString refused;
        // Without --pin-stdin, a.pin stays empty and write refuses --state on. A failed read ends
        // in SecretInput::refusal with its reason, before the printer is contacted.
        if (o->pinStdin && !(a.pin = BluetoothCommands::pinLine(stdin, &refused)))
            return SecretInput::refusal(refused);
        return BluetoothCommands::write(s, a);
    });
    r.on(restore, "bt restore", true, [o](CliSession& s) { return BluetoothCommands::restore(s, o->yes); });
    r.on(head, "head-length", true, [](CliSession& s) { return BluetoothCommands::headLength(s); });
}
