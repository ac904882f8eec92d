#pragma once
#include <QHash>
#include <QString>
#include <QStringList>

// The shared texts read once during the configuration load (LoadCommonTexts) and the key table
// ("Lang_All_…" and "Lang_Pos_…" texts), reached by key for the rest of the run.
namespace CommonTexts {

// The 63 keys of LoadCommonTexts, in the order they are read.
const QStringList& keys();
// Reads the 63 texts of the current language (LangText) into the shared store.
void load();
// A text loaded by load(); empty when not loaded or missing.
QString text(const QString& key);

} // namespace CommonTexts

namespace KeyTable {

// Reads every "Lang_All_" and "Lang_Pos_" key of the current language section through ReadLanguageText
// (the companion language library when it offers "LangReadIni", else the INI file). Returns the count.
int load();
// A key-table text; empty when missing.
QString text(const QString& key);
// All loaded keys (for tests and the key check).
QStringList loadedKeys();

} // namespace KeyTable

// The companion library's "LangReadIni" when present (cut at 255 characters), else ReadFilesIni.
QString ReadLanguageText(const QString& file, const QString& section, const QString& key);
