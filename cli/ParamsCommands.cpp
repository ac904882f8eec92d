/*
 * Implements prtutil params over the selected printer's parameter form. Each command starts from
 * formOfPrinter, which chooses the form's table from the model and refuses forms it cannot run.
 * readPrinter then reads values, through ParamRunner for key forms or BlockRunner for block forms,
 * which also return the raw block as the base of a write. Values are shown as the form shows them
 * and masked for secret rows unless asked. Writes go through writeValues, which checks access and
 * dependencies and writes in the form's write order. Profiles are small INI texts with a [Profile]
 * header and [Parameters] pairs.
 */
#include "ParamsCommands.h"

#include "CliSession.h"
#include "SecretInput.h"
#include "WifiCommands.h"

#include "app/TOrvaVar.h"
#include "base/AppContext.h"
#include "catalogue/Catalogue.h"
#include "catalogue/FormChoice.h"
#include "catalogue/FormNames.h"
#include "device/TDevNewPrt.h"
#include "diag/AtomicFile.h"
#include "diag/Echoed.h"
#include "diag/RegularFile.h"
#include "lang/IniFile.h"
#include "main/FunctionDispatch.h"
#include "params/BlockFormTables.h"
#include "params/BlockRunner.h"
#include "params/FormContextNow.h"
#include "params/KeyFormTables.h"
#include "params/ParamRunner.h"

#include <QFile>
#include <QJsonObject>
#include <cstdio>
#include <unistd.h>

namespace ParamsCommands {
namespace {
// Stands in for a secret row's value in output unless secrets are to be shown.
const QString kMasked = QStringLiteral("********");
// Exit code of diff when at least one value differs.
constexpr int kDiffers = 3;

// Usage errors come without help text by default; set asks for help only on an argument that is
// not NAME=VALUE.
CommandResult usage(const QString& text, bool showHelp = false) {
    CommandResult r = CommandResult::failure(text, CommandResult::UsageError);
    r.showHelp = showHelp;
    return r;
}

// The selected printer's form: its table, or why prtutil params cannot run it.
struct Form {
    // Null when the form has no parameter table; refused is then set, and callers must return it
    // before using table.
    const ParamTable* table = nullptr;
    FormContext ctx;
    std::optional<CommandResult> refused;
};
Form formOfPrinter() {
    Form f;
    // The model comes from the current form context, and the catalogue chooses the form type for
    // it.
    f.ctx = formContextNow();
    const int type = ChooseParameterForm(f.ctx.model, app().orva->catalogue).type;
    const QString formClass = FunctionDispatch::parameterFormClass(type);
    f.table = paramFormTable(formClass);
    if (!f.table)
        f.refused = usage(QStringLiteral("the parameter form of %1 (%2) has no parameter table")
                              .arg(f.ctx.model, FormNames::shortName(formClass)));
    else if (!f.table->exactModel.isEmpty() && !KeyForms::kvPx45Accepts(f.ctx.model))
        f.refused = CommandResult::failure(
            LangText("Lang_All_00210257_11").replace(QLatin1String("{0}"), f.table->exactModel));
    return f;
}
QString nameOf(const Form& f) {
    return FormNames::shortName(f.table->formClass);
}
// Asks the printer what decides the form's lists, as the form does before its read (GB54's fonts).
void askForLists(Form& f) {
    // Key forms have nothing to ask. For block forms the runner's context replaces f.ctx, so later
    // parsing and printing offer the printer's lists.
    if (!f.table->block) return;
    BlockRunner runner(*f.table, f.ctx);
    runner.askForLists();
    f.ctx = runner.context();
}

QString printable(const ParamRow& row, const QString& value, bool showSecrets) {
    // An empty secret stays empty, so an unset secret shows as unset instead of as the mask.
    return row.secret && !showSecrets && !value.isEmpty() ? kMasked : value;
}

// Progress on a terminal only.
void progress(const ParamRow& row, bool retry) {
    // Progress lines appear only when standard error is a terminal, and a second attempt at a row
    // is marked " (2)".
    if (isatty(STDERR_FILENO))
        std::fprintf(stderr, "reading %s%s\n", qPrintable(row.name), retry ? " (2)" : "");
}

// One "NAME: not read" warning per value the printer did not give.
QStringList unreadWarnings(const ParamRunner::ReadOutcome& out) {
    QStringList w;
    for (const QString& name : out.unread)
        w << QStringLiteral("%1: not read").arg(name);
    return w;
}

// Some values not read: a failure naming them unless the user asked for what was read (--partial).
// The result keeps what was read so that it is still shown.
CommandResult unlessPartial(CommandResult r, const ParamRunner::ReadOutcome& out, bool partial) {
    // The unread warnings are added in every case. The exit code and error are set only when
    // something is unread and --partial is absent. Example: three unread values give "3 of the
    // form's values not read ...".
    r.warnings << unreadWarnings(out);
    if (out.unread.isEmpty() || partial) return r;
    r.exit = CommandResult::PrinterFailure;
    r.error = QStringLiteral("%1 of the form's values not read (--partial accepts what was read)")
                  .arg(out.unread.size());
    return r;
}

struct Reading {
    ParamRunner::ReadOutcome outcome; // outcome.unread: values the printer did not give
    QStringList skipped;              // block forms: rows the form does not read in this state
    QByteArray block;                 // block forms: the block read, the base of the write
    // Set when reading failed; the command returns it unchanged.
    std::optional<CommandResult> failed;
};
QStringList skippedWarnings(const Reading& read) {
    QStringList w;
    for (const QString& name : read.skipped)
        w << QStringLiteral("%1: not read").arg(name);
    return w;
}
// A block form reads its whole block; what it learnt on the way (GB54's fonts) goes into f.ctx.
Reading readBlock(Form& f) {
    // The block runner's unread rows become skipped, not outcome.unread, so they give only
    // warnings and never make unlessPartial fail.
    BlockRunner runner(*f.table, f.ctx);
    BlockRunner::ReadOutcome out = runner.read();
    f.ctx = runner.context();
    Reading r;
    r.outcome.status = out.status;
    r.outcome.openFailed = out.openFailed;
    r.outcome.values = std::move(out.values);
    r.skipped = out.unread;
    r.block = out.block;
    // Values and the block are copied even on failure, but callers return failed and ignore the
    // rest.
    if (!out.status.ok) r.failed = CommandResult::failure(out.status);
    return r;
}
Reading readPrinter(CliSession& s, Form& f, std::unique_ptr<KeyOps>& ops) {
    if (f.table->block) return readBlock(f);
    // ops is handed back to the caller and lives for the rest of the command. Forms on the printer
    // link use the session's link; the others use shared key ops.
    ops = f.table->sequence.link == FormSequence::Link::Printer ? linkKeyOps(s.link()) : sharedKeyOps();
    ParamRunner runner(*f.table, f.ctx, *ops);
    runner.onReading = progress;
    Reading r;
    r.outcome = runner.read(true);
    if (r.outcome.openFailed) {
        // When opening failed, the failure the session recorded takes precedence; the runner's own
        // status is used only if none was recorded.
        const Status reported = s.takeReportedFailure();
        r.failed = CommandResult::failure(reported.ok ? r.outcome.status : reported);
    } else if (!r.outcome.status.ok) {
        r.failed = CommandResult::failure(r.outcome.status);
    } else if (r.outcome.values.empty() && !f.table->rows.empty()) {
        // Success means the printer answered: a form of which no value came shows nothing as read.
        r.failed = CommandResult::failure(LangText(QStringLiteral("_Err_ReadData")));
        r.failed->warnings = unreadWarnings(r.outcome);
    }
    return r;
}

QJsonObject header(const Form& f) {
    QJsonObject o;
    // Every result names the form by its short name and the model, so JSON output says what was
    // read or written.
    o.insert(QStringLiteral("form"), nameOf(f));
    o.insert(QStringLiteral("model"), f.ctx.model);
    return o;
}

// NAME=VALUE of the printer as the form shows them, texts as they are.
std::map<QString, QString> shownValues(const Form& f, const ValueMap& values) {
    std::map<QString, QString> shown;
    // Values whose name has no row in the form are dropped.
    for (const auto& [name, value] : values)
        if (const ParamRow* row = f.table->row(name)) shown[name] = ParamValues::printed(*row, f.ctx, value);
    return shown;
}
// The notes on stored codes the form shows as an item of another code, for the NAMEs given (all: none).
QStringList codeNotes(const Form& f, const ValueMap& values, const QStringList& names = {}) {
    QStringList notes;
    for (const ParamRow& row : f.table->rows) {
        const auto it = values.find(row.name);
        // An empty names list means every row with a read value; otherwise only the named rows get
        // notes.
        if (it == values.end() || (!names.isEmpty() && !names.contains(row.name))) continue;
        const QString note = ParamValues::storedCodeNote(row, f.ctx, it->second);
        if (!note.isEmpty()) notes << note;
    }
    return notes;
}

// Parses NAME=VALUE pairs against the form; the usage error of the first one it refuses.
std::optional<CommandResult>
parsePairs(const Form& f, const QList<QPair<QString, QString>>& pairs, ValueMap* out,
           ParamValues::BareNumber bare = ParamValues::BareNumber::ItemTextFirst) {
    // Stops at the first refused pair, so *out may already hold the pairs before it.
    for (const auto& [name, text] : pairs) {
        const ParamRow* row = f.table->row(name);
        // An unknown NAME is a usage error naming the form, before any value is parsed.
        if (!row) return usage(QStringLiteral("%1 is no parameter of %2").arg(echoed(name), nameOf(f)));
        Status error;
        // bare decides how a bare number is read: as an item's text first, or as a stored code for
        // profiles of version 1.
        const auto value = ParamValues::parse(*row, f.ctx, text, &error, bare);
        if (!value) {
            CommandResult r = CommandResult::failure(error, CommandResult::UsageError);
            r.showHelp = false;
            return r;
        }
        (*out)[name] = *value;
    }
    return std::nullopt;
}

// Checks what is to be written against the form's access and dependencies.
std::optional<CommandResult> checkWritable(const Form& f, const ParamRunner& runner, const ValueMap& toWrite,
                                           const ValueMap& known) {
    // Values given override the ones read, so the dependency checks see the state after the write.
    ValueMap all = known;
    for (const auto& [name, value] : toWrite)
        all[name] = value;
    for (const auto& [name, value] : toWrite) {
        // Every name in toWrite came through parsePairs, which refuses names without a row, so the
        // pointer is not null.
        const ParamRow& row = *f.table->row(name);
        // readOnly returns a reason text for this context; an empty reason means the row is
        // writable here.
        if (row.readOnly && !row.readOnly(f.ctx).isEmpty())
            return usage(QStringLiteral("%1 is read-only here: %2").arg(name, LangText(row.readOnly(f.ctx))));
        if (!runner.takesPart(row, all, true))
            return usage(QStringLiteral("%1 is not written with the other values given or read").arg(name));
    }
    // The whole set is checked together after each row has passed on its own.
    if (Status st = runner.check(toWrite); !st) return CommandResult::failure(st, CommandResult::UsageError);
    return std::nullopt;
}

CommandResult writeValues(CliSession& s, const Form& f, const Reading& read, const ValueMap& toWrite,
                          bool dryRun, bool showSecrets) {
    // These KeyOps are independent of the ones the reading used.
    std::unique_ptr<KeyOps> ops =
        f.table->sequence.link == FormSequence::Link::Printer ? linkKeyOps(s.link()) : sharedKeyOps();
    ParamRunner runner(*f.table, f.ctx, *ops);
    // Checked before anything is shown or written, so a refused write leaves the printer
    // untouched.
    if (auto refused = checkWritable(f, runner, toWrite, read.outcome.values)) return *refused;
    const auto before = shownValues(f, read.outcome.values);
    CommandResult result;
    result.fields = header(f);
    QJsonObject changes;
    // Changes are listed in the form's write order, not the order given. Rows not being written
    // are skipped.
    for (const ParamRow* row : f.table->rowsInWriteOrder()) {
        const auto it = toWrite.find(row->name);
        if (it == toWrite.end()) continue;
        const auto old = before.find(row->name);
        // A value that was not read shows an empty "from".
        const QString from = printable(*row, old == before.end() ? QString() : old->second, showSecrets);
        const QString to = printable(*row, ParamValues::printed(*row, f.ctx, it->second), showSecrets);
        if (dryRun) result.lines << QStringLiteral("%1: %2 -> %3").arg(row->name, from, to);
        changes.insert(row->name, to);
    }
    result.fields.insert(QStringLiteral("parameters"), changes);
    // A dry run returns here with the planned changes in fields and, as text, the "NAME: from ->
    // to" lines.
    if (dryRun) return result;
    if (f.table->block) {
        BlockRunner block(*f.table, f.ctx);
        // The block read earlier in the same command is the base, with the new values applied to
        // it.
        const auto out = block.write(read.block, toWrite);
        if (!out.status.ok) return CommandResult::failure(out.status);
        result.lines << out.status.text();
        result.fields.insert(QStringLiteral("written"), out.written.join(QLatin1Char(',')));
        return result;
    }
    // The values read are passed to the write along with the new ones.
    const auto out = runner.write(toWrite, read.outcome.values);
    if (out.openFailed) {
        const Status reported = s.takeReportedFailure();
        return CommandResult::failure(reported.ok ? out.status : reported);
    }
    if (!out.status.ok) return CommandResult::failure(out.status);
    QString message = out.status.text();
    // Some forms append a further language text to the success message.
    if (!f.table->sequence.okSuffixKey.isEmpty())
        message += QStringLiteral(" ") + LangText(f.table->sequence.okSuffixKey);
    result.lines << message;
    result.fields.insert(QStringLiteral("written"), out.written.join(QLatin1Char(',')));
    return result;
}

QString quotedIfText(const ParamRow& row, const QString& value) {
    // Edit rows are text fields and are written quoted in a profile.
    return row.kind == ControlKind::Edit ? QStringLiteral("\"%1\"").arg(value) : value;
}

// A profile: version 2 holds list items as the form shows them; version 1, written before, held named
// list items as their stored codes, and its bare numbers are read as codes still.
struct Profile {
    QString form, model;
    QList<QPair<QString, QString>> pairs;
    // Profiles of version 1 switch this to StoredCode in readProfile.
    ParamValues::BareNumber bare = ParamValues::BareNumber::ItemTextFirst;
};
constexpr auto kProfileVersion = "2";
// A profile holds a few hundred short lines: anything far larger is no profile and is refused unparsed.
constexpr qint64 kMaxProfileBytes = 1 << 20;
constexpr int kMaxProfileLines = 4096;
// Counts "\n", a lone "\r" and "\r\n" once each, plus a last line without a terminator. Example:
// "a\r\nb" gives 1 + 1 = 2; an empty text gives 1.
int lineCount(const QByteArray& text) {
    int lines = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) ++lines;
    return lines + (text.endsWith('\n') || text.endsWith('\r') ? 0 : 1);
}
std::optional<CommandResult> readProfile(const QString& path, Profile* p) {
    QString error;
    // A file that cannot be read, or is refused by the byte limit, is a usage error with the
    // reader's text.
    const auto raw = RegularFile::readAll(path, kMaxProfileBytes, &error);
    if (!raw) return usage(error);
    if (lineCount(*raw) > kMaxProfileLines)
        return usage(QStringLiteral("%1: has more than %2 lines").arg(path).arg(kMaxProfileLines));
    const auto header = IniFile::entriesIn(*raw, QStringLiteral("Profile"));
    // Header keys match case-insensitively and the first match wins. A missing key gives an empty
    // text, so a missing Version is refused below.
    const auto value = [&header](QLatin1String key) {
        for (const auto& [name, text] : header)
            if (name.compare(key, Qt::CaseInsensitive) == 0) return text;
        return QString();
    };
    p->form = value(QLatin1String("Form"));
    p->model = value(QLatin1String("Model"));
    const QString version = value(QLatin1String("Version"));
    if (version == QLatin1String("1"))
        p->bare = ParamValues::BareNumber::StoredCode;
    else if (version != QLatin1String(kProfileVersion))
        return usage(QStringLiteral("%1 is no parameter profile of version 1 or 2").arg(path));
    // The parameter pairs are kept as text in file order; they are parsed against the form only
    // when used.
    p->pairs = IniFile::entriesIn(*raw, QStringLiteral("Parameters"));
    return std::nullopt;
}
} // namespace

CommandResult list(CliSession& s, const Options& o) {
    Form f;
    // Without --form the selected printer's form is listed with the lists asked from it. With
    // --form no printer is selected, and only the current context is used.
    if (o.form.isEmpty()) {
        if (auto failed = s.selectPrinter()) return *failed;
        f = formOfPrinter();
        if (f.refused) return *f.refused;
        askForLists(f);
    } else {
        f.table = paramFormTable(FormNames::classOf(o.form));
        f.ctx = formContextNow();
        if (!f.table) {
            QStringList known;
            // An unknown form name lists every known key and block form by short name.
            for (const QString& formClass : keyFormClasses() + blockFormClasses())
                known << FormNames::shortName(formClass);
            return usage(
                QStringLiteral("%1 is no parameter form (known: %2)").arg(echoed(o.form), known.join(", ")));
        }
    }
    CommandResult r;
    r.fields = header(f);
    if (o.verbose) {
        r.lines << QStringLiteral("form: %1 (%2)").arg(nameOf(f), f.table->formClass);
        r.fields.insert(QStringLiteral("class"), f.table->formClass);
    }
    QJsonObject params;
    for (const ParamRow& row : f.table->rows) {
        QString values;
        if (row.kind == ControlKind::Check) {
            values = QStringLiteral("on|off");
        } else if (row.kind == ControlKind::NumberEdit) {
            values = QStringLiteral("%1..%2").arg(row.minShown).arg(row.maxShown);
        } else if (row.kind == ControlKind::List) {
            const QStringList shown = ParamValues::offered(row, f.ctx);
            const QString why = row.emptyItemsWhy ? row.emptyItemsWhy(f.ctx) : QString();
            // An empty list shows the reason when the row gives one. More than 12 unnamed items
            // are shown as a range. Example: items 0 to 99 give "0..99".
            values = shown.isEmpty() && !why.isEmpty()      ? QStringLiteral("none here: ") + why
                     : !row.namedItems && shown.size() > 12 ? shown.first() + ".." + shown.last()
                                                            : shown.join(QStringLiteral(", "));
        } else if (row.name == QLatin1String("net.ip")) {
            values = QStringLiteral("four numbers 0..255");
        } else if (row.pin) {
            // Without pinLengths a PIN is taken as exactly 4 digits, which gives "4 digits".
            const auto [min, max] = row.pinLengths ? row.pinLengths(f.ctx) : std::pair{4, 4};
            values = min == max ? QStringLiteral("%1 digits").arg(min)
                                : QStringLiteral("%1..%2 digits").arg(min).arg(max);
        } else {
            values = QStringLiteral("text, at most %1").arg(row.maxChars);
        }
        const QString readOnly = row.readOnly ? row.readOnly(f.ctx) : QString();
        // Name, unit and accepted values are separated by tabs, with an optional fourth column for
        // the read-only reason.
        QString line = QStringLiteral("%1\t%2\t%3").arg(row.name, ParamValues::unitOf(row.name), values);
        if (!readOnly.isEmpty()) line += QStringLiteral("\tread-only: ") + LangText(readOnly);
        r.lines << line;
        params.insert(row.name, values);
    }
    r.fields.insert(QStringLiteral("parameters"), params);
    return r;
}

CommandResult show(CliSession& s, const Options& o) {
    Form f = formOfPrinter();
    if (f.refused) return *f.refused;
    std::unique_ptr<KeyOps> ops;
    const Reading read = readPrinter(s, f, ops);
    if (read.failed) return *read.failed;
    CommandResult r;
    r.fields = header(f);
    QJsonObject params;
    const auto shown = shownValues(f, read.outcome.values);
    // Values follow the form's row order, and a row with no value read gives no line.
    for (const ParamRow& row : f.table->rows) {
        const auto it = shown.find(row.name);
        if (it == shown.end()) continue;
        const QString v = printable(row, it->second, o.showSecrets);
        r.lines << row.name + "=" + v;
        params.insert(row.name, v);
    }
    r.fields.insert(QStringLiteral("parameters"), params);
    r.warnings = codeNotes(f, read.outcome.values) + skippedWarnings(read);
    // unlessPartial adds the unread warnings and may turn the result into a failure.
    return unlessPartial(r, read.outcome, o.partial);
}

CommandResult get(CliSession& s, const Options& o) {
    Form f = formOfPrinter();
    if (f.refused) return *f.refused;
    // Every name is checked against the form before the printer is read, so an unknown name costs
    // no printer access.
    for (const QString& name : o.names)
        if (!f.table->row(name))
            return usage(QStringLiteral("%1 is no parameter of %2").arg(echoed(name), nameOf(f)));
    std::unique_ptr<KeyOps> ops;
    const Reading read = readPrinter(s, f, ops);
    if (read.failed) return *read.failed;
    const auto shown = shownValues(f, read.outcome.values);
    CommandResult r;
    r.fields = header(f);
    r.warnings = codeNotes(f, read.outcome.values, o.names);
    QJsonObject params;
    ParamRunner::ReadOutcome asked; // only the names asked for count
    for (const QString& name : o.names) {
        const auto it = shown.find(name);
        if (it == shown.end()) {
            asked.unread << name;
            // An empty line keeps one output line per name asked, in the order given.
            r.lines << QString();
            continue;
        }
        const QString v = printable(*f.table->row(name), it->second, o.showSecrets);
        r.lines << v;
        params.insert(name, v);
    }
    r.fields.insert(QStringLiteral("parameters"), params);
    return unlessPartial(r, asked, o.partial);
}

CommandResult set(CliSession& s, const Options& o) {
    Form f = formOfPrinter();
    if (f.refused) return *f.refused;
    QList<QPair<QString, QString>> pairs;
    for (const QString& arg : o.names) {
        const qsizetype eq = arg.indexOf(QLatin1Char('='));
        // eq <= 0 refuses both a missing '=' and an empty name.
        if (eq <= 0) return usage(QStringLiteral("\"%1\" is not NAME=VALUE").arg(echoed(arg)), true);
        QString value = arg.mid(eq + 1);
        const ParamRow* row = f.table->row(arg.left(eq));
        // A secret value never comes from the command line: "-" is required and the value is read
        // from standard input. A name without a row is passed on for parsePairs to refuse.
        if (row && row->secret) {
            if (value != QLatin1String("-"))
                return usage(QStringLiteral("%1 is read from standard input: give %1=-").arg(row->name));
            QString refused;
            const auto line = SecretInput::readLine(stdin, row->name + QStringLiteral(": "), &refused);
            if (!line) return usage(refused);
            value = *line;
        }
        pairs << qMakePair(arg.left(eq), value);
    }
    askForLists(f); // the lists the values are taken from may depend on the printer
    ValueMap toWrite;
    if (auto refused = parsePairs(f, pairs, &toWrite)) return *refused;
    std::unique_ptr<KeyOps> ops;
    // Reading after parsing means a malformed value is refused before the printer is read.
    const Reading read = readPrinter(s, f, ops);
    if (read.failed) return *read.failed;
    CommandResult r = writeValues(s, f, read, toWrite, o.dryRun, o.showSecrets);
    // Added after writeValues, so a refused or failed write carries these warnings too.
    r.warnings << skippedWarnings(read) << unreadWarnings(read.outcome);
    return r;
}

CommandResult save(CliSession& s, const Options& o) {
    Form f = formOfPrinter();
    if (f.refused) return *f.refused;
    std::unique_ptr<KeyOps> ops;
    const Reading read = readPrinter(s, f, ops);
    if (read.failed) return *read.failed;
    // A profile never lacks a value in silence: without --partial nothing is written.
    if (!read.outcome.unread.isEmpty() && !o.partial) {
        CommandResult refused = unlessPartial(CommandResult{}, read.outcome, false);
        refused.error += QStringLiteral("; %1 was not written").arg(o.file);
        return refused;
    }
    // Profiles are always written as version 2, with list items as the form shows them.
    QByteArray text = "[Profile]\nForm=" + nameOf(f).toUtf8() + "\nModel=" + f.ctx.model.toUtf8() +
                      "\nVersion=" + kProfileVersion + "\n\n[Parameters]\n";
    const auto shown = shownValues(f, read.outcome.values);
    for (const ParamRow& row : f.table->rows) {
        const auto it = shown.find(row.name);
        if (it != shown.end()) text += (row.name + "=" + quotedIfText(row, it->second) + "\n").toUtf8();
    }
    // With --partial, each unread value is recorded as a comment line naming it.
    for (const QString& name : read.outcome.unread)
        text += ("; " + name + ": not read\n").toUtf8();
    // The profile may hold the PIN: only its owner reads it.
    QString error;
    const auto written = AtomicFile::write(o.file, text, 0600, &error);
    // A refused destination is a usage error; any other outcome short of Written is a failure.
    if (written == AtomicFile::Outcome::Refused) return usage(error);
    if (written != AtomicFile::Outcome::Written) return CommandResult::failure(error);
    CommandResult r;
    r.fields = header(f);
    r.warnings = codeNotes(f, read.outcome.values) + skippedWarnings(read) + unreadWarnings(read.outcome);
    r.fields.insert(QStringLiteral("file"), o.file);
    return r;
}

// A profile written from another form names parameters this printer's form may not have, or has with
// other codes: refused before the printer is read.
std::optional<CommandResult> otherForm(const QString& file, const Profile& p, const Form& f) {
    // Accepted when the profile's Form names this printer's form class.
    if (FormNames::names(p.form, f.table->formClass)) return std::nullopt;
    return usage(
        QStringLiteral("%1 is a profile of %2, this printer has %3").arg(file, echoed(p.form), nameOf(f)));
}

CommandResult load(CliSession& s, const Options& o) {
    Form f = formOfPrinter();
    if (f.refused) return *f.refused;
    Profile p;
    // Profile, form and model are all checked before the printer is read.
    if (auto bad = readProfile(o.file, &p)) return *bad;
    if (auto refused = otherForm(o.file, p, f)) return *refused;
    if (p.model != f.ctx.model && !o.anyModel)
        return usage(QStringLiteral("%1 is a profile of %2, this printer is %3 (codes differ by model; "
                                    "--any-model loads it anyway)")
                         .arg(o.file, echoed(p.model), f.ctx.model));
    CommandResult r;
    QList<QPair<QString, QString>> wanted;
    for (const auto& pair : p.pairs) {
        const ParamRow* row = f.table->row(pair.first);
        // One unknown name in the profile refuses the whole load.
        if (!row) return usage(QStringLiteral("%1 is no parameter of %2").arg(echoed(pair.first), nameOf(f)));
        // Identity rows, unless --with-identity is given, and rows read-only in this context are
        // skipped with a warning.
        if ((row->identity && !o.withIdentity) || (row->readOnly && !row->readOnly(f.ctx).isEmpty())) {
            r.warnings << QStringLiteral("%1: skipped").arg(row->name);
            continue;
        }
        wanted << pair;
    }
    std::unique_ptr<KeyOps> ops;
    const Reading read = readPrinter(s, f, ops);
    if (read.failed) return *read.failed;
    // Only what differs from what the form would write is checked and written (a value no item shows,
    // as read, stays as it is), and only what the form writes in the resulting state.
    QList<QPair<QString, QString>> differing;
    for (const auto& pair : wanted) {
        const auto it = read.outcome.values.find(pair.first);
        // A value the printer did not give counts as differing. A value read counts only if the
        // form would write it differently.
        if (it == read.outcome.values.end() ||
            !ParamValues::sameAsForm(*f.table->row(pair.first), f.ctx, it->second, pair.second, p.bare))
            differing << pair;
    }
    ValueMap fromFile;
    if (auto refused = parsePairs(f, differing, &fromFile, p.bare)) return *refused;
    // Shared key ops only judge which rows take part; the write itself goes through writeValues.
    std::unique_ptr<KeyOps> judge = sharedKeyOps();
    ParamRunner runner(*f.table, f.ctx, *judge);
    ValueMap all = read.outcome.values;
    for (const auto& [name, value] : fromFile)
        all[name] = value;
    ValueMap toWrite;
    for (const auto& [name, value] : fromFile)
        if (runner.takesPart(*f.table->row(name), all, true)) toWrite[name] = value;
    if (toWrite.empty()) {
        r.fields = header(f);
        r.lines << QStringLiteral("nothing differs");
        return r;
    }
    CommandResult w = writeValues(s, f, read, toWrite, o.dryRun, o.showSecrets);
    // The skip warnings from the profile come before those of the write.
    w.warnings = r.warnings + w.warnings;
    return w;
}

CommandResult diff(CliSession& s, const Options& o) {
    Form f = formOfPrinter();
    if (f.refused) return *f.refused;
    Profile p;
    if (auto bad = readProfile(o.file, &p)) return *bad;
    if (auto refused = otherForm(o.file, p, f)) return *refused;
    std::unique_ptr<KeyOps> ops;
    const Reading read = readPrinter(s, f, ops);
    if (read.failed) return *read.failed;
    const auto shown = shownValues(f, read.outcome.values);
    CommandResult r;
    r.fields = header(f);
    QJsonObject differences;
    ParamRunner::ReadOutcome compared; // the profile's names the printer did not give
    for (const auto& [name, fileValue] : p.pairs) {
        const ParamRow* row = f.table->row(name);
        if (!row) return usage(QStringLiteral("%1 is no parameter of %2").arg(echoed(name), nameOf(f)));
        if (row->identity && !o.withIdentity) continue; // as load: one printer's name is no difference
        const auto it = shown.find(name);
        // A value the printer did not answer is unknown, so it is not reported as a difference.
        if (it == shown.end() && read.outcome.unread.contains(name)) {
            compared.unread << name; // the printer did not answer: unknown, not different
            continue;
        }
        const QString printer = it == shown.end() ? QString() : it->second;
        const auto stored = read.outcome.values.find(name);
        // Without a stored value the shown texts are compared as they are; otherwise sameAsForm
        // compares them with the profile's bare-number rule.
        if (stored == read.outcome.values.end()
                ? printer == fileValue
                : ParamValues::sameAsForm(*row, f.ctx, stored->second, fileValue, p.bare))
            continue;
        // The file's value in the form's words where the form takes it (a profile of version 1 holds codes).
        Status unused;
        const auto fromFile = ParamValues::parse(*row, f.ctx, fileValue, &unused, p.bare);
        const QString file = fromFile ? ParamValues::printed(*row, f.ctx, *fromFile) : fileValue;
        r.lines << QStringLiteral("%1: printer=%2 file=%3")
                       .arg(name, printable(*row, printer, o.showSecrets),
                            printable(*row, file, o.showSecrets));
        // JSON records the printer's value for each differing name; the file's value appears only
        // in the text line.
        differences.insert(name, printable(*row, printer, o.showSecrets));
    }
    r.fields.insert(QStringLiteral("parameters"), differences);
    QStringList named;
    for (const auto& pair : p.pairs)
        named << pair.first;
    r.warnings << codeNotes(f, read.outcome.values, named);
    // kDiffers is set only when at least one line was produced.
    if (!r.lines.isEmpty()) r.exit = kDiffers;
    // Unread names without --partial make the result a printer failure, which replaces kDiffers.
    if (!compared.unread.isEmpty() && !o.partial) return unlessPartial(r, compared, false);
    r.warnings << unreadWarnings(compared);
    return r;
}

CommandResult btFactoryReset(CliSession& s, const Options&) {
    Form f = formOfPrinter();
    if (f.refused) return *f.refused;
    // Only the rk25 table, compared by address, offers this reset.
    if (f.table != &KeyForms::rk25())
        return usage(QStringLiteral("%1 has no Bluetooth factory reset").arg(nameOf(f)));
    TDevNewPrt& link = s.link();
    const Status restored = RestoreBluetoothFactorySettings(link);
    if (!restored.ok)
        return CommandResult::failure(restored.key.isEmpty() ? s.takeReportedFailure() : restored);
    return {};
}

} // namespace ParamsCommands
