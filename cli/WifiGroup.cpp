// wifi read / write / restore / scan / port: the Wi-Fi dialog of the selected printer (key or text commands).
#include "CommandGroups.h"
#include "SecretInput.h"
#include "WifiCommands.h"
#include "WifiTextCommands.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>

namespace {
// Raw option texts, where empty means the option was not given. IsMember lets only the listed
// words through.
struct Options {
    std::string state, mode, ssid, dhcp, ip, gateway, passwordNeeded, auth, channel, port;
    bool passwordStdin = false, yes = false;
};

// Empty gives nullopt, and any other text is compared with the `yes` word. For example,
// choice("off", "on") gives false.
std::optional<bool> choice(const std::string& text, const char* yes) {
    if (text.empty()) return std::nullopt;
    return text == yes;
}
} // namespace

void AddWifiCommands(CLI::App& cli, CommandRegistry& r) {
    auto o = std::make_shared<Options>();
    auto* wifi =
        cli.add_subcommand("wifi", "the printer's Wi-Fi settings, as its Wi-Fi dialog reads and writes them");
    // `wifi` alone is a parse error: exactly one of its subcommands must follow.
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
    // Only the text-command dialogs use this option. The key-command path below refuses it.
    write->add_option("--channel", o->channel, "access-point channel 1-11 (text-command dialogs)");
    write->add_flag("--password-stdin", o->passwordStdin,
                    "read the password from the first line of standard input (never from the command line)");

    auto* restore = wifi->add_subcommand("restore", "restore the Wi-Fi module's factory settings");
    restore->add_flag("--yes", o->yes, "confirm the factory reset (the dialog's question)");
    auto* scan = wifi->add_subcommand("scan", "list the networks the module sees: SSID<TAB>AUTH (KV-RK10)");
    auto* port = wifi->add_subcommand("port", "switch the Wi-Fi port on or off (KV-VN15 dialog only)");
    port->add_option("STATE", o->port, "on or off")->required()->check(CLI::IsMember({"on", "off"}));

    // handles() decides by the chosen form type whether the text-command or the key-command dialog
    // serves this printer.
    r.on(read, "wifi read", true, [](CliSession& s) {
        return WifiTextCommands::handles() ? WifiTextCommands::read(s) : WifiCommands::read(s);
    });
    r.on(restore, "wifi restore", true, [o](CliSession& s) {
        // --yes is checked here, so WifiCommands::restore always receives true from this handler.
        if (!o->yes)
            return CommandResult::failure(QStringLiteral("wifi restore needs --yes"),
                                          CommandResult::UsageError);
        return WifiTextCommands::handles() ? WifiTextCommands::restore(s) : WifiCommands::restore(s, true);
    });
    // Always uses the key-command path, where chooseDialog refuses the text dialogs.
    r.on(scan, "wifi scan", true, [](CliSession& s) { return WifiCommands::scan(s); });
    // Always uses the text-command path. WifiTextCommands::port refuses every dialog except
    // KV-VN15.
    r.on(port, "wifi port", true, [o](CliSession& s) { return WifiTextCommands::port(s, o->port == "on"); });
    r.on(write, "wifi write", true, [o](CliSession& s) {
        if (WifiTextCommands::handles()) {
            WifiTextCommands::WriteArgs a;
            a.mode = ArgText(o->mode);
            a.ssid = ArgText(o->ssid);
            a.dhcp = choice(o->dhcp, "on");
            a.ip = ArgText(o->ip);
            a.channel = ArgText(o->channel);
            // These options mean nothing to text dialogs. They are collected by name, and
            // WifiTextCommands::write refuses the first one listed.
            const std::pair<const char*, const std::string*> keyOnly[] = {
                {"--state", &o->state},
                {"--gateway", &o->gateway},
                {"--password-needed", &o->passwordNeeded},
                {"--auth", &o->auth}};
            for (const auto& [name, value] : keyOnly)
                if (!value->empty()) a.lacking << QLatin1String(name);
            QString refused;
            // The password is read only with the flag. A refused line returns a usage error
            // without help. Without the flag, a.password stays unset, and the text write asks for
            // --password-stdin.
            if (o->passwordStdin && !(a.password = WifiCommands::passwordLine(stdin, &refused)))
                return SecretInput::refusal(refused);
            return WifiTextCommands::write(s, a);
        }
        // On the key-command path --channel has no setting, so it is refused before anything else
        // is converted.
        if (!o->channel.empty())
            return CommandResult::failure(QStringLiteral("--channel is not a setting here"),
                                          CommandResult::UsageError);
        WifiCommands::WriteArgs a;
        a.on = choice(o->state, "on");
        a.mode = ArgText(o->mode);
        a.ssid = ArgText(o->ssid);
        a.dhcp = choice(o->dhcp, "on");
        a.ip = ArgText(o->ip);
        a.gateway = ArgText(o->gateway);
        a.pwdNeeded = choice(o->passwordNeeded, "yes");
        // --auth is parsed only when given. Text that ArgNumber rejects is a usage error, and this
        // happens before standard input is read.
        if (!o->auth.empty()) {
            int code = 0;
            if (!ArgNumber(o->auth, &code))
                return CommandResult::failure(QStringLiteral("--auth takes a number"),
                                              CommandResult::UsageError);
            a.auth = code;
        }
        QString refused;
        // The password is read last, so an option error refuses the command before any prompt.
        if (o->passwordStdin && !(a.password = WifiCommands::passwordLine(stdin, &refused)))
            return SecretInput::refusal(refused);
        return WifiCommands::write(s, a);
    });
}
