// block read / block write: the parameter block of block-style printers.
#include "CommandGroups.h"
#include "DeviceCommands.h"

#include <CLI/CLI.hpp>
#include <memory>

namespace {
struct Options {
    std::string out, in;
};
} // namespace

void AddBlockCommands(CLI::App& cli, CommandRegistry& r) {
    auto o = std::make_shared<Options>();
    auto* block = cli.add_subcommand("block", "read or write the parameter block (block-style printers)");
    block->require_subcommand(1);
    auto* blockRead = block->add_subcommand("read", "read and check the block; print it as hex or save it");
    blockRead->add_option("--out", o->out, "save the block as hex text in FILE instead of printing it");
    r.on(blockRead, "block read", true,
         [o](CliSession& s) { return DeviceCommands::blockRead(s, ArgText(o->out)); });
    auto* blockWrite =
        block->add_subcommand("write", "write the block of FILE (hex, as block read saves it)");
    blockWrite
        ->add_option("FILE", o->in,
                     "a regular file: hex text of the whole block; the checksum is stored anew")
        ->required();
    r.on(blockWrite, "block write", true,
         [o](CliSession& s) { return DeviceCommands::blockWrite(s, ArgText(o->in)); });
}
