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

// The key-table keys the program names; the table also holds every "Lang_All_"/"Lang_Pos_" key of the
// current language section.
const QStringList& namedKeys();
// Reads the table's texts of the current language: through ReadLanguageText for every key of the table
// when the companion language library offers "LangReadIni" (it may know texts the file lacks), else from
// the INI file. Returns the number of keys that have a text (or are present, though empty, in the file).
int load();
// A key-table text; key names compare without case (INI rules). Empty when missing.
QString text(const QString& key);

} // namespace KeyTable

// The companion library's "LangReadIni" when present (cut at 255 characters), else ReadFilesIni.
QString ReadLanguageText(const QString& file, const QString& section, const QString& key);
