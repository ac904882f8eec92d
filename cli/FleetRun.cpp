/*
 * Runs one CLI command across many printers. resolve turns --printers into FleetMembers, either
 * from the saved printer list or, through parseInventory and csvFields, from a CSV inventory. run
 * then groups the members by port, so each port is only ever used from one thread. Worker threads
 * claim whole groups through an atomic counter and serve each printer in turn with serveOne on
 * their own session. Outcomes collects the results under a mutex and prints them in member order,
 * and its finish gives the exit status once every thread has joined.
 */
#include "FleetRun.h"

#include "app/PrinterSelection.h"
#include "device/PortDescriptor.h"
#include "diag/Echoed.h"
#include "diag/RegularFile.h"
#include "lang/PrintableText.h"
#include "main/PrinterList.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>

namespace Fleet {
namespace {
// The exit code a command returns when the printer answered but differs. It is treated like
// success when building the message, but reported as "differs".
constexpr int kDiffers = 3;

CommandResult usage(const QString& text) {
    CommandResult r =
        CommandResult::failure(QStringLiteral("--printers: ") + text, CommandResult::UsageError);
    r.showHelp = false;
    return r;
}

// The fields of one inventory line; nullopt and *error for a quote left open or text after a closing one.
std::optional<QStringList> csvFields(const QString& line, QString* error) {
    QStringList fields;
    QString field;
    bool quoted = false, wasQuoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c != u'"') {
                field += c;
            } else if (i + 1 < line.size() && line[i + 1] == u'"') {
                field += c;
                ++i;
            } else {
                quoted = false;
            }
        } else if (c == u',') {
            fields << (wasQuoted ? field : field.trimmed());
            field.clear();
            wasQuoted = false;
        } else if (c == u'"' && field.trimmed().isEmpty() && !wasQuoted) {
            field.clear();
            quoted = wasQuoted = true;
        } else if (wasQuoted) {
            if (!c.isSpace()) {
                *error = QStringLiteral("text after a closing quote");
                return std::nullopt;
            }
        } else {
            field += c;
        }
    }
    if (quoted) {
        *error = QStringLiteral("a quote is not closed");
        return std::nullopt;
    }
    fields << (wasQuoted ? field : field.trimmed());
    return fields;
}

// For a failure, the message is the error, with the detail appended after ": " when there is one.
// For ok or differs, it is the command's output lines joined with "; ".
QString messageOf(const CommandResult& r) {
    if (r.exit != CommandResult::Success && r.exit != kDiffers)
        return r.detail.isEmpty() ? r.error : r.error + QStringLiteral(": ") + r.detail;
    return r.lines.join(QStringLiteral("; "));
}

QString statusOf(const CommandResult& r) {
    return r.exit == CommandResult::Success ? QStringLiteral("ok")
           : r.exit == kDiffers             ? QStringLiteral("differs")
                                            : QStringLiteral("failed");
}

// Each line is flushed at once, so a piped reader sees the progress and result lines as they
// happen.
void printLine(std::FILE* to, const QString& line) {
    std::fputs(line.toLocal8Bit().constData(), to);
    std::fputc('\n', to);
    std::fflush(to);
}
} // namespace

// A leading BOM and CR before LF are dropped. Blank lines are skipped but still counted, so "line
// N" is the file's own line number. Header matching ignores case and surrounding blanks. *out is
// written only on success.
std::optional<QString> parseInventory(const QByteArray& text, std::vector<FleetMember>* out) {
    QString all = QString::fromUtf8(text);
    if (all.startsWith(QChar(0xFEFF))) all.remove(0, 1);
    const QStringList lines = all.split(u'\n');
    bool headerSeen = false;
    std::vector<FleetMember> printers;
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QString line = lines[n];
        if (line.endsWith(u'\r')) line.chop(1);
        if (line.trimmed().isEmpty()) continue;
        const QString where = QStringLiteral("line %1: ").arg(n + 1);
        QString why;
        const auto fields = csvFields(line, &why);
        if (!fields) return where + why;
        if (!headerSeen) {
            if (fields->size() != 3 || fields->at(0).compare(u"name", Qt::CaseInsensitive) != 0 ||
                fields->at(1).compare(u"model", Qt::CaseInsensitive) != 0 ||
                fields->at(2).compare(u"port", Qt::CaseInsensitive) != 0)
                return where + QStringLiteral("the first line must be the header name,model,port");
            headerSeen = true;
            continue;
        }
        if (fields->size() != 3)
            return where + QStringLiteral("%1 fields, not 3 (name,model,port; quote a port that holds "
                                          "commas)")
                               .arg(fields->size());
        const QString& model = fields->at(1);
        const QString& port = fields->at(2);
        if (model.isEmpty()) return where + QStringLiteral("no model");
        // The port is parsed only to validate it. The record keeps the port text exactly as
        // written.
        PortDescriptor parsed;
        if (!parsePortDescriptor(port, &parsed, &why))
            return where + QStringLiteral("port %1: %2").arg(echoed(port), why);
        // The limit is checked after a line has been validated, so the 4097th valid printer line
        // is the one refused.
        if (int(printers.size()) >= kMaxPrinters)
            return QStringLiteral("more than %1 printers").arg(kMaxPrinters);
        FleetMember m;
        m.index = int(printers.size()) + 1;
        m.name = fields->at(0);
        m.record = RecordFor(model, port);
        printers.push_back(std::move(m));
    }
    if (!headerSeen) return QStringLiteral("no header line name,model,port");
    if (printers.empty()) return QStringLiteral("no printers below the header");
    *out = std::move(printers);
    return std::nullopt;
}

// The printer list is loaded only for "all" and index lists. Those indexes count from 0, unlike
// inventory members, which are numbered from 1. "all" with an empty list gives an empty set and no
// error.
std::optional<CommandResult> resolve(CliSession& s, const QString& which, std::vector<FleetMember>* out) {
    if (which.startsWith(u'@')) {
        const QString path = which.mid(1);
        QString error;
        const auto text = RegularFile::readAll(path, kMaxInventoryBytes, &error);
        if (!text) return usage(error);
        if (const auto bad = parseInventory(*text, out)) return usage(path + QStringLiteral(": ") + *bad);
        return std::nullopt;
    }
    PrinterList list;
    if (auto failed = s.loadList(&list)) return failed;
    const auto member = [&list](int index) {
        FleetMember m;
        m.index = index;
        m.record = list.records().value(index);
        m.name = m.record.name;
        return m;
    };
    out->clear();
    if (which == QLatin1String("all")) {
        for (int i = 0; i < list.recordCount(); ++i)
            out->push_back(member(i));
        return std::nullopt;
    }
    QSet<int> named;
    for (const QString& part : which.split(u',')) {
        bool ok = false;
        // The parts are trimmed, so "1, 3" works. An empty part, as in "1,,3", fails toInt and
        // becomes a usage error.
        const int index = part.trimmed().toInt(&ok, 10);
        if (!ok || index < 0)
            return usage(
                QStringLiteral("%1 is no printer index (all, INDEX,INDEX… or @FILE)").arg(echoed(part)));
        if (index >= list.recordCount())
            return usage(
                QStringLiteral("%1: the list holds printers 0 to %2").arg(index).arg(list.recordCount() - 1));
        if (named.contains(index)) return usage(QStringLiteral("printer %1 is named twice").arg(index));
        named.insert(index);
        out->push_back(member(index));
    }
    return std::nullopt;
}

namespace {
// What names one port, whatever the settings around it: a serial device at another baud rate or an
// address written another way is still the same printer, which answers one client at a time.
QString portKey(const QString& descriptor) {
    PortDescriptor d;
    if (!parsePortDescriptor(descriptor, &d, nullptr)) return descriptor;
    switch (d.kind) {
    case PortDescriptor::Kind::Usb:
        return QStringLiteral("usb");
    case PortDescriptor::Kind::Serial:
    case PortDescriptor::Kind::Parallel:
        return QStringLiteral("device:") + d.device;
    case PortDescriptor::Kind::Net:
        return QStringLiteral("net:%1:%2").arg(d.host).arg(d.tcpPort);
    case PortDescriptor::Kind::Invalid:
        break;
    }
    return descriptor;
}

// The printers by port, in the order their ports first appear: a group is served on one thread, one
// printer after the other, so no two threads open one port.
std::vector<std::vector<int>> byPort(const std::vector<FleetMember>& printers) {
    std::vector<std::vector<int>> groups;
    QHash<QString, std::size_t> groupOf;
    for (int k = 0; k < int(printers.size()); ++k) {
        const QString key = portKey(printers[k].record.descriptor);
        const auto found = groupOf.constFind(key);
        if (found != groupOf.constEnd()) {
            groups[*found].push_back(k);
        } else {
            groupOf.insert(key, groups.size());
            groups.push_back({k});
        }
    }
    return groups;
}

// One printer's command on a session: selected, run, released; what the core reported is forgotten with it.
CommandResult serveOne(CliSession& s, const FleetMember& member,
                       const std::function<CommandResult(CliSession&)>& command) {
    s.setFleetMember(member);
    CommandResult r;
    if (auto failed = s.selectPrinter())
        r = *failed;
    else
        r = command(s);
    s.releasePrinter();
    s.setFleetMember(std::nullopt);
    return r;
}

// The outcomes of a fleet, printed in the printers' order: each one as soon as it and every one before it
// are known, so the output does not depend on which printer answered first. Thread-safe.
class Outcomes {
public:
    Outcomes(const QString& commandName, const std::vector<FleetMember>& printers, bool json)
        : commandName_(commandName), printers_(printers), json_(json), results_(printers.size()) {}

    // "K/N INDEX MODEL PORT" on standard error as the K-th printer starts.
    void starting(int k) {
        // K counts starts across all threads in start order, so K differs from the member's index.
        const FleetMember& member = printers_[k];
        const std::lock_guard lock(mutex_);
        printLine(stderr, PrintableText::escaped(QStringLiteral("%1/%2 %3 %4 %5")
                                                     .arg(++started_)
                                                     .arg(printers_.size())
                                                     .arg(member.index)
                                                     .arg(member.record.name, member.record.descriptor)));
    }

    // Example: member 2 finishes first and is only stored. When member 0 finishes, it is printed,
    // and printing stops because member 1 is still missing. When member 1 finishes, members 1 and
    // 2 are printed. reset frees each result once it is printed.
    void finished(int k, CommandResult r) {
        const std::lock_guard lock(mutex_);
        results_[k] = std::move(r);
        while (printed_ < int(results_.size()) && results_[printed_]) {
            print(printers_[printed_], *results_[printed_]);
            results_[printed_].reset();
            ++printed_;
        }
    }

    // The JSON array (with --json) once every printer finished; the exit status.
    int finish() {
        if (json_) {
            const QJsonValue escaped = PrintableText::escapedJson(objects_);
            std::fputs(QJsonDocument(escaped.toArray()).toJson(QJsonDocument::Compact).constData(), stdout);
            std::fputc('\n', stdout);
            std::fflush(stdout);
        }
        return anyFailed_ ? CommandResult::PrinterFailure : anyDiffers_ ? kDiffers : CommandResult::Success;
    }

private:
    // Runs under the lock held by finished. In JSON mode the command's own fields come first, and
    // the fixed keys inserted after them replace any field of the same name. "ok" is true only for
    // Success, so a differs result has "ok": false. Warnings go to standard error in both modes.
    void print(const FleetMember& member, const CommandResult& r) {
        const QString model = member.record.name, port = member.record.descriptor;
        const QString status = statusOf(r), message = messageOf(r);
        anyFailed_ = anyFailed_ || status == QLatin1String("failed");
        anyDiffers_ = anyDiffers_ || status == QLatin1String("differs");
        for (const QString& warning : r.warnings)
            printLine(
                stderr,
                PrintableText::escaped(
                    QStringLiteral("prtutil: %1 %2: warning: %3").arg(member.index).arg(model, warning)));
        if (json_) {
            QJsonObject o = r.fields;
            o.insert(QStringLiteral("command"), commandName_);
            o.insert(QStringLiteral("ok"), r.exit == CommandResult::Success);
            if (!r.error.isEmpty()) o.insert(QStringLiteral("error"), r.error);
            if (!r.detail.isEmpty()) o.insert(QStringLiteral("detail"), r.detail);
            if (!r.warnings.isEmpty())
                o.insert(QStringLiteral("warnings"), QJsonArray::fromStringList(r.warnings));
            o.insert(QStringLiteral("index"), member.index);
            o.insert(QStringLiteral("name"), member.name);
            o.insert(QStringLiteral("model"), model);
            o.insert(QStringLiteral("port"), port);
            o.insert(QStringLiteral("status"), status);
            o.insert(QStringLiteral("message"), message);
            objects_.append(o);
        } else {
            // Printer text is data: escaped, tabs too, so the columns stay the columns.
            QStringList columns{QString::number(member.index), model, port, status, message};
            for (QString& column : columns)
                column = PrintableText::escaped(column, PrintableText::Tabs::Escape);
            printLine(stdout, columns.join(u'\t'));
        }
    }

    const QString commandName_;
    const std::vector<FleetMember>& printers_;
    const bool json_;
    std::mutex mutex_;
    std::vector<std::optional<CommandResult>> results_;
    int started_ = 0, printed_ = 0;
    QJsonArray objects_;
    bool anyFailed_ = false, anyDiffers_ = false;
};
} // namespace

// Each worker claims the next group index until every group is taken. The thread count is jobs
// clamped to between 1 and the number of groups. For example, --jobs 8 with 3 ports runs 3
// threads, and --jobs 0 runs 1.
int run(CliSession& s, const QString& commandName, const std::function<CommandResult(CliSession&)>& command,
        const std::vector<FleetMember>& printers, int jobs, bool json) {
    Outcomes outcomes(commandName, printers, json);
    const std::vector<std::vector<int>> groups = byPort(printers);
    std::atomic<std::size_t> next{0};
    const auto serve = [&](CliSession& session) {
        for (std::size_t g = next++; g < groups.size(); g = next++)
            for (const int k : groups[g]) {
                outcomes.starting(k);
                outcomes.finished(k, serveOne(session, printers[k], command));
            }
    };
    const int threads = std::clamp(jobs, 1, int(groups.size()));
    // With one thread, the started session is used directly and no per-thread session is made.
    if (threads == 1) {
        serve(s);
        return outcomes.finish();
    }
    // Each thread serves on a session of its own; the started one only lends them its start-up, which no
    // thread changes while they run.
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            // Each worker makes its own session from s. s is only read while the workers run, so
            // they never share a connection.
            const std::unique_ptr<CliSession> own = CliSession::forThread(s);
            serve(*own);
        });
    for (std::thread& t : workers)
        t.join();
    return outcomes.finish();
}

} // namespace Fleet
