#pragma once
#include "base/CompanionLibraries.h"
#include "support/TestApp.h"

#include <QDir>
#include <QFile>

// Copies our companion command library from the build folder into the test's program folder
// (PrtDll/ beside files/, so the library finds files/Permissions.ini of the test) and loads it.
inline bool InstallCompanion(TestApp& app, CompanionLibraries& companion) {
    QDir().mkpath(app.ctx.g.exeDir + "PrtDll"); // first: the library's path depends on the folder
    const QString target = CompanionLibraries::commandLibraryPath(app.ctx.g.exeDir);
    if (!QFile::exists(target) && !QFile::copy(QStringLiteral(PRT_COMMANDS_LIBRARY), target)) return false;
    companion.load(app.ctx.g.exeDir);
    app.ctx.companion = &companion;
    return companion.hasCommands();
}
