/*
 * Runs a printer firmware update over USB DFU from the command line. firmwareDfu checks the
 * options and reads and checks the image before anything is sent, then looks for a device already
 * in DFU mode. If none is found, it writes the dispatch's DFU bytes to the current port and waits
 * with a countdown. It then requires exactly one device, picks an alternate setting, checks the
 * image again against that device and downloads it with progress. While StopOnSignals is alive,
 * SIGINT and SIGTERM only set g_stop, which the wait and download callbacks poll; StderrLine draws
 * the countdown and the progress on standard error.
 */
#include "DfuCommands.h"

#include "CliSession.h"

#include "app/PrinterActions.h"
#include "base/AppContext.h"
#include "base/Clock.h"
#include "device/SharedConnection.h"
#include "diag/RegularFile.h"
#include "downloads/DfuUpdate.h"
#include "main/FunctionDispatch.h"

#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace DfuCommands {
namespace {
// Set by the signal handler and read by the wait and download callbacks. It is atomic so the
// handler's store is seen there, and StopOnSignals clears it so that a signal from an earlier run
// cannot stop this one.
std::atomic<bool> g_stop{false};
// Only the flag is stored here; the loops that poll it decide when to stop.
extern "C" void onDfuStopSignal(int) {
    g_stop = true;
}

CommandResult usage(const QString& text) {
    return CommandResult::failure(text, CommandResult::UsageError);
}

// One line on standard error: in place on a terminal, else only when its text changes.
class StderrLine {
public:
    // Whether standard error is a terminal is decided once, so one run never mixes in-place and
    // line-by-line output.
    StderrLine() : tty_(isatty(STDERR_FILENO)) {}
    ~StderrLine() {
        // The newline is written only if something was drawn in place, so the shell prompt starts
        // on a fresh line.
        if (tty_ && width_ > 0) std::fputc('\n', stderr);
    }
    // `step` tells lines apart when there is no terminal (a whole percent, a second): one line per step.
    void show(const QString& line, int step) {
        // On a terminal only a changed text is redrawn. Otherwise the step decides: during the
        // countdown each new second prints one line, and during the download the same whole
        // percent seen twice prints once.
        if (tty_ ? line == last_ : step == lastStep_) return;
        last_ = line;
        lastStep_ = step;
        const QByteArray shown = line.toLocal8Bit();
        if (tty_) {
            // The padding covers what a longer previous line left behind: a 20-character line
            // followed by a 17-character one adds 3 spaces.
            std::fprintf(stderr, "\r%s%*s", shown.constData(), std::max(0, width_ - int(shown.size())), "");
            width_ = int(shown.size());
        } else {
            std::fprintf(stderr, "%s\n", shown.constData());
        }
        std::fflush(stderr);
    }

private:
    bool tty_;
    int width_ = 0;
    QString last_;
    // Starts at -1 so the first step, such as 0 percent, is always printed.
    int lastStep_ = -1;
};

// Gives the found devices as a comma-separated list, each id followed by its serial in parentheses
// when it has one, for the several-devices message.
QString devicesText(const std::vector<DfuDeviceInfo>& devices) {
    QStringList ids;
    for (const DfuDeviceInfo& d : devices)
        ids << d.id() + (d.serial.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(d.serial));
    return ids.join(QStringLiteral(", "));
}

// Signals stop the run while it is in force.
class StopOnSignals {
public:
    // The old handlers are saved so the destructor can put them back once the run is over.
    StopOnSignals() {
        g_stop = false;
        struct sigaction action = {};
        action.sa_handler = onDfuStopSignal;
        sigaction(SIGINT, &action, &oldInt_);
        sigaction(SIGTERM, &action, &oldTerm_);
    }
    ~StopOnSignals() {
        sigaction(SIGINT, &oldInt_, nullptr);
        sigaction(SIGTERM, &oldTerm_, nullptr);
    }

private:
    struct sigaction oldInt_ = {}, oldTerm_ = {};
};
} // namespace

CommandResult firmwareDfu(CliSession& session, const Args& args) {
    std::optional<std::pair<std::uint16_t, std::uint16_t>> id;
    if (!args.device.isEmpty()) {
        // The --device text must parse as VID:PID, or the command ends as a usage error before the
        // file is read.
        id = parseUsbId(args.device);
        if (!id) return usage(QStringLiteral("--device: VID:PID in hexadecimal, e.g. 1d6b:0104"));
    }
    if (args.waitSeconds < 0) return usage(QStringLiteral("--wait: seconds, 0 or more"));
    // The file is read and its suffix checked before the printer leaves its normal mode.
    QString refused;
    // The file is read with a size cap; on refusal, refused holds the reason, which becomes the
    // usage message.
    const auto bytes = RegularFile::readAll(args.file, DfuUpdate::kMaxImageBytes, &refused);
    if (!bytes) return usage(refused);
    const QString name = QFileInfo(args.file).fileName();
    DfuDeviceInfo wanted;
    if (id) {
        wanted.vendor = id->first;
        wanted.product = id->second;
    }
    DfuImage image;
    // Without --device there is no device yet, so the image is checked only on its own; with
    // --device it is checked against the requested ids.
    if (const Status checked = DfuUpdate::checkImage(*bytes, name, id ? &wanted : nullptr, &image); !checked)
        return CommandResult::failure(checked);

    // From here on, SIGINT and SIGTERM set g_stop instead of ending the program, up to the return.
    StopOnSignals stopping;
    CommandResult r;
    // Devices already in DFU mode, filtered by the requested id when one was given.
    std::vector<DfuDeviceInfo> found = DfuUpdate::inDfuMode(listDfuDevices(nullptr), id);
    if (found.empty()) {
        // The printer is asked to switch mode only when no DFU device is attached yet; a failed
        // write ends the command before any waiting.
        const ActionResult sent =
            WriteToCurrentPort(FunctionDispatch::dfuBytes(), session.link(), sharedConnection());
        if (!sent.ok()) return CommandResult::failure(sent.status);
        StderrLine line;
        DfuUpdate::WaitOptions w;
        w.seconds = args.waitSeconds;
        w.id = id;
        // The step is the number of seconds left, so a non-terminal run prints one line per second
        // of the countdown.
        w.tick = [&line](int left) {
            line.show(
                LangText(QStringLiteral("Dfu_Waiting")).replace(QLatin1String("{0}"), QString::number(left)),
                left);
        };
        w.stopRequested = [] { return g_stop.load(); };
        w.sleep = [](int ms) { app().clock->sleep(ms); };
        found = DfuUpdate::waitForDevices(w);
    }
    // The stop is checked before the device count, so a signal during the wait is reported as a
    // stop, not as a missing device.
    if (g_stop) return CommandResult::failure(LangText(QStringLiteral("Dfu_Stopped")));
    if (found.empty()) return CommandResult::failure(LangText(QStringLiteral("Dfu_NoDevice")));
    // With several devices the message lists their ids so one can be chosen with --device; no help
    // text is shown.
    if (found.size() > 1) {
        CommandResult several = usage(LangText(QStringLiteral("Dfu_SeveralDevices")) + QStringLiteral(": ") +
                                      devicesText(found) + QStringLiteral(" (--device VID:PID)"));
        several.showHelp = false;
        return several;
    }
    const DfuDeviceInfo& device = found.front();
    // A negative --alt takes the device's first alternate setting, or 0 if it lists none. Any
    // other value must be one of those listed: --alt 2 with settings 0 and 1 is refused with "0,
    // 1".
    int alt = args.alt;
    if (alt < 0)
        alt = device.altSettings.empty() ? 0 : device.altSettings.front();
    else if (std::find(device.altSettings.begin(), device.altSettings.end(), alt) == device.altSettings.end())
        return usage(
            QStringLiteral("--alt: the device %1 has the alternate settings %2").arg(device.id(), [&] {
                QStringList a;
                for (int s : device.altSettings)
                    a << QString::number(s);
                return a.join(QStringLiteral(", "));
            }()));

    // The same bytes checked again, now against the device that came.
    if (const Status checked = DfuUpdate::checkImage(*bytes, name, &device, &image); !checked)
        return CommandResult::failure(checked);

    // An empty reason means the device opened; otherwise the reason becomes the detail of
    // Dfu_TransferFailed.
    DfuUsbDevice usb;
    if (const QString reason = usb.open(device, alt); !reason.isEmpty())
        return CommandResult::failure(
            Status::failure(QStringLiteral("Dfu_TransferFailed")).withDetail(reason));
    Status outcome;
    {
        // The inner scope ends the progress line before the device is closed and the result is
        // built.
        StderrLine line;
        const QString progress = LangText(QStringLiteral("Dfu_Progress"));
        outcome = DfuUpdate::download(
            usb, image, device.transferSize,
            [&](int sent, int total) {
                // The product is taken in 64 bits so sent times 100 cannot overflow: 512000 of
                // 1024000 gives 50. A zero total shows 100.
                const int percent = total > 0 ? int(qint64(sent) * 100 / total) : 100;
                // Sizes are rounded up to whole KiB, so 1500 bytes shows as 2.
                line.show(QString(progress)
                                  .replace(QLatin1String("{0}"), QString::number((sent + 1023) / 1024))
                                  .replace(QLatin1String("{1}"), QString::number((total + 1023) / 1024)) +
                              QStringLiteral(" (%1%)").arg(percent),
                          percent);
            },
            [] { return g_stop.load(); }, [](int ms) { app().clock->sleep(ms); });
    }
    // The device is closed on both the success and the failure path, before the outcome is
    // examined.
    usb.close();
    if (!outcome) {
        // A failed download still reports which device it was.
        CommandResult f = CommandResult::failure(outcome);
        f.fields.insert(QStringLiteral("device"), device.id());
        return f;
    }
    r.lines << outcome.text();
    r.fields.insert(QStringLiteral("device"), device.id());
    // bytes is the size of the image's payload.
    r.fields.insert(QStringLiteral("bytes"), int(image.payload.size()));
    r.fields.insert(QStringLiteral("alt"), alt);
    return r;
}

} // namespace DfuCommands
