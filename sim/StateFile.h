#pragma once
#include "SimState.h"

#include <QByteArray>
#include <QString>
#include <map>
#include <vector>

// The --state file: one "key=hex bytes" line per parameter key, one "nv-image=W,H,hex rows" line per
// stored NV image in number order (rows top down, (W+7)/8 bytes each, leftmost dot in the high bit), one
// "stored-file=F|N,name hex,data hex" line per stored TSPL file and a "block=hex bytes" line with the
// parameter block. A missing file is an empty state. Image, file and block lines are read into `images`,
// `files` and `block` when they are given.
bool loadState(const QString& path, std::map<int, QByteArray>* keys, QString* error,
               std::vector<SimRaster>* images = nullptr, StoredFileMemory* files = nullptr,
               QByteArray* block = nullptr);
// Written to a temporary file and renamed, so a crash never leaves half a file. An empty block is left out.
bool saveState(const QString& path, const std::map<int, QByteArray>& keys, QString* error,
               const std::vector<SimRaster>& images = {}, const StoredFileMemory* files = nullptr,
               const QByteArray& block = {});
// Whether the state can be saved at `path` (its folder takes the temporary file that is renamed over it);
// nothing is left behind.
bool checkStateWritable(const QString& path, QString* error);
