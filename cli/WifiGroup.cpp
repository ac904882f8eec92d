// wifi read / write / restore / scan: the Wi-Fi key dialog of the selected printer.
#include "CommandGroups.h"
#include "WifiCommands.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>

namespace {
struct Options {
    std::string state, mode, ssid, dhcp, ip, gateway, passwordNeeded, auth;
    bool passwordStdin = false;
    bool yes = false;
};

std::optional<bool> choice(const std::string& text, const char* yes) {
    if (text.empty()) return std::nullopt;
    return text == yes;
}
} // namespace

void AddWifiCommands(CLI::App& cli, CommandRegistry& r) {
    auto o = std::make_shared<Options>();
    auto* wifi =
        cli.add_subcommand("wifi", "the printer's Wi-Fi settings, as its Wi-Fi dialog reads and writes them");
    wifi->require_subcommand(1);

    auto* read = wifi->add_subcommand("read", "print the settings the dialog reads (passwords masked)");

    auto* write =
        wifi->add_subcommand("write", "check and write the settings, then save and reset the printer");
    write->add_option("--state", o->state, "off: switch the Wi-Fi module off")
        ->check(CLI::IsMember({"on", "off"}));
    write->add_option("--mode", o->mode, "sta: join a network; ap: be an access point")
        ->check(CLI::IsMember({"sta", "ap"}));
    write->add_option("--ssid", o->ssid, "network NAME");
    write->add_option("--dhcp", o->dhcp, "station: address by DHCP")->check(CLI::IsMember({"on", "off"}));
    write->add_option("--ip", o->ip, "address A.B.C.D (station without DHCP, access point)");
    write->add_option("--gateway", o->gateway, "station default gateway A.B.C.D (without DHCP)");
    write->add_option("--password-needed", o->passwordNeeded, "access point: clients need the password")
        ->check(CLI::IsMember({"yes", "no"}));
    write->add_option("--auth", o->auth, "authentication CODE of the dialog's list");
    write->add_flag("--password-stdin", o->passwordStdin,
                    "read the password from the first line of standard input (never from the command line)");

    auto* restore =
        wifi->add_subcommand("restore", "restore the Wi-Fi module's factory settings, then reset");
    restore->add_flag("--yes", o->yes, "confirm the restore");
    auto* scan = wifi->add_subcommand("scan", "list the networks the module sees: SSID<TAB>AUTH (KV-RK10)");

    r.on(restore, "wifi restore", true, [o](CliSession& s) { return WifiCommands::restore(s, o->yes); });
    r.on(scan, "wifi scan", true, [](CliSession& s) { return WifiCommands::scan(s); });
    r.on(read, "wifi read", true, [](CliSession& s) { return WifiCommands::read(s); });
    r.on(write, "wifi write", true, [o](CliSession& s) {
        WifiCommands::WriteArgs a;
        a.on = choice(o->state, "on");
        a.mode = ArgText(o->mode);
        a.ssid = ArgText(o->ssid);
        a.dhcp = choice(o->dhcp, "on");
        a.ip = ArgText(o->ip);
        a.gateway = ArgText(o->gateway);
        a.pwdNeeded = choice(o->passwordNeeded, "yes");
        if (!o->auth.empty()) {
            int code = 0;
            if (!ArgNumber(o->auth, &code))
                return CommandResult::failure(QStringLiteral("--auth takes a number"),
                                              CommandResult::UsageError);
            a.auth = code;
        }
        if (o->passwordStdin) a.password = WifiCommands::passwordLine(stdin);
        return WifiCommands::write(s, a);
    });
}
