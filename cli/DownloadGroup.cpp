// font download, firmware download, vfont ...: the download buttons of the main window.
#include "CommandGroups.h"
#include "DfuCommands.h"
#include "DownloadCommands.h"

#include <CLI/CLI.hpp>
#include <memory>

namespace {
// One Options instance backs every subcommand here, and several subcommands bind the same field
// (file, name, storage). A field therefore holds whatever the parsed subcommand wrote into it. alt
// starts at -1, which no --alt value can be because of its NonNegativeNumber check, so -1 means
// "not given".
struct Options {
    std::string file, name, text, storage, width, height, device;
    int wait = 30, alt = -1;
    bool printAfter = false, all = false, yes = false, wifi = false;
};
// An empty option maps to 0, which means the dialog's default storage. "R" and "E" pass through as
// they are, and the match is case-sensitive. Anything else, such as "r" or "EE", becomes '?'. That
// keeps a mistyped storage distinct from both valid letters and from the default, so it never
// falls back to the default storage without notice.
char storageArg(const std::string& s) {
    return s.empty() ? 0 : s == "R" ? 'R' : s == "E" ? 'E' : '?';
}
} // namespace

// The Options live in a shared_ptr captured by value in each callback, so they outlive this
// function and are still filled when the registered commands run after parsing. Only font download
// and firmware download are also passed to onFleet; firmware dfu and the vfont commands are not.
void AddDownloadCommands(CLI::App& cli, CommandRegistry& r) {
    auto o = std::make_shared<Options>();
    auto* font = cli.add_subcommand("font", "font libraries (the font download button)");
    auto* fontDl = font->add_subcommand("download", "send a font library file to the printer");
    fontDl->add_option("FILE", o->file, "the font library")->required();
    fontDl->add_flag("--print-after", o->printAfter, "print a test text after the download");
    r.on(fontDl, "font download", true,
         [o](CliSession& s) { return DownloadCommands::fontDownload(s, ArgText(o->file), o->printAfter); });
    r.onFleet(fontDl);

    auto* firmware = cli.add_subcommand("firmware", "firmware packages (the firmware update button)");
    auto* fwDl = firmware->add_subcommand("download", "send a firmware package to the printer");
    fwDl->add_option("FILE", o->file, "the firmware package")->required();
    fwDl->add_flag("--wifi", o->wifi, "the Wi-Fi module's firmware (advanced panel, KV-RK10)");
    // The same FILE and subcommand serve both updates. --wifi only chooses, at run time, between
    // the Wi-Fi module's update and the printer's own firmware update.
    r.on(fwDl, "firmware download", true, [o](CliSession& s) {
        return o->wifi ? DownloadCommands::wifiFirmwareDownload(s, ArgText(o->file))
                       : DownloadCommands::firmwareDownload(s, ArgText(o->file));
    });
    r.onFleet(fwDl);

    auto* dfu = firmware->add_subcommand(
        "dfu", "switch the printer to USB DFU mode (1D 75 55 AA), wait for it and update it with FILE");
    dfu->add_option("FILE", o->file, "the firmware image: .bin, or .dfu whose suffix is checked")->required();
    // NonNegativeNumber accepts 0, so --wait 0 is a valid value and is passed on unchanged.
    dfu->add_option("--wait", o->wait, "seconds to wait for the device in DFU mode (default 30)")
        ->check(CLI::NonNegativeNumber);
    dfu->add_option("--device", o->device, "the DFU device VID:PID in hexadecimal, when several may come");
    dfu->add_option("--alt", o->alt, "the DFU alternate setting (default: the device's first)")
        ->check(CLI::NonNegativeNumber);
    r.on(dfu, "firmware dfu", true, [o](CliSession& s) {
        // The four values fill DfuCommands' argument struct in order: file, wait, device, alt. An
        // unset --device arrives as empty text and an unset --alt as -1.
        return DfuCommands::firmwareDfu(s, {ArgText(o->file), o->wait, ArgText(o->device), o->alt});
    });

    auto* vfont = cli.add_subcommand("vfont", "vector fonts stored in the printer (the vector font button)");
    auto* list = vfont->add_subcommand("list", "the stored fonts, one per line: R|E, a tab, the name");
    r.on(list, "vfont list", true, [](CliSession& s) { return DownloadCommands::vfontList(s); });
    auto* space = vfont->add_subcommand("space", "used and free bytes of a storage (default E)");
    space->add_option("--storage", o->storage, "R or E");
    r.on(space, "vfont space", true,
         [o](CliSession& s) { return DownloadCommands::vfontSpace(s, storageArg(o->storage)); });
    auto* dl = vfont->add_subcommand("download", "send a .ttf or .prtf font to the second storage");
    dl->add_option("FILE", o->file, "the font file")->required();
    r.on(dl, "vfont download", true,
         [o](CliSession& s) { return DownloadCommands::vfontDownload(s, ArgText(o->file)); });
    // NAME is optional so that --all can be given without one. The NAME, --all and --yes
    // combination is handed to vfontDelete unchecked.
    auto* del = vfont->add_subcommand("delete", "delete one font, or every font with --all --yes");
    del->add_option("NAME", o->name, "the font's name");
    del->add_option("--storage", o->storage, "R or E (default E)");
    del->add_flag("--all", o->all, "every listed font");
    del->add_flag("--yes", o->yes, "confirm --all");
    r.on(del, "vfont delete", true, [o](CliSession& s) {
        return DownloadCommands::vfontDelete(s, ArgText(o->name), storageArg(o->storage), o->all, o->yes);
    });
    auto* test = vfont->add_subcommand("test", "print a test text in a stored font");
    test->add_option("NAME", o->name, "the font's name")->required();
    test->add_option("--text", o->text, "the text (at most 255 characters)")->required();
    test->add_option("--storage", o->storage, "R or E (default E)");
    // Width and height stay text, and the ranges in the help text are not checked here. An option
    // not given reaches vfontTest as empty text.
    test->add_option("--width", o->width, "TSPL: label width in mm, 10 to the paper width (default 30)");
    test->add_option("--height", o->height, "TSPL: label height in mm, 10 to 210 (default 30)");
    r.on(test, "vfont test", true, [o](CliSession& s) {
        DownloadCommands::TestArgs a;
        a.name = ArgText(o->name);
        a.text = ArgText(o->text);
        a.storage = storageArg(o->storage);
        a.width = ArgText(o->width);
        a.height = ArgText(o->height);
        return DownloadCommands::vfontTest(s, a);
    });
}
