#pragma once
#include "SimState.h"

#include <QString>

// The printer's paper folder (--paper DIR): every finished print is appended to DIR/paper.txt (UTF-8, a
// "--- KIND" line and the printed lines); a printed picture is also saved as a PNG beside it.

// Appends the entry to DIR/paper.txt; nothing when dir is empty or cannot be written.
void appendPaperText(const QString& dir, const PaperEntry& entry);
// Saves the raster, black dots on white, as DIR/name; false when it cannot be written.
bool savePaperPicture(const QString& dir, const QString& name, const SimRaster& raster);
