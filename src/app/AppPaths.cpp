/*
 * Finds the program's folders. resolveFilesDir tries, in turn, an explicit option, a writable
 * files/ beside the executable, and a per-user folder seeded from read-only defaults. The debug
 * checks look for marker files in the debug root and the executable's folder.
 */
#include "app/AppPaths.h"

#include "app/DebugMarkers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace AppPaths {

QString withSlash(const QString& dir) {
    // An empty folder stays empty instead of becoming "/".
    if (dir.isEmpty() || dir.endsWith('/')) return dir;
    return dir + '/';
}

QString resolveFilesDir(const QString& exeDir, const QString& filesDirOption) {
    if (!filesDirOption.isEmpty()) return withSlash(QDir(filesDirOption).absolutePath());
    // exeDir must already end with '/': "/opt/app/" gives "/opt/app/files/".
    const QString beside = exeDir + "files/";
    const QFileInfo info(beside);
    if (info.isDir() && info.isWritable()) return beside;

    const QString user =
        withSlash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)) + "printer-utility/files/";
    QDir().mkpath(user);
    // A files/ folder beside the executable that exists but is not writable still supplies the
    // defaults.
    QString defaults = info.isDir() ? beside : exeDir + "../share/printer-utility/files/";
    const QDir src(defaults);
    for (const QString& name : src.entryList(QDir::Files)) {
        // Files the user already has are kept, so their edits survive; only missing ones are
        // copied.
        if (QFileInfo::exists(user + name)) continue;
        // Installed defaults are read-only; the user's copies must be writable (the printer list is saved).
        if (QFile::copy(src.filePath(name), user + name))
            QFile::setPermissions(user + name, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                   QFile::ReadOther);
    }
    return user;
}

QString debugRoot() {
    return withSlash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)) + kDebugRootName;
}

bool hasDebugMarker(const QString& root) { return QFileInfo::exists(root + kDebugMarker1); }

bool hasBothDebugMarkers(const QString& root, const QString& exeDir) {
    return hasDebugMarker(root) && QFileInfo::exists(exeDir + kDebugMarker2);
}

} // namespace AppPaths
