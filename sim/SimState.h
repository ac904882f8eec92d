#pragma once
#include "DownloadStore.h"
#include "KeyZone.h"
#include "ModelProfile.h"
#include "RfidReader.h"
#include "StoredFileMemory.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

// A picture as the printer stores it: dots[y * width + x] is 1 for a black dot.
struct SimRaster {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> dots;
    bool dot(int x, int y) const { return dots[static_cast<std::size_t>(y) * width + x] != 0; }
};

// What ESC/POS commands left in the printer.
struct EscPosState {
    int alignment = 0;                          // ESC a
    std::vector<SimRaster> nvBitImages;         // FS q, number n is index n-1
    int refusedDefinitions = 0;                 // FS q beyond the NV image memory (nothing stored)
    std::map<int, int> nvPrints;                // FS p: image number -> times printed
    std::map<QByteArray, SimRaster> nvGraphics; // GS ( L fn 67, by the two key bytes
    QStringList printed;                        // "FS p 1 0", "GS ( L print AB", ...
};

// One finished print on the printer's paper: what kind of job ("TSPL label 40 mm,30 mm", "self-test",
// "text" ...) and its text lines.
struct PaperEntry {
    QString kind;
    QStringList lines;
};

// The printer's state that protocol handlers read and change. Handlers append replies to `replies`;
// the printer sends them after the handler returns (faults apply there).
struct SimState {
    ModelProfile profile;
    QByteArray replies;
    std::vector<std::pair<int, QByteArray>> laterReplies; // (delay ms, bytes): readable that much later
    EscPosState esc;
    std::vector<PaperEntry> paper;  // prints, self-tests and printed NV images, oldest first
    QString paperDir;               // --paper: where printed NV images go as PNG files (empty: nowhere)
    std::map<int, QByteArray> keys; // parameter keys, kept by --state
    KeyZone keyZone;                // the key protocol's model data, test settings and record
    bool hangUp = false;            // set by a handler: the printer drops the connection now
    DownloadStore downloads;        // font libraries, firmware and vector fonts received
    RfidReader rfid;                // the RFID reader and its tag
    StoredFileMemory files;         // TSPL files stored in flash and in the plain memory, kept by --state
};
