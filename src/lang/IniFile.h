#pragma once
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// Windows private-profile reading: section and key names compare without case; the first matching
// section and the first matching key in it win; values are trimmed and lose one pair of enclosing quotes;
// lines beginning with ';' are comments; no escapes, no continuation lines, ',' means nothing. Anything
// missing reads as empty. Files are UTF-8 (with or without BOM), UTF-16LE with BOM, else the ANSI code
// page in force when it is read. Parsed files are cached by path, size and modification time (and, for an
// ANSI file, the code page it was decoded with), so repeated reads cost a stat() and a hash look-up, and a
// changed file or code page is seen at once. Thread-safe.
namespace IniFile {

QString read(const QString& path, const QString& section, const QString& key);
// Every key of a section in file order (first occurrence of each), empty when missing.
QStringList keys(const QString& path, const QString& section);
// Every key of a section with its value, in file order (first occurrence of each key); one cache look-up
// for the whole section.
QList<QPair<QString, QString>> entries(const QString& path, const QString& section);
// The same reading of a file's bytes already read (one that went through a check of its own); not
// cached.
QList<QPair<QString, QString>> entriesIn(const QByteArray& raw, const QString& section);
// Drops the cache (tests, and after the program writes a file itself).
void clearCache();

} // namespace IniFile
