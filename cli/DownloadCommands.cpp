/*
 * Runs downloads and vector-font operations on the current printer from the command line. The
 * downloads of fonts, firmware, Wi-Fi firmware and vector fonts go through a PacketJob driven by
 * runJob: the file is read, the job is started and stepped with progress on standard error, then
 * finished. While a job steps, StopOnSignal records it in g_running, so that SIGINT or SIGTERM
 * calls requestStop on every job running at the time, one per printer a fleet serves at once.
 * List, space, delete and test run their body inside held, with the shared connection kept open.
 * Each command first checks that the current model offers the matching button or panel.
 */
#include "DownloadCommands.h"

#include "CliSession.h"
#include "FleetRun.h"

#include "app/TOrvaVar.h"
#include "base/AppContext.h"
#include "catalogue/Catalogue.h"
#include "catalogue/FormNames.h"
#include "device/SharedConnection.h"
#include "diag/RegularFile.h"
#include "downloads/PacketFormats.h"
#include "downloads/PacketJob.h"
#include "downloads/VectorFonts.h"
#include "lang/AnsiCodec.h"
#include "lang/PrintableText.h"
#include "main/FunctionDispatch.h"
#include "tools/TestPrintBytes.h"
#include "wireless/AdvancedPanel.h"

#include <QFileInfo>
#include <QJsonArray>
#include <array>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <unistd.h>

namespace DownloadCommands {
namespace {
using VectorFonts::Storage;

// The jobs a signal stops, one for each printer a fleet serves at the same time; the handler only
// stores atomic flags.
std::array<std::atomic<PacketJob*>, Fleet::kMaxJobs> g_running{};
// Empty slots are skipped; each recorded job gets requestStop.
extern "C" void onStopSignal(int) {
    for (std::atomic<PacketJob*>& slot : g_running)
        if (PacketJob* job = slot.load()) job->requestStop();
}

// While one exists, SIGINT and SIGTERM stop its job; the handlers the program had are back once the last
// job of the run ends.
class StopOnSignal {
public:
    // The first free slot is taken under the mutex. If all kMaxJobs slots are in use, slot_ stays
    // null and this job is not reached by the handler.
    explicit StopOnSignal(PacketJob& job) {
        const std::lock_guard lock(mutex_);
        for (std::atomic<PacketJob*>& slot : g_running)
            if (!slot.load()) {
                slot_ = &slot;
                slot = &job;
                break;
            }
        // Only the first of the jobs running at once installs the handlers and saves the old ones;
        // the others only count.
        if (users_++ > 0) return;
        struct sigaction action = {};
        action.sa_handler = onStopSignal;
        sigaction(SIGINT, &action, &oldInt_);
        sigaction(SIGTERM, &action, &oldTerm_);
    }
    ~StopOnSignal() {
        const std::lock_guard lock(mutex_);
        if (slot_) slot_->store(nullptr);
        // The last job to end restores the handlers the program had before.
        if (--users_ > 0) return;
        sigaction(SIGINT, &oldInt_, nullptr);
        sigaction(SIGTERM, &oldTerm_, nullptr);
    }
    // Not copyable: a copy would release the same slot twice and leave users_ off by one.
    StopOnSignal(const StopOnSignal&) = delete;
    StopOnSignal& operator=(const StopOnSignal&) = delete;

private:
    std::atomic<PacketJob*>* slot_ = nullptr;
    // Static members, shared by every instance, so jobs on several printers share one pair of
    // saved handlers.
    static inline std::mutex mutex_;
    static inline int users_ = 0;
    static inline struct sigaction oldInt_ = {}, oldTerm_ = {};
};

CommandResult usage(const QString& text) {
    return CommandResult::failure(text, CommandResult::UsageError);
}
QString text(const char* key) {
    return LangText(QLatin1String(key));
}
// Looks up the button's index among the dispatch's button names and returns its visibility for the
// current model; an unknown name counts as not shown.
bool buttonShown(const char* button) {
    const auto& names = FunctionDispatch::buttonNames();
    const auto shown = FunctionDispatch::visibleButtons(app().g.current.model, *app().orva);
    for (std::size_t i = 0; i < names.size(); ++i)
        if (qstrcmp(names[i], button) == 0) return shown[i];
    return false;
}
// A usage error naming the current model and the missing feature.
CommandResult noButton(const char* what) {
    return usage(QStringLiteral("the model %1 has no %2").arg(app().g.current.model, QLatin1String(what)));
}

// Progress on standard error: in place on a terminal (the printer's pause counted down), else a line
// whenever the whole percent grows and one when the printer's pause begins. For a printer of a fleet,
// whose lines mix with the others', a line led by the printer's index and model every tenth and when the
// pause begins.
class Progress {
public:
    // A fleet member never draws in place, and prints every 10 percent with its index and its
    // escaped name as a prefix; a single printer prints every whole percent.
    Progress(const PacketJob& job, const std::optional<FleetMember>& member)
        : job_(job), tty_(!member && isatty(STDERR_FILENO)), step_(member ? 10 : 1) {
        if (member)
            prefix_ =
                PrintableText::escaped(QStringLiteral("%1 %2: ").arg(member->index).arg(member->record.name));
    }
    void show() {
        // The count is kept at least 1 so the division works before the packet count is known: 37
        // of 120 packets sent gives 30 percent.
        const int count = std::max(job_.packetCount(), 1);
        const int percent = job_.packetsSent() * 100 / count;
        QString line = PacketFormats::progressText(text("FormDownloadFont_lblProgressInfo"), job_.totalKib(),
                                                   job_.kibSent());
        const int pause = job_.pauseSeconds();
        if (pause > 0) line = PacketFormats::pauseText(text("FormDownloadFont_lblPrinterPause"), line, pause);
        line += QStringLiteral(" (%1%)").arg(percent);
        if (tty_) {
            // A shorter line blanks what the longer one before it left.
            const QByteArray shown = line.toLocal8Bit();
            std::fprintf(stderr, "\r%s%*s", shown.constData(), std::max(0, lastWidth_ - int(shown.size())),
                         "");
            lastWidth_ = int(shown.size());
        } else if (percent / step_ > lastPercent_ / step_ || lastPercent_ < 0 ||
                   (pause > 0 && lastPause_ == 0)) {
            // Without a terminal, a line is printed when the percent enters a new step, on the
            // first call, and when a pause begins. With step 10, going from 19 to 20 prints and
            // going to 21 does not.
            std::fprintf(stderr, "%s\n", (prefix_ + line).toLocal8Bit().constData());
            // The maximum keeps the last printed percent from ever going down.
            lastPercent_ = std::max(lastPercent_, percent);
        }
        // Recorded on every call, so only the move from no pause to a pause prints a line.
        lastPause_ = pause;
        std::fflush(stderr);
    }
    ~Progress() {
        if (tty_) std::fputc('\n', stderr);
    }

private:
    const PacketJob& job_;
    bool tty_;
    int step_;       // percent between two lines
    QString prefix_; // the fleet printer's
    int lastPercent_ = -1;
    int lastPause_ = 0;
    int lastWidth_ = 0;
};

// start, steps with progress and the signals bound to Stop, finish; the outcome as a result.
CommandResult runJob(PacketJob& job, const QString& file, const std::optional<FleetMember>& member) {
    CommandResult r;
    // The input-file check here makes a refused file a usage error, before the port is opened.
    QString refused;
    // The input is checked and read before the job is started, so a refused file stays a usage
    // error.
    const auto bytes = RegularFile::readAll(file, PacketJob::kMaxFileSize, &refused);
    if (!bytes) return usage(refused);
    // The job's notices become warnings even when starting fails, and are carried into the
    // failure.
    const Status started = job.startWith(*bytes, QFileInfo(file).fileName());
    for (const Status& notice : job.notices())
        r.warnings << notice.text();
    if (!started) {
        CommandResult f = CommandResult::failure(started);
        f.warnings = r.warnings;
        return f;
    }
    PacketJob::Step step = PacketJob::Step::More;
    {
        // The guard and the progress live only while the job steps. Their destructors restore the
        // signal handlers and end the progress line before finish runs.
        const StopOnSignal stoppable(job);
        Progress progress(job, member);
        // The job can also report progress while it works; the handler is cleared before progress
        // goes out of scope, so it is never called on a destroyed object.
        job.setProgressHandler([&progress] { progress.show(); });
        progress.show();
        while (step == PacketJob::Step::More) {
            step = job.step();
            progress.show();
        }
        job.setProgressHandler({});
    }
    // Any step other than Done ends in failure with the job's own status, keeping the warnings
    // gathered so far.
    if (step != PacketJob::Step::Done) {
        CommandResult f = CommandResult::failure(job.status());
        f.warnings = r.warnings;
        return f;
    }
    const Status finished = job.finish();
    // Only the notices added after start are appended, skipping the ones already copied.
    for (const Status& notice : job.notices().mid(r.warnings.size()))
        r.warnings << notice.text();
    if (!finished) return CommandResult::failure(finished);
    r.lines << text("_DownloadSuccess");
    r.fields.insert("bytes", job.fileSize());
    r.fields.insert("packets", job.packetCount());
    r.fields.insert("packetSize", job.packetSize());
    return r;
}

// 'R' maps to R storage. 'E', or 0 when no storage was given, maps to E. Anything else is refused
// by the callers as a usage error.
std::optional<Storage> storageOf(char storage) {
    if (storage == 'R') return Storage::R;
    if (storage == 'E' || storage == 0) return Storage::E;
    return std::nullopt;
}

// Runs body with the port held open, as the dialog's list, space, delete and test operations do.
CommandResult held(const std::function<CommandResult()>& body) {
    // If the port cannot be held open, the body is not run. Otherwise the hold ends after the body
    // whatever the body returns.
    SharedConnection& shared = sharedConnection();
    if (const Status opened = shared.LibTryHoldOpen(); !opened) return CommandResult::failure(opened);
    CommandResult r = body();
    shared.LibEndHold();
    return r;
}
} // namespace

CommandResult fontDownload(CliSession& s, const QString& file, bool printAfter) {
    if (!buttonShown("btnDownloadFont")) return noButton("font download");
    const QString form = FunctionDispatch::downloadFontFormClass(app().g.current.model);
    // The model's dialog class picks the job kind: T_frmDownloadFont means a DC2F font download,
    // any other class a PX45 one.
    const bool dc2f = form == QLatin1String("T_frmDownloadFont");
    // --print-after is refused for non-DC2F dialogs and for catalogue models marked
    // ShutDownAfterDownloadFont.
    if (printAfter &&
        (!dc2f || ModelInCatalogue(app().g.current.model, QStringLiteral("ShutDownAfterDownloadFont"))))
        return usage(QStringLiteral("--print-after: the model %1 offers no test print after the download")
                         .arg(app().g.current.model));
    PacketJob::Options o =
        PacketJob::Options::current(dc2f ? PacketJob::Kind::Dc2fFont : PacketJob::Kind::Px45Font);
    o.printAfter = printAfter;
    PacketJob job(o);
    CommandResult r = runJob(job, file, s.fleetMember());
    // The dialog's short name is added to the fields even when the download failed.
    r.fields.insert("dialog", FormNames::shortName(form));
    return r;
}

CommandResult firmwareDownload(CliSession& s, const QString& file) {
    // Offered only to models that have a DFU form class.
    if (FunctionDispatch::dfuFormClass(app().g.current.model).isEmpty())
        return noButton("firmware download (\"TM33_DFU\")");
    PacketJob job(PacketJob::Options::current(PacketJob::Kind::Firmware));
    return runJob(job, file, s.fleetMember());
}

CommandResult wifiFirmwareDownload(CliSession&, const QString& file) {
    const QString model = app().g.current.model;
    // Both the advanced-settings feature and the panel's Wi-Fi firmware button are required. The
    // job runs without a fleet member, so its progress is a single printer's.
    if (!app().orva->ftn.test(model, QStringLiteral("FTNNo_AdvancedSettings_0")) ||
        !AdvancedPanel::buttonsFor(model, app().orva->ftn).wifiFirmware)
        return noButton("Wi-Fi firmware update (advanced panel)");
    PacketJob::Options o = PacketJob::Options::current(PacketJob::Kind::Firmware);
    o.wifiModule = true;
    PacketJob job(o);
    return runJob(job, file, std::nullopt);
}

CommandResult vfontList(CliSession&) {
    if (!buttonShown("btnDownloadUserFont")) return noButton("vector fonts");
    return held([] {
        const std::optional<QList<VectorFonts::Font>> listed = VectorFonts::readList();
        if (!listed) return CommandResult::failure(text("_Err_ReadData"));
        CommandResult r;
        QJsonArray fonts;
        for (const VectorFonts::Font& f : *listed) {
            const QString storage = f.storage == Storage::R ? QStringLiteral("R") : QStringLiteral("E");
            // Each line is the storage letter, a tab and the escaped name; the JSON keeps the
            // unescaped name.
            r.lines << storage + '\t' + PrintableText::escaped(f.name);
            fonts.append(QJsonObject{{"storage", storage}, {"name", f.name}});
        }
        r.fields.insert("fonts", fonts);
        return r;
    });
}

CommandResult vfontSpace(CliSession&, char storage) {
    if (!buttonShown("btnDownloadUserFont")) return noButton("vector fonts");
    const auto s = storageOf(storage);
    if (!s) return usage("--storage: R or E");
    return held([s] {
        const VectorFonts::Space space = VectorFonts::readSpace(*s);
        if (!space.known) return CommandResult::failure(text("_Err_ReadData"));
        CommandResult r;
        r.lines << QStringLiteral("used: %1").arg(space.used) << QStringLiteral("free: %1").arg(space.free);
        r.fields.insert("used", space.used);
        r.fields.insert("free", space.free);
        return r;
    });
}

CommandResult vfontDownload(CliSession&, const QString& file) {
    if (!buttonShown("btnDownloadUserFont")) return noButton("vector fonts");
    // The file name is checked against the model's rules before any file is read or any port is
    // opened.
    if (const Status named = VectorFonts::checkFileName(QFileInfo(file).fileName(), app().g.current.model);
        !named)
        return usage(named.text());
    PacketJob job(PacketJob::Options::current(PacketJob::Kind::VectorFont)); // reads the space at its start
    return runJob(job, file, std::nullopt);
}

CommandResult vfontDelete(CliSession&, const QString& name, char storage, bool all, bool yes) {
    if (!buttonShown("btnDownloadUserFont")) return noButton("vector fonts");
    // --all needs --yes. Then exactly one of NAME and --all is accepted: giving both, or neither,
    // is a usage error.
    if (all && !yes) return usage("--all deletes every font: confirm with --yes");
    if (all == !name.isEmpty()) return usage("give a NAME or --all");
    const auto s = storageOf(storage);
    if (!s) return usage("--storage: R or E");
    if (!all)
        if (const QString problem = VectorFonts::nameProblem(name); !problem.isEmpty())
            return usage(QStringLiteral("NAME: %1").arg(problem));
    return held([&] {
        // Without --all the single named font is the only target.
        QList<VectorFonts::Font> targets{{*s, name}};
        if (all) {
            const std::optional<QList<VectorFonts::Font>> listed = VectorFonts::readList();
            if (!listed) return CommandResult::failure(text("_Err_ReadData"));
            targets = *listed;
            // Every listed name is checked before the first delete: a run never stops half-way.
            QStringList bad;
            for (const VectorFonts::Font& f : targets)
                if (const QString problem = VectorFonts::nameProblem(f.name); !problem.isEmpty())
                    bad << QStringLiteral("\"%1\" (%2)")
                               .arg(PrintableText::escaped(f.name.left(80)), problem);
            if (!bad.isEmpty())
                return CommandResult::failure(
                    QStringLiteral(
                        "the printer lists fonts whose names cannot be sent; nothing was deleted: %1")
                        .arg(bad.join(QStringLiteral(", "))));
        }
        // Deleting stops at the first write that fails, with the library's last error as the
        // detail.
        for (const VectorFonts::Font& f : targets)
            if (!VectorFonts::deleteFont(f))
                return CommandResult::failure(Status::failure(QStringLiteral("_Err_WriteData"))
                                                  .withDetail(sharedConnection().LibLastError()));
        // The printer's "OK" may not come: the list says whether the font is gone.
        const std::optional<QList<VectorFonts::Font>> left = VectorFonts::readList();
        if (!left) return CommandResult::failure(text("_Err_ReadData"));
        // Any target still in the fresh list makes the command fail, naming that font as stored.
        for (const VectorFonts::Font& f : targets)
            if (left->contains(f))
                return CommandResult::failure(
                    QStringLiteral("%1 is still stored").arg(VectorFonts::storedName(f.storage, f.name)));
        CommandResult r;
        // deleted is the number of fonts targeted, all of which were confirmed gone.
        r.fields.insert("deleted", int(targets.size()));
        return r;
    });
}

CommandResult vfontTest(CliSession&, const TestArgs& a) {
    const QString model = app().g.current.model;
    if (!buttonShown("btnDownloadUserFont")) return noButton("vector fonts");
    const int language = app().g.current.language;
    if (!VectorFonts::testPrintOffered(model, language))
        return usage(QStringLiteral("the model %1 offers no test print of its fonts").arg(model));
    // Language 1 is the only one treated as TSPL, and --width and --height are refused for the
    // others.
    const bool tspl = language == 1;
    if (!tspl && (!a.width.isEmpty() || !a.height.isEmpty()))
        return usage("--width and --height are for TSPL printers only");
    if (a.text.size() > 255) return usage("--text: at most 255 characters");
    const auto s = storageOf(a.storage);
    if (!s) return usage("--storage: R or E");
    if (const QString problem = VectorFonts::nameProblem(a.name); !problem.isEmpty())
        return usage(QStringLiteral("NAME: %1").arg(problem));
    // Width and height default to "30". The width is corrected against the model's paper width,
    // the height on its own.
    const int width = TestPrintBytes::correctedWidth(a.width.isEmpty() ? QStringLiteral("30") : a.width,
                                                     PaperWidthFor(model, app().g.debugMode));
    const int height = TestPrintBytes::correctedHeight(a.height.isEmpty() ? QStringLiteral("30") : a.height);
    const QString block = VectorFonts::testPrintText(model, language, {*s, a.name}, a.text, width, height);
    // Text that the current code page cannot carry is refused as a usage error before the port is
    // held open.
    const AnsiCodec::Encoded bytes = AnsiCodec::encodeChecked(block, AnsiCodec::codePage());
    if (!bytes.ok()) return usage(QStringLiteral("the code page cannot carry: %1").arg(bytes.unencodable));
    return held([&] {
        SharedConnection& shared = sharedConnection();
        // A nonzero return from the write counts as failure, with the library's last error as the
        // detail.
        if (shared.LibWrite(reinterpret_cast<const unsigned char*>(bytes.bytes.constData()),
                            int(bytes.bytes.size())) != 0)
            return CommandResult::failure(
                Status::failure(QStringLiteral("_Err_WriteData")).withDetail(shared.LibLastError()));
        return CommandResult{};
    });
}

} // namespace DownloadCommands
