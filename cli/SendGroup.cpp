// send: raw bytes to the printer's port, as the command console sends them.
#include "CommandGroups.h"
#include "DeviceCommands.h"

#include <CLI/CLI.hpp>
#include <memory>

namespace {
// Option values that CLI11 fills while parsing. readCount and repeat stay 0 unless given, because
// their ranges start at 1, and interval starts at 1000 ms, shown in help as the default.
struct Options {
    std::string hex, text, file;
    int readCount = 0;
    int repeat = 0;
    int interval = 1000;
};
} // namespace

void AddSendCommands(CLI::App& cli, CommandRegistry& r) {
    // Shared ownership lets the handler registered below keep the parsed values after this
    // function returns.
    auto o = std::make_shared<Options>();
    auto* send =
        cli.add_subcommand("send", "send raw bytes to the printer's port, optionally read the reply (hex)");
    auto* sx = send->add_option("--hex", o->hex, "hex bytes: 1B 40, 0x1B,0x40 (pieces of one or two digits)");
    auto* stx = send->add_option("--text", o->text, "a text, sent in the ANSI code page");
    auto* sf = send->add_option("--file", o->file, "a regular file whose bytes are sent as they are");
    // At most one data source is allowed: --hex, --text and --file exclude one another in pairs.
    sx->excludes(stx)->excludes(sf);
    stx->excludes(sf);
    send->add_option("--read", o->readCount, "read up to N reply bytes 100 ms after sending (1-256)")
        ->check(CLI::Range(1, 256));
    auto* rep =
        send->add_option("--repeat", o->repeat, "send COUNT times, as the console's cycle (1-1000000)")
            ->check(CLI::Range(1, 1000000));
    // --interval is accepted only together with --repeat.
    send->add_option("--interval", o->interval,
                     "milliseconds from one send's start to the next's (100-999999)")
        ->check(CLI::Range(100, 999999))
        ->needs(rep)
        ->capture_default_str();
    // A file's bytes cannot be sent repeatedly.
    rep->excludes(sf);
    r.on(send, "send", true, [o, sx, stx, sf](CliSession& s) {
        DeviceCommands::SendArgs a;
        // Only options actually given are passed on, so an explicitly empty --text is told apart
        // from an absent one.
        if (sx->count()) a.hex = ArgText(o->hex);
        if (stx->count()) a.text = ArgText(o->text);
        if (sf->count()) a.file = ArgText(o->file);
        a.readCount = o->readCount;
        a.repeat = o->repeat;
        a.intervalMs = o->interval;
        return DeviceCommands::send(s, a);
    });
}
