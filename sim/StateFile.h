#pragma once
#include "SimState.h"

#include <QByteArray>
#include <QString>
#include <map>
#include <vector>

// The --state file: one "key=hex bytes" line per parameter key, and one "nv-image=W,H,hex rows" line per
// stored NV image in number order (rows top down, (W+7)/8 bytes each, leftmost dot in the high bit), and
// one "stored-file=F|N,name hex,data hex" line per stored TSPL file. A missing file is an empty state.
// Image and file lines are read into `images` and `files` when they are given.
bool loadState(const QString& path, std::map<int, QByteArray>* keys, QString* error,
               std::vector<SimRaster>* images = nullptr, StoredFileMemory* files = nullptr);
// Written to a temporary file and renamed, so a crash never leaves half a file.
bool saveState(const QString& path, const std::map<int, QByteArray>& keys, QString* error,
               const std::vector<SimRaster>& images = {}, const StoredFileMemory* files = nullptr);
// Whether the state can be saved at `path` (its folder takes the temporary file that is renamed over it);
// nothing is left behind.
bool checkStateWritable(const QString& path, QString* error);
