/*
 * Runs the image download dialog's steps from the command line. checkAll passes each file through
 * checkImage against the current model's paper width, builds one JSON entry per file and collects
 * the warnings; download and check both begin with it. download then opens a Job on the shared
 * connection and waits the send interval. It sends one definition of all files, and paces
 * "done/count" lines on standard error through the shared Clock before the optional print check.
 * print opens a Job only to print one stored number, while check never opens a port and also
 * returns one text line per file.
 */
#include "ImageCommands.h"

#include "CliSession.h"

#include "base/AppContext.h"
#include "base/Clock.h"
#include "device/SharedConnection.h"
#include "downloads/ImageDownload.h"

#include <QJsonArray>
#include <cstdio>

using namespace ImageDownload;

namespace ImageCommands {
namespace {
void progress(const QString& line) {
    // The line is converted to the local 8-bit encoding and flushed at once, so each count appears
    // while the definition is still being paced.
    std::fputs((line + '\n').toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

// The Add checks in list order: the first file that cannot be stored is a usage error naming it.
std::optional<CommandResult> checkAll(const QStringList& files, QStringList* warnings, QJsonArray* images,
                                      QStringList* lines) {
    // The paper width is read once and applies to every file in the list.
    const int paperDots = paperDotsOfCurrentModel();
    for (int i = 0; i < files.size(); ++i) {
        const AddCheck c = checkImage(files[i], i, paperDots);
        // The first refused file ends the loop. Warnings already appended for earlier files stay
        // in *warnings, but the returned result is a fresh one that does not carry them.
        if (!c.ok()) {
            CommandResult r = CommandResult::failure(c.errorText(), CommandResult::UsageError);
            r.detail = c.reason;
            // The arguments had the right form, so the usage text would not help; only the refusal
            // and its reason are shown.
            r.showHelp = false;
            return r;
        }
        // A picture wider than the paper is still stored: it only adds a warning.
        if (c.widerThanPaper) warnings->append(c.warningText());
        QJsonObject image{{"file", files[i]},
                          {"width", c.info.width},
                          {"height", c.info.height},
                          {"pauseMs", c.info.pauseMs}};
        // Only check passes lines, so only its JSON entries carry the byte count and a readable
        // summary per file.
        if (lines) {
            // QJsonValue holds numbers as double, so the byte count is converted explicitly.
            image.insert("bytes", double(c.info.bytes));
            lines->append(QStringLiteral("%1: %2×%3 dots, %4 bytes, pause %5 ms")
                              .arg(files[i])
                              .arg(c.info.width)
                              .arg(c.info.height)
                              .arg(c.info.bytes)
                              .arg(c.info.pauseMs));
        }
        images->append(image);
    }
    return std::nullopt;
}

// timProgress as the dialog runs it: ticks every 500 ms from `start` (the moment the timer was started,
// before the definition); a tick that the definition outlasted comes at once, the missed ones are lost.
void pace(Clock& clock, std::uint32_t start, int count) {
    ProgressPacer pacer(count);
    // The first tick is due one period after start. Example: start 1000 and a 500 ms period give
    // the first tick at 1500.
    std::uint32_t next = start + kProgressTickMs;
    while (!pacer.finished()) {
        // The signed 32-bit difference keeps the right sign even when the tick counter wraps. A
        // negative or zero wait means the tick is already due, so it runs without sleeping.
        const std::int32_t wait = std::int32_t(next - clock.tickCount());
        if (wait > 0) clock.sleep(wait);
        // A count line is printed only when the pacer's tick reports true.
        if (pacer.tick()) progress(QStringLiteral("%1/%2").arg(pacer.done()).arg(count));
        next += kProgressTickMs;
        // Skips every tick time already past. Example: the definition ends at 2300 and the tick at
        // 1500 fires at once. next becomes 2000, which is still not ahead of 2300, so it moves to
        // 2500; the tick at 2000 is lost.
        while (std::int32_t(next - clock.tickCount()) <= 0)
            next += kProgressTickMs;
    }
}
} // namespace

CommandResult download(CliSession& session, const QStringList& files, int alignment, bool printCheck) {
    Q_UNUSED(session);
    CommandResult r;
    QJsonArray images;
    // No per-file lines for download: only the JSON entries and warnings are kept.
    if (auto refused = checkAll(files, &r.warnings, &images, nullptr)) return *refused;
    Clock& clock = *app().clock;
    Job job(sharedConnection(), sharedConnection().Port, app().g.current.sdkModel);
    if (const Status opened = job.open(); !opened) return CommandResult::failure(opened);
    // start is taken after this wait, so pacing counts from the moment the definition begins.
    clock.sleep(kSendIntervalMs);
    // start is taken before define, so the time the definition takes uses up ticks, as the comment
    // on pace describes.
    const std::uint32_t start = clock.tickCount();
    if (const Status defined = job.define(files); !defined) return CommandResult::failure(defined);
    pace(clock, start, int(files.size()));
    // The image list is added only once the definition has been sent and paced.
    r.fields.insert("images", images);
    if (printCheck) {
        // The print check's waits go through the same Clock as the pacing.
        const Status checked = job.printCheck(alignment, [&clock](int ms) { clock.sleep(ms); });
        if (!checked) {
            // The images are stored; the check is what failed.
            CommandResult failed = CommandResult::failure(checked);
            // The failure still carries the stored images, the warnings and the download success
            // line, because only the check failed.
            failed.fields = r.fields;
            failed.warnings = r.warnings;
            failed.lines << LangText("_DownloadSuccess");
            return failed;
        }
    }
    // Closed explicitly only on this path; the early returns leave the Job to its own destruction.
    job.close();
    r.lines << LangText("_DownloadSuccess");
    return r;
}

CommandResult print(CliSession& session, int number, int alignment) {
    Q_UNUSED(session);
    // The number is checked against kMaxImages before any port is opened.
    if (number < 1 || number > kMaxImages)
        return CommandResult::failure(QStringLiteral("N: 1 to %1").arg(kMaxImages),
                                      CommandResult::UsageError);
    Job job(sharedConnection(), sharedConnection().Port, app().g.current.sdkModel);
    if (const Status opened = job.open(); !opened) return CommandResult::failure(opened);
    if (const Status printed = job.printOne(number, alignment); !printed)
        return CommandResult::failure(printed);
    return {};
}

CommandResult check(CliSession& session, const QStringList& files) {
    Q_UNUSED(session);
    CommandResult r;
    QJsonArray images;
    // Passing r.lines makes checkAll add a summary line and the byte count for each file.
    if (auto refused = checkAll(files, &r.warnings, &images, &r.lines)) return *refused;
    r.fields.insert("images", images);
    return r;
}

} // namespace ImageCommands
