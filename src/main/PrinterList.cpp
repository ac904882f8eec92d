#include "main/PrinterList.h"

#include "app/AppContext.h"
#include "lang/AnsiCodec.h"

#include <QFile>
#include <QSaveFile>
#include <algorithm>

namespace {
std::function<bool(QIODevice&)>& beforeCommitHook() {
    static std::function<bool(QIODevice&)> hook;
    return hook;
}
} // namespace

QString PrinterRecord::line() const {
    return name + QLatin1Char('|') + portType + QLatin1Char('|') + descriptor + QLatin1Char('|') + notes;
}

QString PrinterList::filePath() { return app().g.filesDir + QStringLiteral("PrinterList.txt"); }

bool PrinterList::parse(const QString& line, PrinterRecord* record) {
    const QStringList fields = line.split(QLatin1Char('|'));
    if (fields.size() < 3) return false;
    record->name = fields[0];
    record->portType = fields[1];
    record->descriptor = fields[2];
    record->notes = fields.size() > 3 ? fields[3] : QString();
    return true;
}

PrinterRecord PrinterList::defaultRecord(const QStringList& modelNames) {
    return {modelNames.value(0), QStringLiteral("USB"), QStringLiteral("USB"), QString()};
}

bool PrinterList::isFieldSafe(const QString& text) {
    return !text.contains(QLatin1Char('|')) && !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'));
}

PrinterList::ReadStatus PrinterList::read(const QString& path) {
    lines_.clear();
    QFile file(path);
    if (!file.exists()) return ReadStatus::Missing;
    if (!file.open(QIODevice::ReadOnly)) return ReadStatus::Unreadable;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return ReadStatus::Unreadable;
    for (QString text : AnsiCodec::fromAnsi(bytes).split(QLatin1Char('\n'))) {
        if (text.endsWith(QLatin1Char('\r'))) text.chop(1);
        if (text.trimmed().isEmpty()) continue;
        Line l;
        l.text = text;
        l.isRecord = parse(text, &l.record);
        lines_ << l;
    }
    return ReadStatus::Ok;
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

int PrinterList::skippedCount() const { return int(lines_.size()) - recordCount(); }

int PrinterList::lineOfRecord(int index) const {
    if (index < 0) return -1;
    for (int i = 0; i < lines_.size(); ++i)
        if (lines_[i].isRecord && index-- == 0) return i;
    return -1;
}

void PrinterList::append(const PrinterRecord& record) { lines_ << Line{record.line(), true, record}; }

bool PrinterList::replace(int index, const PrinterRecord& record) {
    const int i = lineOfRecord(index);
    if (i < 0) return false;
    lines_[i] = Line{record.line(), true, record};
    return true;
}

bool PrinterList::remove(int index) {
    const int i = lineOfRecord(index);
    if (i < 0) return false;
    lines_.removeAt(i);
    return true;
}

bool PrinterList::write(const QString& path, bool leadingEmptyLine, QString* error) const {
    QString text;
    if (leadingEmptyLine) text += QStringLiteral("\r\n");
    for (const Line& l : lines_) text += (l.isRecord ? l.record.line() : l.text) + QStringLiteral("\r\n");

    // QSaveFile writes a temporary file beside the target, syncs it and renames it over the target on
    // commit; until then the old file is untouched.
    QSaveFile file(path);
    auto fail = [&](const QString& why) {
        file.cancelWriting();
        if (error) *error = why;
        return false;
    };
    if (!file.open(QIODevice::WriteOnly)) return fail(file.errorString());
    const QByteArray bytes = AnsiCodec::toAnsi(text);
    if (file.write(bytes) != bytes.size()) return fail(file.errorString());
    if (beforeCommitHook() && !beforeCommitHook()(file)) return fail(QStringLiteral("the save was abandoned"));
    if (!file.commit()) {
        if (error) *error = file.errorString();
        return false;
    }
    return true;
}

void PrinterList::setBeforeCommitHook(std::function<bool(QIODevice&)> hook) { beforeCommitHook() = std::move(hook); }
