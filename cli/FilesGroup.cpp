// files list, space, run, delete, delete-all, download: the files a TSPL label printer stores, over the
// stored-files store the template manager uses.
#include "CommandGroups.h"

#include "base/AppContext.h"
#include "diag/RegularFile.h"
#include "lang/AnsiCodec.h"
#include "tools/StoredFilesStore.h"

#include <CLI/CLI.hpp>
#include <QFileInfo>
#include <QJsonArray>
#include <chrono>
#include <cstdio>
#include <memory>

namespace {
// One instance is shared by every files subcommand. memory defaults to "flash", so after parsing
// it cannot tell a typed --memory flash from no option at all; delete-all asks the option's count
// instead.
struct Options {
    std::string memory = "flash";
    bool both = false;
    bool yes = false;
    std::string name;
    std::vector<std::string> files;
};

// Anything other than "dram" means flash. The IsMember check on --memory already limits typed
// values to these two.
FileMemory memoryOf(const Options& o) {
    return o.memory == "dram" ? FileMemory::Dram : FileMemory::Flash;
}
// A usage error that prints only its text, without the help dump.
CommandResult usage(const QString& text) {
    CommandResult r = CommandResult::failure(text, CommandResult::UsageError);
    r.showHelp = false;
    return r;
}
// The store keeps the port open for the command; closed at the end.
struct OpenStore {
    StoredFilesStore store;
    ~OpenStore() { store.close(); }
};
// A failed Status becomes the failure result. Success becomes one line of output, such as "RUN
// NAME".
CommandResult outcome(const Status& s, const QString& line) {
    if (!s) return CommandResult::failure(s);
    CommandResult r;
    r.lines << line;
    return r;
}

// Each name arrives as bytes in the printer's ANSI code page. It is decoded with the current code
// page and emitted twice: as a text line and in the JSON "names" array.
CommandResult list(const Options& o) {
    OpenStore s;
    const auto listing = s.store.refresh(memoryOf(o));
    if (!listing.status) return CommandResult::failure(listing.status);
    CommandResult r;
    QJsonArray names;
    for (const QByteArray& name : listing.names) {
        const QString text = AnsiCodec::decode(name, AnsiCodec::codePage());
        r.lines << text;
        names << text;
    }
    r.fields = {{"names", names}};
    return r;
}

CommandResult space(const Options& o) {
    OpenStore s;
    const auto listing = s.store.refresh(memoryOf(o));
    if (!listing.status) return CommandResult::failure(listing.status);
    // A listing can succeed without space figures. That case is reported as a read-data error
    // instead of printing an empty space line.
    if (!listing.space) return CommandResult::failure(LangText(QStringLiteral("_Err_ReadData")));
    CommandResult r;
    r.lines << StoredFiles::spaceText(LangText(QStringLiteral("FormTempletManage_lblSpaceInfo")),
                                      *listing.space);
    r.fields = {{"freeKB", listing.space->freeKB()}, {"totalKB", listing.space->totalKB()}};
    return r;
}

// A typed name is checked like a listed one, in the bytes it is sent as.
std::optional<QByteArray> nameOf(const Options& o) {
    const QByteArray name = AnsiCodec::encode(ArgText(o.name), AnsiCodec::codePage());
    if (!StoredFiles::nameUsable(name)) return std::nullopt;
    return name;
}
CommandResult refusedName() {
    return usage(LangText(QStringLiteral("FormTempletManage_NameRefused")));
}

// The name is checked before OpenStore is built, so a refused name is a usage error and the port
// is never opened. Run takes no memory choice.
CommandResult run(const Options& o) {
    const auto name = nameOf(o);
    if (!name) return refusedName();
    OpenStore s;
    return outcome(s.store.run(*name), QStringLiteral("RUN ") + ArgText(o.name));
}

CommandResult remove(const Options& o) {
    const auto name = nameOf(o);
    if (!name) return refusedName();
    OpenStore s;
    return outcome(s.store.remove(memoryOf(o), *name), QStringLiteral("KILL ") + ArgText(o.name));
}

CommandResult removeAll(const Options& o) {
    // Without --yes nothing is opened or deleted.
    if (!o.yes) return usage(QStringLiteral("delete-all deletes every file: confirm with --yes"));
    OpenStore s;
    // --both calls removeBoth and ignores memory. Otherwise the echoed line names the typed
    // memory, for example "KILL dram".
    return o.both ? outcome(s.store.removeBoth(), QStringLiteral("KILL both memories"))
                  : outcome(s.store.removeAll(memoryOf(o)),
                            QStringLiteral("KILL ") + QString::fromStdString(o.memory));
}

// Every path is opened and checked, with its size limited to kMaxDownloadBytes, before OpenStore
// exists. One bad file in a list of five therefore sends none of them.
CommandResult download(const Options& o) {
    QStringList paths;
    for (const std::string& f : o.files)
        paths << ArgText(f);
    // Every file through the input-file check before anything is sent: a refused one is a usage error.
    for (const QString& path : paths) {
        RegularFile file;
        QString refused;
        if (!file.open(path, StoredFiles::kMaxDownloadBytes, &refused)) return usage(refused);
    }
    OpenStore s;
    // At most ten progress lines a second (and each file's last): a line per 1 KiB piece would cost more
    // than the piece.
    auto last = std::chrono::steady_clock::time_point{};
    const Status st =
        s.store.download(paths, memoryOf(o), [&last](const QString& path, qint64 sent, qint64 size) {
            const auto now = std::chrono::steady_clock::now();
            // A piece report is skipped when it comes within 100 ms of the last printed line,
            // unless the file is complete. Example: a 10 KiB file sent in ten 1 KiB pieces within
            // 50 ms prints "0 or 1/10 KiB" for the first piece and "10/10 KiB" for the last, and
            // nothing in between.
            if (sent < size && now - last < std::chrono::milliseconds(100)) return;
            last = now;
            // Sizes are whole KiB by integer division, so 1536 bytes shows as 1.
            std::fprintf(stderr, "%s %lld/%lld KiB\n", QFileInfo(path).fileName().toLocal8Bit().constData(),
                         sent / 1024, size / 1024);
        });
    return outcome(st, LangText(QStringLiteral("_DownloadSuccess")));
}
} // namespace

// require_subcommand(1) makes a bare "files" a parse error instead of a command that does nothing.
void AddFilesCommands(CLI::App& cli, CommandRegistry& r) {
    auto o = std::make_shared<Options>();
    auto* files = cli.add_subcommand("files", "the files stored in a TSPL label printer");
    files->require_subcommand(1);
    // The helper returns the --memory option so that delete-all can tie it to --both.
    const auto memory = [o](CLI::App* sub) {
        return sub->add_option("--memory", o->memory, "flash (default) or dram")
            ->check(CLI::IsMember({"flash", "dram"}));
    };
    auto* listCmd = files->add_subcommand("list", "print the stored files' names, one a line");
    memory(listCmd);
    r.on(listCmd, "files list", true, [o](CliSession&) { return list(*o); });
    auto* spaceCmd = files->add_subcommand("space", "print the memory's free and total space");
    memory(spaceCmd);
    r.on(spaceCmd, "files space", true, [o](CliSession&) { return space(*o); });
    auto* runCmd = files->add_subcommand("run", "run (print) the stored program NAME");
    runCmd->add_option("NAME", o->name, "as listed")->required();
    r.on(runCmd, "files run", true, [o](CliSession&) { return run(*o); });
    auto* deleteCmd = files->add_subcommand("delete", "delete the stored file NAME");
    deleteCmd->add_option("NAME", o->name, "as listed")->required();
    memory(deleteCmd);
    r.on(deleteCmd, "files delete", true, [o](CliSession&) { return remove(*o); });
    auto* deleteAll = files->add_subcommand("delete-all", "delete every file of a memory, or of both");
    auto* memOpt = memory(deleteAll);
    auto* bothOpt = deleteAll->add_flag("--both", o->both, "both memories");
    // Giving --memory together with --both is rejected by the parser.
    memOpt->excludes(bothOpt);
    deleteAll->add_flag("--yes", o->yes, "confirm");
    r.on(deleteAll, "files delete-all", true, [o, memOpt](CliSession&) {
        // count() tells an explicit --memory apart from the "flash" default. With neither --memory
        // nor --both the command refuses, so delete-all never deletes flash by default.
        if (!memOpt->count() && !o->both)
            return usage(QStringLiteral("delete-all needs --memory flash|dram or --both"));
        return removeAll(*o);
    });
    auto* downloadCmd =
        files->add_subcommand("download", "send TSPL download files (each begins with its quoted name)");
    // The files are collected into a vector and passed to the store in the order they were typed.
    downloadCmd->add_option("FILE", o->files, "files, sent in order")->required();
    memory(downloadCmd);
    r.on(downloadCmd, "files download", true, [o](CliSession&) { return download(*o); });
}
