/*
 * Keeps the printer list file as a list of lines, each holding its bytes, whether it parsed as a
 * record, and the parsed record. read fills the lines from disk. append, replace and remove map a
 * record row to its line and re-encode only the line they touch. write saves every line through
 * QSaveFile. change runs these in order under a lock file: lock, re-read, edit, clear stale
 * temporaries, save, and hand back the resulting list. One process-wide hook can abandon a save
 * just before commit.
 */
#include "main/PrinterList.h"

#include "base/AppContext.h"
#include "lang/AnsiCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <algorithm>

namespace {
// A function-local static, so the hook exists on first use; while it is empty, write commits
// without asking.
std::function<bool(QIODevice&)>& beforeCommitHook() {
    static std::function<bool(QIODevice&)> hook;
    return hook;
}

// How long a change waits for another window or process that is saving the list.
constexpr int kLockWaitMs = 30000;

// QSaveFile writes "<name>.XXXXXX" beside the target when the file system cannot make an unnamed
// temporary file; a save killed before its rename leaves that file behind. Only called under the lock,
// when no other save is running.
void removeStaleTemporaries(const QString& path) {
    const QFileInfo target(path);
    // For "PrinterList.txt" this matches "PrinterList.txt.a1B2c3" but neither the target itself
    // nor "PrinterList.txt.lock", whose suffix has four characters, not six.
    const QRegularExpression temporary(QStringLiteral("^") + QRegularExpression::escape(target.fileName()) +
                                       QStringLiteral("\\.[A-Za-z0-9]{6}$"));
    QDir folder = target.absoluteDir();
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden))
        if (temporary.match(name).hasMatch()) folder.remove(name);
}
} // namespace

QString PrinterRecord::line() const {
    QString text =
        name + QLatin1Char('|') + portType + QLatin1Char('|') + descriptor + QLatin1Char('|') + notes;
    // `rest` is added only when it is not empty, so a record from a three-field line comes back
    // with four fields: {"PX40","USB","USB"} gives "PX40|USB|USB|".
    if (!rest.isEmpty()) text += QLatin1Char('|') + rest;
    return text;
}

bool PrinterRecord::samePrinter(const PrinterRecord& o) const {
    // Leaves out `rest`, so two lines that differ only in fields after the notes still count as
    // the same printer.
    return name == o.name && portType == o.portType && descriptor == o.descriptor && notes == o.notes;
}

QString PrinterList::filePath() {
    return app().g.filesDir + QStringLiteral("PrinterList.txt");
}

bool PrinterList::parse(const QString& line, PrinterRecord* record) {
    const QStringList fields = line.split(QLatin1Char('|'));
    // "A|B" has two fields and is no record; "A|B|C" is one, with empty notes.
    if (fields.size() < 3) return false;
    record->name = fields[0];
    record->portType = fields[1];
    record->descriptor = fields[2];
    record->notes = fields.size() > 3 ? fields[3] : QString();
    // "A|B|C|D|E|F" keeps "E|F" in `rest`, so line() rebuilds the same text.
    record->rest = fields.size() > 4 ? fields.mid(4).join(QLatin1Char('|')) : QString();
    return true;
}

PrinterRecord PrinterList::defaultRecord(const QStringList& modelNames) {
    return {modelNames.value(0), QStringLiteral("USB"), QStringLiteral("USB")};
}

bool PrinterList::isFieldSafe(const QString& text) {
    return !text.contains(QLatin1Char('|')) && !text.contains(QLatin1Char('\n')) &&
           !text.contains(QLatin1Char('\r'));
}

QString PrinterList::shownField(const QString& field) {
    return field.left(kShownFieldLength);
}

bool PrinterList::fitsCodePage(const QString& text) {
    // A round trip: a character the code page lacks decodes to something else, and the comparison
    // fails.
    return AnsiCodec::fromAnsi(AnsiCodec::toAnsi(text)) == text;
}

PrinterList::ReadStatus PrinterList::read(const QString& path) {
    lines_.clear();
    QFile file(path);
    // Each return also sets status_, so readStatus() always reports the last read; lines_ was
    // already cleared, so a failed read leaves no line.
    if (!file.exists()) return status_ = ReadStatus::Missing;
    if (!file.open(QIODevice::ReadOnly)) return status_ = ReadStatus::Unreadable;
    const QByteArray bytes = file.readAll();
    // An error during readAll also counts as Unreadable, so change() never saves over a file it
    // read only in part.
    if (file.error() != QFileDevice::NoError) return status_ = ReadStatus::Unreadable;
    // Lines split on the bytes: LF is never part of a character in the ANSI code pages (DBCS trail
    // bytes start at 0x40), and each line keeps its bytes for the next save.
    for (QByteArray raw : bytes.split('\n')) {
        // Drops the CR of a CR LF end; the empty piece after the final LF is then skipped as
        // blank.
        if (raw.endsWith('\r')) raw.chop(1);
        const QString text = AnsiCodec::fromAnsi(raw);
        // Blank lines are dropped and so are not written back. Any other line is kept as its
        // original bytes, even when it is not a record.
        if (text.trimmed().isEmpty()) continue;
        Line l;
        l.bytes = raw;
        l.isRecord = parse(text, &l.record);
        lines_ << l;
    }
    return status_ = ReadStatus::Ok;
}

QList<PrinterRecord> PrinterList::records() const {
    QList<PrinterRecord> out;
    for (const Line& l : lines_)
        if (l.isRecord) out << l.record;
    return out;
}

int PrinterList::recordCount() const {
    return int(std::count_if(lines_.begin(), lines_.end(), [](const Line& l) { return l.isRecord; }));
}

int PrinterList::skippedCount() const {
    return int(lines_.size()) - recordCount();
}

int PrinterList::rowOf(const PrinterRecord& record, int hint) const {
    const QList<PrinterRecord> all = records();
    // The hint wins when it matches. With equal records at rows 1 and 3, hint 3 gives 3 and hint 0
    // gives 1.
    if (hint >= 0 && hint < all.size() && all[hint].samePrinter(record)) return hint;
    for (int i = 0; i < all.size(); ++i)
        if (all[i].samePrinter(record)) return i;
    return -1;
}

int PrinterList::lineOfRecord(int index) const {
    if (index < 0) return -1;
    for (int i = 0; i < lines_.size(); ++i)
        if (lines_[i].isRecord && index-- == 0) return i;
    return -1;
}

bool PrinterList::encodedLine(const PrinterRecord& record, Line* line) {
    const QString text = record.line();
    // The whole line is checked, so no field is silently altered. On failure *line is untouched,
    // so replace keeps the old line.
    if (!fitsCodePage(text)) return false;
    *line = Line{AnsiCodec::toAnsi(text), true, record};
    return true;
}

bool PrinterList::append(const PrinterRecord& record) {
    Line l;
    if (!encodedLine(record, &l)) return false;
    lines_ << l;
    return true;
}

bool PrinterList::replace(int index, const PrinterRecord& record) {
    const int i = lineOfRecord(index);
    if (i < 0) return false;
    return encodedLine(record, &lines_[i]);
}

bool PrinterList::remove(int index) {
    const int i = lineOfRecord(index);
    if (i < 0) return false;
    lines_.removeAt(i);
    return true;
}

bool PrinterList::write(const QString& path, bool leadingEmptyLine, QString* error) const {
    QByteArray bytes;
    // read skips this blank line, so a file written with it reads back the same records.
    if (leadingEmptyLine) bytes += "\r\n";
    for (const Line& l : lines_)
        bytes += l.bytes + "\r\n";

    // QSaveFile writes a temporary file beside the target, syncs it and renames it over the target on
    // commit; until then the old file is untouched.
    QSaveFile file(path);
    // Cancelling keeps commit from ever replacing the target, so the old file stays as it was.
    auto fail = [&](const QString& why) {
        file.cancelWriting();
        if (error) *error = why;
        return false;
    };
    if (!file.open(QIODevice::WriteOnly)) return fail(file.errorString());
    // A short write counts as a failure, just like an error.
    if (file.write(bytes) != bytes.size()) return fail(file.errorString());
    if (beforeCommitHook() && !beforeCommitHook()(file))
        return fail(QStringLiteral("the save was abandoned"));
    if (!file.commit()) {
        if (error) *error = file.errorString();
        return false;
    }
    return true;
}

PrinterList::ChangeResult PrinterList::change(const QString& path,
                                              const std::function<ChangeStatus(PrinterList&)>& edit,
                                              bool leadingEmptyLine, PrinterList* result) {
    PrinterList list;
    auto done = [&](ChangeStatus status, const QString& reason = {}) {
        if (result) *result = list;
        return ChangeResult{status, reason};
    };
    // Every window and process that goes through change() takes the same lock file, so their
    // changes run one after another.
    QLockFile lock(path + QStringLiteral(".lock"));
    // Waits up to kLockWaitMs (30 s). LockFailedError means another holder kept the lock; any
    // other error means the lock file could not be made. The list is still read so the result
    // shows the current file.
    if (!lock.tryLock(kLockWaitMs)) {
        const QString why =
            lock.error() == QLockFile::LockFailedError
                ? QStringLiteral("another program keeps the printer list locked")
                : QStringLiteral("the lock file %1 cannot be created").arg(path + QStringLiteral(".lock"));
        list.read(path);
        return done(ChangeStatus::Locked, why);
    }
    // Missing goes on to `edit`, which sees it in readStatus() and may create the file. Only
    // Unreadable stops here.
    if (list.read(path) == ReadStatus::Unreadable) return done(ChangeStatus::Unreadable);
    const ChangeStatus status = edit(list);
    if (status != ChangeStatus::Ok) return done(status);
    // Safe to delete here: the lock means no other save is still writing its temporary.
    removeStaleTemporaries(path);
    QString why;
    if (!list.write(path, leadingEmptyLine, &why)) {
        // The failed save left the old file in place, so re-reading gives the result what the file
        // really holds.
        list.read(path); // what the file still holds
        return done(ChangeStatus::SaveFailed, why);
    }
    return done(ChangeStatus::Ok);
}

PrinterList::ChangeStatus PrinterList::addDefaultIfEmpty(PrinterList& list,
                                                         const PrinterRecord& defaultRecord) {
    if (list.recordCount() > 0) return ChangeStatus::Unchanged;
    return list.append(defaultRecord) ? ChangeStatus::Ok : ChangeStatus::NotEncodable;
}

QString PrinterList::changeMessage(const ChangeResult& result) {
    switch (result.status) {
    case ChangeStatus::Missing:
        // The file name goes in front of the language text; no placeholder is replaced.
        return QStringLiteral("PrinterList.txt") + LangText("_Err_FileNotExist");
    case ChangeStatus::Unreadable:
        return LangText("FormMain_Mobile_MSGListUnreadable").replace("{0}", filePath());
    case ChangeStatus::Locked:
    case ChangeStatus::SaveFailed:
        return LangText("FormMain_Mobile_MSGSaveFailed").replace("{0}", result.reason);
    case ChangeStatus::NotEncodable:
        return LangText("FormPrinterManage_MSGNotInCodePage")
            .replace("{0}", QString::number(AnsiCodec::codePage()));
    case ChangeStatus::Ok:
    case ChangeStatus::Unchanged:
    // These three give an empty text; the caller words them itself.
    case ChangeStatus::NoSuchRow:
        break;
    }
    return QString();
}

void PrinterList::setBeforeCommitHook(std::function<bool(QIODevice&)> hook) {
    beforeCommitHook() = std::move(hook);
}
