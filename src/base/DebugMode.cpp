/*
 * Reads the debug marker files; finding both latches the run's debug mode on, never off.
 */
#include "base/DebugMode.h"

#include "base/AppContext.h"
#include "base/AppPaths.h"

bool HasDebugMarker() {
    return AppPaths::hasDebugMarker(app().g.debugRoot);
}

bool IsDebugMode() {
    RunGlobals& g = app().g;
    if (AppPaths::hasBothDebugMarkers(g.debugRoot, g.exeDir)) g.debugMode = true;
    return g.debugMode;
}
