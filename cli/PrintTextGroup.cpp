// print-text: the main window's test print.
#include "CommandGroups.h"
#include "ConsoleCommands.h"

#include <CLI/CLI.hpp>
#include <memory>

namespace {
// width and height stay text and are passed on unparsed, so their ranges are checked by printText,
// not by CLI11.
struct Options {
    std::string text, file, width, height;
    int codePage = 0;
};
} // namespace

void AddPrintTextCommands(CLI::App& cli, CommandRegistry& r) {
    // Shared with the callback, which reads the values after parsing.
    auto o = std::make_shared<Options>();
    auto* print = cli.add_subcommand(
        "print-text", "print a test text in the printer's command language (the print dialog)");
    auto* text = print->add_option("TEXT", o->text, "the text; its line breaks make lines");
    auto* file = print->add_option("--file", o->file, "a UTF-8 text file instead of TEXT (at most 1 MiB)");
    // TEXT and --file cannot be given together.
    text->excludes(file);
    print->add_option("--codepage", o->codePage,
                      "convert to this Windows code page of the dialog's list (65001: UTF-8)");
    print->add_option("--width", o->width, "TSPL: label width in mm, 10 to the paper width (default 30)");
    print->add_option("--height", o->height, "TSPL: label height in mm, 10 to 210 (default 30)");
    r.on(print, "print-text", true, [o, text, file](CliSession& s) {
        ConsoleCommands::PrintTextArgs a;
        // count() tells an absent TEXT from an empty one: an absent TEXT passes a null QString,
        // and an absent --file leaves the file field at its default.
        a.text = text->count() ? ArgText(o->text) : QString();
        if (file->count()) a.file = ArgText(o->file);
        a.codePage = o->codePage;
        a.width = ArgText(o->width);
        a.height = ArgText(o->height);
        return ConsoleCommands::printText(s, a);
    });
    // Registered for fleet runs too.
    r.onFleet(print);
}
