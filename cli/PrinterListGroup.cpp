// ports, printers list / add / modify / delete: no printer needed.
#include "CommandGroups.h"
#include "PrinterCommands.h"

#include <CLI/CLI.hpp>
#include <memory>

namespace {
// Raw positional values of one record; args() converts each through ArgText.
struct RecordStrings {
    std::string name, kind, descriptor, notes;
    PrinterCommands::RecordArgs args() const {
        return {ArgText(name), ArgText(kind), ArgText(descriptor), ArgText(notes)};
    }
};

struct Options {
    std::string portKind;
    // add and modify each bind their own record, so the two subcommands never share storage.
    RecordStrings addRecord, modifyRecord;
    int modifyIndex = 0, deleteIndex = 0;
};

// NAME, KIND and DESCRIPTOR are required and positional in that order, and NOTES is optional; what
// they may contain is checked by buildRecord when the command runs.
void recordOptions(CLI::App* sub, RecordStrings& r) {
    sub->add_option("NAME", r.name, "model name, one of the catalogue's model names")->required();
    sub->add_option("KIND", r.kind, "port kind: USB, COM, LPT or NET")->required();
    sub->add_option(
           "DESCRIPTOR", r.descriptor,
           "port descriptor: USB; NET,ADDRESS[:PORT]; DEVICE,BAUD,PARITY,BITS,STOP,FLOW for a serial "
           "port (PARITY n|o|e, BITS 7|8, STOP 1|2, FLOW n|p|x); or the parallel device")
        ->required();
    // The 64-character limit is enforced by buildRecord, not by CLI11.
    sub->add_option("NOTES", r.notes, "free text, at most 64 characters");
}
} // namespace

void AddPortAndPrinterListCommands(CLI::App& cli, CommandRegistry& r) {
    auto o = std::make_shared<Options>();

    auto* ports = cli.add_subcommand("ports", "list the local serial (COM) or parallel (LPT) ports");
    // Accepted in any case; when KIND is absent, portKind stays empty and ports lists both kinds.
    ports->add_option("KIND", o->portKind, "COM or LPT (default both)")
        ->check(CLI::IsMember({"COM", "LPT"}, CLI::ignore_case));
    r.on(ports, "ports", false, [o](CliSession&) { return PrinterCommands::ports(ArgText(o->portKind)); });

    auto* printers = cli.add_subcommand("printers", "manage the printer list (PrinterList.txt)");
    printers->require_subcommand(1);
    r.on(printers->add_subcommand("list", "show the printers: INDEX, name, port kind, descriptor, notes"),
         "printers list", false, [](CliSession& s) { return PrinterCommands::list(s); });
    auto* add = printers->add_subcommand("add", "append a printer to the list");
    recordOptions(add, o->addRecord);
    r.on(add, "printers add", false,
         [o](CliSession& s) { return PrinterCommands::add(s, o->addRecord.args()); });
    auto* modify = printers->add_subcommand("modify", "replace printer INDEX of the list");
    // NonNegativeNumber rejects a negative row while parsing; the upper bound is checked against
    // the file when the command runs.
    modify->add_option("INDEX", o->modifyIndex, "row of the list, from 0")
        ->required()
        ->check(CLI::NonNegativeNumber);
    recordOptions(modify, o->modifyRecord);
    r.on(modify, "printers modify", false,
         [o](CliSession& s) { return PrinterCommands::modify(s, o->modifyIndex, o->modifyRecord.args()); });
    auto* del = printers->add_subcommand("delete", "remove printer INDEX (the last printer stays)");
    // The same checks as for modify; the refusal to delete the last printer comes from
    // PrinterCommands::remove.
    del->add_option("INDEX", o->deleteIndex, "row of the list, from 0")
        ->required()
        ->check(CLI::NonNegativeNumber);
    r.on(del, "printers delete", false,
         [o](CliSession& s) { return PrinterCommands::remove(s, o->deleteIndex); });
}
