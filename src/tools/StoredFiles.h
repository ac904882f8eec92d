#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// The files a TSPL label printer stores: its two memory positions, the replies of the "ZZZFILES" and
// "ZZZFILESSIZE" queries, and the lines that act on a file. A listed name goes back into RUN and KILL
// lines between double quotes, so only names that cannot change those lines are acted on. Pure data and
// functions; thread-safe.

// Entry 0 of the manager's position list is the flash memory ("F" forms), entry 1 the plain one.
enum class FileMemory { Flash = 0, Dram = 1 };

namespace StoredFiles {

QByteArray listQuery(FileMemory m);      // "ZZZFILES F\r\n" / "ZZZFILES N\r\n"
QByteArray spaceQuery();                 // "ZZZFILESSIZE\r\n"
QByteArray downloadPrefix(FileMemory m); // "DOWNLOAD F," / "DOWNLOAD "
QByteArray killAllLine(FileMemory m);    // "KILL F,\"*\"\r\n" / "KILL \"*\"\r\n"
QByteArray killBothLines();              // both memories in one write, plain first

// The list reply: nothing when it is shorter than two bytes; else its bytes up to the first byte of 32
// or less, split at every "," (empty pieces kept, as from a trailing comma). Names are kept as bytes.
QList<QByteArray> parseList(const QByteArray& reply);

// Whether a listed or typed name may be put between the quotes of a command: not empty, without '"',
// '*' or '?', and without bytes below 21h or the byte 7Fh.
bool nameUsable(const QByteArray& name);
// The lines for one usable name (the caller checks it): "RUN \"N\"\r\n", "KILL [F,]\"N\"\r\n".
QByteArray runLine(const QByteArray& name);
QByteArray killLine(FileMemory m, const QByteArray& name);

// The 16-byte space reply: per memory (flash first) two signed 32-bit little-endian values in bytes,
// the total and then the free space. nullopt for a reply of any other length.
struct Space {
    qint32 total = 0;
    qint32 free = 0;
    int totalKB() const { return total / 1024; } // towards zero, as shown
    int freeKB() const { return free / 1024; }
};
std::optional<Space> parseSpace(const QByteArray& reply, FileMemory m);
// The space pattern with "{0}" the free and "{1}" the total KiB.
QString spaceText(const QString& pattern, const Space& s);

// A local file sent with the download prefix must carry the rest of the command, so it begins with a
// quoted usable name. The name, or nullopt.
std::optional<QByteArray> downloadName(const QByteArray& content);
constexpr qint64 kMaxDownloadBytes = 64LL * 1024 * 1024;
constexpr int kPieceBytes = 1024;

} // namespace StoredFiles
