/*
 * Runs the commands that need no printer: listing local ports, printing the printer list, and
 * adding, modifying and removing its records. buildRecord checks the arguments and turns them into
 * a normalised PrinterRecord. changed passes one edit to PrinterList::change, puts the default
 * record into an empty list inside that same change, and maps the returned status to a
 * CommandResult. Every result carries tab-separated text lines and JSON fields; list builds only
 * the form that --json selects.
 */
#include "PrinterCommands.h"

#include "CliSession.h"

#include "base/AppContext.h"
#include "device/PortDescriptor.h"
#include "device/PortEnumeration.h"
#include "diag/AddressParse.h"
#include "diag/Echoed.h"
#include "main/PrinterList.h"

#include <QJsonArray>

namespace PrinterCommands {
namespace {
// The JSON form of one row, keyed by its row index in the list.
QJsonObject recordJson(int index, const PrinterRecord& r) {
    return QJsonObject{{"index", index},
                       {"name", r.name},
                       {"portType", r.portType},
                       {"descriptor", r.descriptor},
                       {"notes", r.notes}};
}

// The text form of one row, e.g. index 0, "A", "USB", "USB", no notes gives "0\tA\tUSB\tUSB\t".
// The multi-argument arg fills %2 to %5 in a single pass, so a "%" inside a field is never
// substituted again.
QString recordText(int index, const PrinterRecord& r) {
    return QStringLiteral("%1\t%2\t%3\t%4\t%5").arg(index).arg(r.name, r.portType, r.descriptor, r.notes);
}

// The record the arguments describe, or the usage error that stops it.
std::optional<CommandResult> buildRecord(const RecordArgs& args, PrinterRecord* record) {
    // Every refusal below is a usage error with its own text.
    auto usage = [](const QString& text) { return CommandResult::failure(text, CommandResult::UsageError); };
    // The name must match one of the catalogue's model names exactly.
    if (!app().g.modelNames.contains(args.name))
        return usage(QStringLiteral("\"%1\" is not a model name of the catalogue (see the model list of the "
                                    "files folder)")
                         .arg(echoed(args.name)));
    // Upper-cased, so "net" is accepted, and the record stores the upper-case kind.
    const QString kind = args.kind.toUpper();
    if (kind != "USB" && kind != "COM" && kind != "LPT" && kind != "NET")
        return usage(QStringLiteral("port kind \"%1\": use USB, COM, LPT or NET").arg(echoed(args.kind)));
    // The field check runs on the untrimmed text; the notes length check below does too.
    for (const QString& field : {args.descriptor, args.notes})
        if (!PrinterList::isFieldSafe(field))
            return usage(QStringLiteral("a field may hold no \"|\" and no line break"));
    if (args.notes.size() > PrinterList::kNotesMaxLength)
        return usage(QStringLiteral("notes: at most %1 characters").arg(PrinterList::kNotesMaxLength));
    // Only the descriptor is trimmed; the other fields are stored as given.
    QString descriptor = args.descriptor.trimmed();
    if (kind == "USB") {
        // A USB record always stores the descriptor "USB", whatever was passed.
        descriptor = QStringLiteral("USB");
    } else if (kind == "NET") {
        if (!descriptor.startsWith(QLatin1String("NET,"), Qt::CaseInsensitive)) descriptor.prepend("NET,");
        // The address is the text between "NET," and the first ':', so a port number is not part
        // of the IPv4 test.
        const QString address = descriptor.mid(4).section(QLatin1Char(':'), 0, 0);
        PortDescriptor parsed;
        QString why;
        // Either failure, the IPv4 test or the full descriptor parse, gives the same localised
        // message.
        if (!isIpv4(address) || !parsePortDescriptor(descriptor, &parsed, &why))
            return usage(LangText(QStringLiteral("FormWifiSetting_InvalidIP")));
        // Rewrites the prefix in upper case, so "net,..." is stored as "NET,...".
        descriptor = QStringLiteral("NET,") + descriptor.mid(4);
    } else {
        PortDescriptor parsed;
        QString why;
        if (!parsePortDescriptor(descriptor, &parsed, &why)) return usage("descriptor: " + why);
        // COM must parse as a serial descriptor and LPT as a parallel one; a valid descriptor of
        // the other kind is refused.
        const auto wanted = kind == "COM" ? PortDescriptor::Kind::Serial : PortDescriptor::Kind::Parallel;
        if (parsed.kind != wanted)
            return usage(QStringLiteral("descriptor \"%1\" is not a %2 port").arg(echoed(descriptor), kind));
    }
    *record = PrinterRecord{args.name, kind, descriptor, args.notes};
    return std::nullopt;
}

// One change of the file (PrinterList::change): the default record first when the file holds none, as
// loading the list would write it.
CommandResult changed(const std::function<PrinterList::ChangeStatus(PrinterList&, int* index)>& edit,
                      bool leadingEmptyLine, const PrinterRecord* record) {
    // The default record needs the model names, so the file is not touched without them.
    if (app().g.modelNames.isEmpty())
        return CommandResult::failure(LangText("FormMain_Mobile_MSGNoModelNames"));
    const PrinterRecord fallback = PrinterList::defaultRecord(app().g.modelNames);
    // The edit sets index; it stays -1 only if the edit never ran.
    int index = -1;
    const auto result = PrinterList::change(
        PrinterList::filePath(),
        [&](PrinterList& list) {
            // The default record is added inside the same change, so a file that held none is
            // saved with it and then with the edit.
            if (PrinterList::addDefaultIfEmpty(list, fallback) == PrinterList::ChangeStatus::NotEncodable)
                return PrinterList::ChangeStatus::NotEncodable;
            return edit(list, &index);
        },
        leadingEmptyLine);
    // The message names the index the edit stored, which is the one asked for.
    if (result.status == PrinterList::ChangeStatus::NoSuchRow)
        return CommandResult::failure(QStringLiteral("no printer %1 in the list").arg(index),
                                      CommandResult::UsageError);
    // Among the edits in this file, only remove returns Unchanged, and only for a list of one row.
    if (result.status == PrinterList::ChangeStatus::Unchanged)
        return CommandResult::failure(QStringLiteral("the last printer of the list cannot be deleted"),
                                      CommandResult::UsageError);
    if (!result.saved()) return CommandResult::failure(PrinterList::changeMessage(result));
    CommandResult r;
    r.fields.insert("index", index);
    // remove passes no record, so its result holds only the index field.
    if (record) {
        r.fields.insert("printer", recordJson(index, *record));
        r.lines << recordText(index, *record);
    }
    return r;
}
} // namespace

// An empty kind lists both COM and LPT; any other kind is upper-cased first.
CommandResult ports(const QString& kind) {
    CommandResult r;
    const QStringList kinds = kind.isEmpty() ? QStringList{"COM", "LPT"} : QStringList{kind.toUpper()};
    for (const QString& k : kinds) {
        QJsonArray names;
        for (QString name : EnumeratePorts(k)) {
            // "COM1:" is reported as "COM1", the form descriptors use.
            name.remove(QLatin1Char(':'));
            names.append(name);
            r.lines << k + "\t" + name;
        }
        // Each kind gets a JSON array, which is empty when no port of that kind was found.
        r.fields.insert(k, names);
    }
    return r;
}

CommandResult list(CliSession& session) {
    PrinterList printers;
    // loadList returns a result only when loading failed, and that result is returned as it is.
    if (auto failed = session.loadList(&printers)) return *failed;
    CommandResult r;
    const QList<PrinterRecord> records = printers.records();
    // Only the form that is printed is built: a long list costs no JSON objects without --json.
    if (session.options().json) {
        QJsonArray array;
        for (int i = 0; i < records.size(); ++i)
            array.append(recordJson(i, records[i]));
        r.fields.insert("printers", array);
    } else {
        r.lines.reserve(records.size());
        for (int i = 0; i < records.size(); ++i)
            r.lines << recordText(i, records[i]);
    }
    r.warnings = session.warnings();
    // The field appears only when some lines of the file could not be read as records.
    if (printers.skippedCount() > 0) r.fields.insert("skippedLines", printers.skippedCount());
    return r;
}

CommandResult add(CliSession&, const RecordArgs& args) {
    PrinterRecord record;
    if (auto bad = buildRecord(args, &record)) return *bad;
    return changed(
        [&](PrinterList& list, int* index) {
            // The new record is the last row, so its index is recordCount() - 1 after the append.
            if (!list.append(record)) return PrinterList::ChangeStatus::NotEncodable;
            *index = list.recordCount() - 1;
            return PrinterList::ChangeStatus::Ok;
        },
        false, &record);
}

CommandResult modify(CliSession&, int index, const RecordArgs& args) {
    PrinterRecord record;
    if (auto bad = buildRecord(args, &record)) return *bad;
    return changed(
        [&](PrinterList& list, int* at) {
            *at = index;
            if (index < 0 || index >= list.recordCount()) return PrinterList::ChangeStatus::NoSuchRow;
            record.rest = list.records()[index].rest; // fields of other programs stay
            return list.replace(index, record) ? PrinterList::ChangeStatus::Ok
                                               : PrinterList::ChangeStatus::NotEncodable;
        },
        false, &record);
}

CommandResult remove(CliSession&, int index) {
    return changed(
        [&](PrinterList& list, int* at) {
            *at = index;
            if (index < 0 || index >= list.recordCount()) return PrinterList::ChangeStatus::NoSuchRow;
            // With one row left, the delete is refused as Unchanged; the default record added to
            // an empty file counts as that row.
            if (list.recordCount() < 2) return PrinterList::ChangeStatus::Unchanged;
            list.remove(index);
            return PrinterList::ChangeStatus::Ok;
        },
        // As the main window saves after a delete: a leading empty line, then the records.
        true, nullptr);
}

} // namespace PrinterCommands
