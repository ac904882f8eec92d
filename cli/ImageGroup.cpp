// image download / print / check: the image download dialog's run.
#include "CommandGroups.h"
#include "ImageCommands.h"

#include <CLI/CLI.hpp>
#include <memory>

namespace {
// A single Options object serves all three subcommands. This works because require_subcommand(1)
// lets only one of them run, so download and check can share files.
struct Options {
    std::vector<std::string> files;
    // A new copy of Options starts with "left", which alignment() maps to 0.
    std::string align = "left";
    bool noPrint = false;
    int number = 0;
};

// Maps "center" to 1, "right" to 2 and anything else to 0. IsMember on --align already limits the
// input to the three names.
int alignment(const std::string& name) {
    return name == "center" ? 1 : name == "right" ? 2 : 0;
}

QStringList fileArgs(const std::vector<std::string>& files) {
    QStringList out;
    for (const std::string& f : files)
        out << ArgText(f);
    return out;
}
} // namespace

void AddImageCommands(CLI::App& cli, CommandRegistry& r) {
    // The callbacks hold the shared_ptr by value, so the options outlive this function and are
    // read when the command runs.
    auto o = std::make_shared<Options>();
    auto* image =
        cli.add_subcommand("image", "pictures in the printer's NV image memory (the image download)");
    image->require_subcommand(1);
    const auto alignOption = [o](CLI::App* sub) {
        sub->add_option("--align", o->align, "alignment of the printed pictures (default left)")
            ->check(CLI::IsMember({"left", "center", "right"}));
    };

    auto* download = image->add_subcommand(
        "download", "store FILE... (BMP, PNG, JPEG) as images 1, 2, ... and print each once as a check");
    download->add_option("FILE", o->files, "the pictures, in their numbering order (1 to 255)")->required();
    alignOption(download);
    // --no-print is inverted into the printCheck argument of ImageCommands::download.
    download->add_flag("--no-print", o->noPrint, "store only, without the print check");

    auto* print = image->add_subcommand("print", "print stored image N");
    // CLI11 refuses numbers outside 1 to 255 while parsing; ImageCommands::print also checks
    // against kMaxImages.
    print->add_option("N", o->number, "the image's number (1 to 255)")->required()->check(CLI::Range(1, 255));
    alignOption(print);

    auto* check =
        image->add_subcommand("check", "without a port: whether FILE... can be stored, their size and pause");
    check->add_option("FILE", o->files, "the pictures")->required();

    r.on(download, "image download", true, [o](CliSession& s) {
        return ImageCommands::download(s, fileArgs(o->files), alignment(o->align), !o->noPrint);
    });
    r.on(print, "image print", true,
         [o](CliSession& s) { return ImageCommands::print(s, o->number, alignment(o->align)); });
    r.on(check, "image check", true,
         [o](CliSession& s) { return ImageCommands::check(s, fileArgs(o->files)); });
}
