/*
 * Locates the program's folders and keeps a per-user copy of the default configuration files up to
 * date. resolveFilesDir picks the files folder, and when it falls back to the per-user folder it
 * calls refreshUserFiles. That function compares the SHA-256 of the installed file, of the user's
 * copy and of the manifest entry recorded at the last copy. The manifest is a sha256sum-style text
 * file that updateManifest rewrites in sorted order after each refresh. The other helpers pick
 * shipped folders beside the executable or under the installed share and lib folders, and test for
 * the debug marker files.
 */
#include "base/AppPaths.h"

#include "base/AppContext.h"
#include "base/DebugMarkers.h"
#include "base/InstallLayout.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QStandardPaths>
#include <optional>

namespace {
constexpr char kPrinterList[] = "PrinterList.txt";
constexpr char kInstalledDataDir[] = "../share/printer-utility/";

// `exeDir`/`beside`/ when that folder exists, else `installed` relative to `exeDir`.
QString besideOrInstalled(const QString& exeDir, const QString& beside, const QString& installed) {
    return QFileInfo(exeDir + beside).isDir() ? exeDir + beside : exeDir + installed;
}

std::optional<QByteArray> readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    return f.readAll();
}

QByteArray checksum(const QByteArray& content) {
    return QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex();
}

// Lines "<sha256 hex>  <file name>", as sha256sum writes them.
QHash<QString, QByteArray> readManifest(const QString& path) {
    QHash<QString, QByteArray> sums;
    const std::optional<QByteArray> content = readAll(path);
    if (!content) return sums;
    for (const QByteArray& line : content->split('\n')) {
        // Example: "ab12  PrinterList.txt" gives gap 4, key "PrinterList.txt" and value "ab12". A
        // line without two spaces, or one that starts with them, is skipped, so blank and
        // malformed lines are ignored.
        const qsizetype gap = line.indexOf("  ");
        if (gap <= 0) continue;
        sums.insert(QString::fromUtf8(line.mid(gap + 2)).trimmed(), line.left(gap));
    }
    return sums;
}

bool writeCopy(const QString& path, const QByteArray& content) {
    QSaveFile f(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old copy as it was.
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size() || !f.commit()) return false;
    // Installed defaults may be read-only; the user's copies must be writable (the printer list is saved).
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return true;
}

// Re-reads the manifest and saves it with `updates` applied, atomically.
void updateManifest(const QString& path, const QHash<QString, QByteArray>& updates) {
    // Reading the manifest again and merging into it keeps the entries of files not touched in
    // this run; an update for a name already listed replaces its old sum.
    QHash<QString, QByteArray> sums = readManifest(path);
    for (auto it = updates.cbegin(); it != updates.cend(); ++it)
        sums.insert(it.key(), it.value());
    QStringList names = sums.keys();
    names.sort();
    QByteArray text;
    for (const QString& name : names)
        text += sums.value(name) + "  " + name.toUtf8() + '\n';
    writeCopy(path, text);
}
} // namespace

namespace AppPaths {

QString withSlash(const QString& dir) {
    if (dir.isEmpty() || dir.endsWith('/')) return dir;
    return dir + '/';
}

QString resolveFilesDir(const QString& exeDir, const QString& filesDirOption, QStringList* refreshed) {
    // An explicit folder is made absolute and used as given, without being created or refreshed;
    // *refreshed is left unchanged on this path and on the next.
    if (!filesDirOption.isEmpty()) return withSlash(QDir(filesDirOption).absolutePath());
    const QString beside = exeDir + "files/";
    const QFileInfo info(beside);
    if (info.isDir() && info.isWritable()) return beside;

    const QString user = withSlash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)) +
                         "printer-utility/files/";
    QDir().mkpath(user);
    // When files/ exists beside the executable but is not writable, it serves as the source of
    // defaults; otherwise the installed share folder does.
    const QStringList replaced =
        refreshUserFiles(info.isDir() ? beside : exeDir + kInstalledDataDir + "files/", user);
    if (refreshed) *refreshed = replaced;
    return user;
}

QStringList refreshUserFiles(const QString& defaultsDir, const QString& userDir) {
    QStringList replaced;
    QHash<QString, QByteArray> updates; // file name -> checksum of the default copied now
    const QHash<QString, QByteArray> recorded = readManifest(userDir + kDefaultsManifest);
    const QDir src(defaultsDir);
    for (const QString& name : src.entryList(QDir::Files)) {
        if (name == QLatin1String(kDefaultsManifest)) continue;
        const std::optional<QByteArray> content = readAll(src.filePath(name));
        if (!content) continue;
        const QByteArray installed = checksum(*content);
        const QString target = userDir + name;
        // A missing file is copied and its checksum recorded; this includes PrinterList.txt on the
        // first run.
        if (!QFileInfo::exists(target)) {
            if (writeCopy(target, *content)) updates.insert(name, installed);
            continue;
        }
        if (name == QLatin1String(kPrinterList)) continue;
        const std::optional<QByteArray> mine = readAll(target);
        if (!mine) continue;
        const QByteArray current = checksum(*mine);
        const auto was = recorded.constFind(name);
        // Three cases follow. With no recorded sum, the sum is recorded only when the copy matches
        // the installed file, so later updates can apply. When the copy is unchanged since it was
        // recorded and the installed file has changed, the copy is replaced. Anything else, such
        // as a user edit, leaves the copy and its record alone.
        if (was == recorded.cend()) {
            // Copied before checksums were kept: known unchanged only when it equals the installed file.
            if (current == installed) updates.insert(name, installed);
        } else if (current == *was && installed != *was) {
            if (writeCopy(target, *content)) {
                updates.insert(name, installed);
                replaced << name;
            }
        }
    }
    if (!updates.isEmpty()) updateManifest(userDir + kDefaultsManifest, updates);
    return replaced;
}

QString filesDirProblem(const QString& dir) {
    const QFileInfo info(dir);
    if (!info.exists()) return QStringLiteral("it does not exist");
    if (!info.isDir()) return QStringLiteral("it is not a folder");
    // Listing and opening the files inside a folder also needs execute (search) permission, hence
    // the second test.
    if (!info.isReadable() || !info.isExecutable()) return QStringLiteral("it cannot be read");
    return {};
}

QString filesDirProblemText(const QString& dir) {
    const QString why = filesDirProblem(dir);
    if (why.isEmpty()) return {};
    // {1} is replaced first so that a path containing the text "{1}" is not altered by the second
    // replacement.
    return LangText(QStringLiteral("_Err_FilesDir"))
        .replace(QStringLiteral("{1}"), why)
        .replace(QStringLiteral("{0}"), QDir::toNativeSeparators(QDir::cleanPath(dir)));
}

QString iconsDir(const QString& exeDir) {
    return besideOrInstalled(exeDir, QStringLiteral("icons/"), kInstalledDataDir + QStringLiteral("icons/"));
}

QString companionDir(const QString& exeDir) {
    return besideOrInstalled(exeDir, QStringLiteral("PrtDll/"), QString::fromLatin1(kInstalledCompanionDir));
}

QString moduleDir(const QString& exeDir) {
    return besideOrInstalled(exeDir, QStringLiteral("modules/"), QString::fromLatin1(kInstalledCompanionDir));
}

QString debugRoot() {
    return withSlash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)) + kDebugRootName;
}

bool hasDebugMarker(const QString& root) {
    return QFileInfo::exists(root + kDebugMarker1);
}

bool hasBothDebugMarkers(const QString& root, const QString& exeDir) {
    return hasDebugMarker(root) && QFileInfo::exists(exeDir + kDebugMarker2);
}

} // namespace AppPaths
