#pragma once
#include <QByteArray>
#include <QStringList>
#include <map>

// The files a TSPL printer stores (DOWNLOAD), in flash ("F") and in the plain memory ("N"), with their
// space figures and the faults a test may ask for. Kept by --state.
struct StoredFileMemory {
    std::map<QByteArray, QByteArray> flash, dram; // by name: a program's lines or a file's data
    qint32 flashTotal = 4 * 1024 * 1024;
    qint32 dramTotal = 256 * 1024;

    // Faults.
    bool shortSpace = false;   // the space reply is 12 bytes instead of 16
    bool noCr = false;         // the list reply lacks its CR
    bool hostileNames = false; // the list also names "*" and A"B
    bool dropMidFile = false;  // the printer hangs up once half of a download's data came

    QStringList runs; // names run, in order

    qint32 freeOf(const std::map<QByteArray, QByteArray>& memory, qint32 total) const {
        qint64 used = 0;
        for (const auto& [name, data] : memory)
            used += data.size();
        return qint32(qMax<qint64>(0, total - used));
    }
};
