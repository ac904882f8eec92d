#pragma once
#include <QString>

// Where the program's folders are. ExeDir is the executable's folder. FilesDir is, in order: the folder
// given with --files-dir; files/ beside the executable when it exists and is writable (the portable
// layout); else a per-user data folder seeded with any missing file from the installed defaults
// (files/ beside the executable, else <prefix>/share/printer-utility/files). All folders end with '/'.
namespace AppPaths {

QString withSlash(const QString& dir);
// Resolves FilesDir as above; creates and fills the per-user folder when that is the one chosen.
QString resolveFilesDir(const QString& exeDir, const QString& filesDirOption);
// The per-user debug root (see DebugMarkers.h).
QString debugRoot();
// First marker in the debug root.
bool hasDebugMarker(const QString& debugRoot);
// Both markers: the first in the debug root, the second in ExeDir.
bool hasBothDebugMarkers(const QString& debugRoot, const QString& exeDir);

} // namespace AppPaths
