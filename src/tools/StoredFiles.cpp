/*
 * Builds the TSPL lines that list, measure, run, kill and download stored files, and parses the
 * list and space replies. runLine and killLine quote the name they are given and expect it to have
 * passed nameUsable already.
 */
#include "tools/StoredFiles.h"

#include <QtEndian>

namespace StoredFiles {

QByteArray listQuery(FileMemory m) {
    return m == FileMemory::Flash ? QByteArray("ZZZFILES F\r\n") : QByteArray("ZZZFILES N\r\n");
}
QByteArray spaceQuery() {
    return QByteArray("ZZZFILESSIZE\r\n");
}
QByteArray downloadPrefix(FileMemory m) {
    return m == FileMemory::Flash ? QByteArray("DOWNLOAD F,") : QByteArray("DOWNLOAD ");
}
namespace {
QByteArray killPrefix(FileMemory m) {
    return m == FileMemory::Flash ? QByteArray("KILL F,") : QByteArray("KILL ");
}
QByteArray quoted(const QByteArray& name) {
    return '"' + name + '"';
}
} // namespace
QByteArray killAllLine(FileMemory m) {
    return killPrefix(m) + "\"*\"\r\n";
}
QByteArray killBothLines() {
    return killAllLine(FileMemory::Dram) + killAllLine(FileMemory::Flash);
}

QList<QByteArray> parseList(const QByteArray& reply) {
    // A reply of one byte gives no names, even when that byte could be a name.
    if (reply.size() <= 1) return {};
    qsizetype end = 0;
    // Example: "A.BAS,B.DAT,\r\n" stops at the CR and gives "A.BAS", "B.DAT" and an empty piece; a
    // space would also end the list.
    while (end < reply.size() && static_cast<unsigned char>(reply[end]) > 32)
        ++end;
    return reply.first(end).split(',');
}

bool nameUsable(const QByteArray& name) {
    if (name.isEmpty()) return false;
    for (char ch : name) {
        const auto b = static_cast<unsigned char>(ch);
        // Bytes 80h and above pass.
        if (b < 0x21 || b == 0x7F || b == '"' || b == '*' || b == '?') return false;
    }
    return true;
}

QByteArray runLine(const QByteArray& name) {
    return "RUN " + quoted(name) + "\r\n";
}
QByteArray killLine(FileMemory m, const QByteArray& name) {
    return killPrefix(m) + quoted(name) + "\r\n";
}

std::optional<Space> parseSpace(const QByteArray& reply, FileMemory m) {
    if (reply.size() != 16) return std::nullopt;
    // Flash is read from bytes 0-7 and the plain memory from bytes 8-15; each half holds the total
    // and then the free space.
    const char* half = reply.constData() + (m == FileMemory::Flash ? 0 : 8);
    return Space{qFromLittleEndian<qint32>(half), qFromLittleEndian<qint32>(half + 4)};
}

QString spaceText(const QString& pattern, const Space& s) {
    QString text = pattern;
    text.replace(QLatin1String("{0}"), QString::number(s.freeKB()));
    return text.replace(QLatin1String("{1}"), QString::number(s.totalKB()));
}

std::optional<QByteArray> downloadName(const QByteArray& content) {
    if (!content.startsWith('"')) return std::nullopt;
    // Example: "\"LOGO.BMP\",..." gives LOGO.BMP, while "\"\"" gives an empty name, which
    // nameUsable refuses.
    const qsizetype close = content.indexOf('"', 1);
    if (close < 0) return std::nullopt;
    const QByteArray name = content.mid(1, close - 1);
    if (!nameUsable(name)) return std::nullopt;
    return name;
}

} // namespace StoredFiles
