/*
 * Runs the console's repeated send, its single read and the text test print from the command line.
 * Each builds a ConsoleEngine or TestPrintJob on the shared connection and turns the outcome into
 * a CommandResult. Bad arguments come back as usage failures before any port is opened. Printer
 * errors come back as plain failures, mostly as a language text followed by a result code. Replies
 * are shown as trimmed hex lines, both in the result's lines and in its JSON fields.
 */
#include "ConsoleCommands.h"

#include "CliSession.h"

#include "app/PrinterActions.h"
#include "base/AppContext.h"
#include "base/Clock.h"
#include "catalogue/Catalogue.h"
#include "catalogue/FormNames.h"
#include "device/SharedConnection.h"
#include "device/TDevNewPrt.h"
#include "diag/ConsoleHex.h"
#include "diag/RegularFile.h"
#include "tools/ConsoleEngine.h"
#include "tools/TestPrintJob.h"

#include <QFile>
#include <QJsonArray>
#include <cstdio>

namespace ConsoleCommands {
namespace {
// The largest text file printText will read: 1 << 20 = 1048576 bytes.
constexpr qint64 kMaxTextFile = 1 << 20;
// Top of the --height range for TSPL text prints; the top of the width range comes from the paper
// width instead.
constexpr int kTsplHeightMax = 210;

CommandResult usage(const QString& text) {
    return CommandResult::failure(text, CommandResult::UsageError);
}
QString text(const char* key) {
    return LangText(QLatin1String(key));
}
QString hex(const QByteArray& bytes) {
    return consoleHex(bytes).trimmed();
}

// Progress goes to standard error so that standard output carries only the hex replies; it is
// flushed at once so each line shows while the loop sleeps.
void progress(const QString& line) {
    std::fputs((line + '\n').toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

// A size argument: empty gives the default; otherwise a whole number in [min, max].
bool sizeArg(const QString& value, int min, int max, int* out) {
    // Leaves *out untouched, so the caller's preset default stands, e.g. a width of 30 when
    // --width is not given.
    if (value.isEmpty()) return true;
    bool ok = false;
    const int v = value.toInt(&ok);
    // With min 10 and max 48: "5" fails the range, "abc" fails toInt and "40" is stored.
    if (!ok || v < min || v > max) return false;
    *out = v;
    return true;
}
} // namespace

CommandResult sendRepeat(CliSession& session, const QByteArray& bytes, int readCount, int count,
                         int intervalMs) {
    Q_UNUSED(session);
    // start creates the printer object and open opens the port; a non-zero start code is reported
    // as text, colon, code.
    ConsoleEngine engine(sharedConnection(), *app().clock, sharedConnection().Port);
    if (const int rc = engine.start(); rc != 0)
        return CommandResult::failure(text("_Err_CreatePrinter") + ":" + QString::number(rc));
    const int rc = engine.open();
    // Success is judged by isOpen, not by rc; rc is only turned into a message when the open
    // failed.
    if (!engine.isOpen()) return CommandResult::failure(OpenFailureText(rc));
    engine.startCycle(bytes, intervalMs, readCount);
    CommandResult r;
    QJsonArray replies;
    // Every send after the first waits nextDelay, so the first write goes out at once. A failed
    // write breaks out of the loop, but finish still runs below.
    for (int k = 1; k <= count; ++k) {
        if (k > 1) app().clock->sleep(engine.nextDelay());
        const ConsoleEngine::Exchange ex = engine.tick();
        if (!ex.written) {
            r = CommandResult::failure(text("_Err_WriteData") + ":" + QString::number(ex.writeResult));
            break;
        }
        progress(QStringLiteral("sent %1/%2").arg(k).arg(count));
        // Empty replies are dropped, so replies can hold fewer entries than count.
        if (ex.read && !ex.reply.isEmpty()) {
            const QString line = hex(ex.reply);
            replies.append(line);
            // In JSON mode the replies go only into the fields; otherwise each one is printed as
            // it arrives rather than at the end.
            if (!session.options().json) {
                std::fputs((line + QLatin1Char('\n')).toLocal8Bit().constData(), stdout);
                std::fflush(stdout);
            }
        }
    }
    // sent is the engine's own counter, which can be below count after a failed write.
    engine.finish();
    r.fields.insert("sent", engine.counter());
    r.fields.insert("count", count);
    if (readCount > 0) r.fields.insert("replies", replies);
    return r;
}

CommandResult read(CliSession& session, int count) {
    Q_UNUSED(session);
    // The range is checked here as well, so a caller that skips the option check gets a usage
    // error instead of an oversize read.
    if (count < 1 || count > ConsoleEngine::kMaxReadLength) return usage("N: 1 to 256");
    ConsoleEngine engine(sharedConnection(), *app().clock, sharedConnection().Port);
    if (const int rc = engine.start(); rc != 0)
        return CommandResult::failure(text("_Err_CreatePrinter") + ":" + QString::number(rc));
    const ConsoleEngine::Exchange ex = engine.read(count);
    if (!ex.opened) return CommandResult::failure(OpenFailureText(ex.openResult));
    // The port opened but nothing arrived: this is a failure, not an empty success.
    if (ex.reply.isEmpty()) return CommandResult::failure(text("_Err_ReadData"));
    CommandResult r;
    r.lines << hex(ex.reply);
    r.fields.insert("reply", hex(ex.reply));
    return r;
}

CommandResult printText(CliSession& session, const PrintTextArgs& args) {
    QString body = args.text;
    if (!args.file.isNull()) {
        QString error;
        RegularFile::Refusal why = RegularFile::Refusal::None;
        const auto content = RegularFile::readAll(args.file, kMaxTextFile, &error, &why);
        // An empty file is an empty text, refused as the dialog refuses one below.
        if (!content && why != RegularFile::Refusal::Empty) return usage(error);
        // With an Empty refusal there is no content, so body becomes empty and the trimmed check
        // below rejects it with the import message.
        body = content ? QString::fromUtf8(*content) : QString();
    }
    // Text made only of whitespace is refused like an empty one.
    if (body.trimmed().isEmpty()) return usage(text("_Err_ImportNull"));
    const TestPrintJob::Target target = TestPrintJob::Target::current();
    // Code page 0 skips both checks. A non-zero one must be allowed for the model and must appear
    // in codePageChoices, whose numbers are listed in the error.
    if (args.codePage != 0) {
        if (TestPrintJob::codePageChoiceDisabled(target.model))
            return usage(QStringLiteral("--codepage: the model %1 prints in its own code page only")
                             .arg(target.model));
        bool listed = false;
        QStringList known;
        for (const auto& c : TestPrintJob::codePageChoices()) {
            listed = listed || c.codePage == args.codePage;
            known << QString::number(c.codePage);
        }
        if (!listed) return usage(QStringLiteral("--codepage: one of %1").arg(known.join(", ")));
    }
    // Language 1 selects the TSPL path; width and height apply only there, so giving them for
    // another language is a usage error.
    const bool tspl = target.language == 1;
    if (!tspl && (!args.width.isEmpty() || !args.height.isEmpty()))
        return usage("--width and --height are for TSPL printers only");
    const int paperWidth = PaperWidthFor(target.model, app().g.debugMode);
    // Both default to 30 when the option is empty; --width is bounded by the model's paper width,
    // e.g. 10 to 48 when PaperWidthFor gives 48.
    int width = 30, height = 30;
    if (!sizeArg(args.width, 10, paperWidth, &width))
        return usage(QStringLiteral("--width: 10 to %1 (the paper width)").arg(paperWidth));
    if (!sizeArg(args.height, 10, kTsplHeightMax, &height)) return usage("--height: 10 to 210");

    // Reads the printer's basic info first; any failure this leaves in the session is cleared on
    // the next line.
    ReadPrtBasicInfo(session.link());
    session.takeReportedFailure(); // the print reports its own failure
    const TestPrintJob::Outcome out =
        tspl ? TestPrintJob::printTspl(sharedConnection(), target, body, QString::number(width),
                                       QString::number(height), paperWidth, args.codePage)
             : TestPrintJob::printOther(sharedConnection(), *app().clock, target, body, args.codePage, false);
    // A refused text is the user's input at fault, so it maps to a usage error; any other failure
    // is a printer failure.
    CommandResult r =
        out.ok ? CommandResult()
               : CommandResult::failure(out.error, out.textRefused ? CommandResult::UsageError
                                                                   : CommandResult::PrinterFailure);
    // Help is suppressed for the print's own outcome, including a refused text.
    r.showHelp = false;
    if (!out.info.isEmpty()) r.warnings << out.info;
    // The fields name the dialog whose logic was used, plus the variant and the line count that
    // the print job reports.
    r.fields.insert("dialog", FormNames::shortName(tspl ? "T_frmPrintTextMobile" : "T_frmPrintText"));
    r.fields.insert("variant", out.variant);
    r.fields.insert("lines", out.lines);
    return r;
}

} // namespace ConsoleCommands
