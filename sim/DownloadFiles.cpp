/*
 * Mirrors stored downloads into files under the given directory; any failure to open or seek is
 * silently ignored.
 */
#include "DownloadFiles.h"

#include <QDir>
#include <QFile>

namespace DownloadFiles {
namespace {
// A stored vector-font name comes from the host: never a path.
bool plainName(const QByteArray& name) {
    // Rejects names that could leave the directory or be cut short: empty, ".", "..", any slash
    // and any NUL.
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') && !name.contains('\\') &&
           !name.contains('\0');
}
} // namespace

void write(const QString& dir, const QByteArray& name, qint64 offset, QByteArrayView data, bool restart) {
    if (dir.isEmpty() || !plainName(name)) return;
    QFile f(QDir(dir).filePath(QString::fromLatin1(name)));
    // Without restart the file is opened for update, so data lands at offset among the earlier
    // bytes.
    if (!f.open(restart ? QIODevice::WriteOnly | QIODevice::Truncate : QIODevice::ReadWrite)) return;
    if (f.seek(offset)) f.write(data.data(), data.size());
}

void remove(const QString& dir, const QByteArray& name) {
    if (dir.isEmpty() || !plainName(name)) return;
    QFile::remove(QDir(dir).filePath(QString::fromLatin1(name)));
}
} // namespace DownloadFiles
