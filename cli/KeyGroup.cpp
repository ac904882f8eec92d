// key get / key set: parameter keys through the printer link.
#include "CommandGroups.h"
#include "DeviceCommands.h"

#include <CLI/CLI.hpp>
#include <memory>

namespace {
// get and set have separate fields because both subcommands share one Options object. KEY and
// LENGTH are kept as strings so that ArgNumber can take decimal or 0x hex.
struct Options {
    std::string getKey, getLength, setKey, setLength, setValue;
    bool getText = false, getUtf8 = false, getBlock = false;
    bool setText = false, setUtf8 = false, setHex = false, setAck = false;
};
} // namespace

void AddKeyCommands(CLI::App& cli, CommandRegistry& r) {
    // Captured by value in both callbacks below, so the options stay alive after registration.
    auto o = std::make_shared<Options>();
    auto* key = cli.add_subcommand("key", "read or write a parameter key through the printer link");
    // Exactly one of get or set must follow key.
    key->require_subcommand(1);

    auto* keyGet = key->add_subcommand("get", "getkey: print the value of KEY");
    keyGet->add_option("KEY", o->getKey, "key number (decimal or 0x hex)")->required();
    keyGet
        ->add_option("LENGTH", o->getLength,
                     "bytes: 1, 2 or 4 for a number; the field length for a text or block")
        ->required();
    auto* gt = keyGet->add_flag("--text", o->getText, "a text field (ANSI code page)");
    auto* gu = keyGet->add_flag("--utf8", o->getUtf8, "a text field in UTF-8");
    auto* gb = keyGet->add_flag("--block", o->getBlock, "LENGTH raw bytes, printed as hex");
    // Together with the next line, this chain excludes all three pairs of coding flags, so at most
    // one of --text, --utf8 and --block is accepted.
    gt->excludes(gu)->excludes(gb);
    gu->excludes(gb);

    auto* keySet = key->add_subcommand("set", "setkey: write VALUE to KEY");
    keySet->add_option("KEY", o->setKey, "key number (decimal or 0x hex)")->required();
    keySet
        ->add_option("LENGTH", o->setLength,
                     "bytes: 1, 2 or 4 for a number; the field length for a text or hex block")
        ->required();
    keySet->add_option("VALUE", o->setValue, "a number (decimal or 0x hex), a text, or hex bytes with --hex")
        ->required();
    auto* st =
        keySet->add_flag("--text", o->setText, "VALUE is a text (ANSI code page), zero-padded to LENGTH");
    auto* su = keySet->add_flag("--utf8", o->setUtf8, "VALUE is a text in UTF-8, zero-padded to LENGTH");
    auto* sh = keySet->add_flag("--hex", o->setHex, "VALUE is LENGTH bytes in hex (1B 40, 0x1B,0x40)");
    // The same three pairwise exclusions for set. --ack stays combinable with any coding.
    st->excludes(su)->excludes(sh);
    su->excludes(sh);
    keySet->add_flag("--ack", o->setAck, "wait for the printer's acknowledgement");

    using DeviceCommands::KeyCoding;
    r.on(keyGet, "key get", true, [o](CliSession& s) {
        int k = 0, n = 0;
        // A KEY or LENGTH that ArgNumber refuses gives a usage error before any printer access.
        // Example: "0x1B" and "4" parse, while "abc" is refused.
        if (!ArgNumber(o->getKey, &k) || !ArgNumber(o->getLength, &n))
            return CommandResult::failure("KEY and LENGTH are numbers", CommandResult::UsageError);
        // With no flag, the value is read as a number of LENGTH bytes. The exclusions guarantee
        // that at most one branch can match.
        const KeyCoding coding = o->getText    ? KeyCoding::Text
                                 : o->getUtf8  ? KeyCoding::Utf8
                                 : o->getBlock ? KeyCoding::Block
                                               : KeyCoding::Number;
        return DeviceCommands::keyGet(s, k, n, coding);
    });
    r.on(keySet, "key set", true, [o](CliSession& s) {
        int k = 0, n = 0;
        if (!ArgNumber(o->setKey, &k) || !ArgNumber(o->setLength, &n))
            return CommandResult::failure("KEY and LENGTH are numbers", CommandResult::UsageError);
        // As for get, except that --hex chooses Hex where get uses Block.
        const KeyCoding coding = o->setText   ? KeyCoding::Text
                                 : o->setUtf8 ? KeyCoding::Utf8
                                 : o->setHex  ? KeyCoding::Hex
                                              : KeyCoding::Number;
        // VALUE is converted with ArgText and passed as text; its coding decides how keySet
        // interprets it.
        return DeviceCommands::keySet(s, k, n, ArgText(o->setValue), coding, o->setAck);
    });
}
