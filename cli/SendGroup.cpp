// send: raw bytes to the printer's port, as the command console sends them.
#include "CommandGroups.h"
#include "DeviceCommands.h"

#include <CLI/CLI.hpp>
#include <memory>

namespace {
struct Options {
    std::string hex, text, file;
    int readCount = 0;
};
} // namespace

void AddSendCommands(CLI::App& cli, CommandRegistry& r) {
    auto o = std::make_shared<Options>();
    auto* send = cli.add_subcommand("send", "send raw bytes to the printer's port, optionally read the reply (hex)");
    auto* sx = send->add_option("--hex", o->hex, "hex bytes: 1B 40, 0x1B,0x40 (pieces of one or two digits)");
    auto* stx = send->add_option("--text", o->text, "a text, sent in the ANSI code page");
    auto* sf = send->add_option("--file", o->file, "a regular file whose bytes are sent as they are");
    sx->excludes(stx)->excludes(sf);
    stx->excludes(sf);
    send->add_option("--read", o->readCount, "read up to N reply bytes 100 ms after sending (1-256)")
        ->check(CLI::Range(1, 256));
    r.on(send, "send", true, [o, sx, stx, sf](CliSession& s) {
        DeviceCommands::SendArgs a;
        if (sx->count()) a.hex = ArgText(o->hex);
        if (stx->count()) a.text = ArgText(o->text);
        if (sf->count()) a.file = ArgText(o->file);
        a.readCount = o->readCount;
        return DeviceCommands::send(s, a);
    });
}
