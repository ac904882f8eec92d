#pragma once
#include <QString>
#include <QStringList>

// Where the program's folders are. ExeDir is the executable's folder. FilesDir is, in order: the folder
// given with --files-dir; files/ beside the executable when it exists and is writable (the portable
// layout); else a per-user data folder kept up to date from the installed defaults (files/ beside the
// executable, else <prefix>/share/printer-utility/files; see refreshUserFiles). The program's other
// shipped folders follow the same rule: beside the executable in the build folder, else installed.
// All folders end with '/'.
namespace AppPaths {

QString withSlash(const QString& dir);
// Resolves FilesDir as above; creates and refreshes the per-user folder when that is the one chosen.
// *refreshed (optional) receives the names of the default files that were replaced by newer ones.
QString resolveFilesDir(const QString& exeDir, const QString& filesDirOption,
                        QStringList* refreshed = nullptr);
// Brings the per-user folder up to date with the installed defaults: a missing file is copied; an
// installed file that changed since it was copied replaces the user's copy only when the user has not
// changed that copy (the SHA-256 of every copied file is kept in kDefaultsManifest in the user folder);
// PrinterList.txt, once there, is never touched, nor is a file the user changed. Every write is atomic.
// Returns the names of the files that were replaced.
inline constexpr char kDefaultsManifest[] = ".installed-defaults";
QStringList refreshUserFiles(const QString& defaultsDir, const QString& userDir);
// Why `dir` cannot serve as the files folder ("it does not exist", "it is not a folder", "it cannot be
// read"); empty when it can.
QString filesDirProblem(const QString& dir);
// The "_Err_FilesDir" message naming `dir` and its problem; empty when the folder can serve.
QString filesDirProblemText(const QString& dir);
// The window icon's folder: icons/ beside the executable (the build folder), else the installed
// <prefix>/share/printer-utility/icons/.
QString iconsDir(const QString& exeDir);
// The companion libraries' folder: PrtDll/ beside the executable when it exists, else the installed
// <prefix>/lib/<multiarch>/printer-utility/.
QString companionDir(const QString& exeDir);
// The program's own modules (the picture decoder): modules/ beside the executable when it exists, else the
// installed <prefix>/lib/<multiarch>/printer-utility/ beside the companion library.
QString moduleDir(const QString& exeDir);
// The per-user debug root (see DebugMarkers.h).
QString debugRoot();
// First marker in the debug root.
bool hasDebugMarker(const QString& debugRoot);
// Both markers: the first in the debug root, the second in ExeDir.
bool hasBothDebugMarkers(const QString& debugRoot, const QString& exeDir);

} // namespace AppPaths
