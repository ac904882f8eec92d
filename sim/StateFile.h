#pragma once
#include <QByteArray>
#include <QString>
#include <map>

// The --state file: one "key=hex bytes" line per parameter key. A missing file is an empty state.
bool loadState(const QString& path, std::map<int, QByteArray>* keys, QString* error);
// Written to a temporary file and renamed, so a crash never leaves half a file.
bool saveState(const QString& path, const std::map<int, QByteArray>& keys, QString* error);
// Whether the state can be saved at `path` (its folder takes the temporary file that is renamed over it);
// nothing is left behind.
bool checkStateWritable(const QString& path, QString* error);
