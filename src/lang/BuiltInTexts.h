#pragma once
#include <QString>
#include <QStringList>

// English texts built into the program for the messages that prtutil and the start-up can show (port,
// read and write failures, the printer list and files-folder problems, refused texts). LangText falls
// back to them when the language file is missing, damaged or lacks the key, so a failure never reads as
// a bare ":3". Every other text stays empty in that case. Thread-safe.
namespace BuiltInTexts {

// The built-in text of a language key; empty when there is none.
QString text(const QString& key);
// Every key that has a built-in text.
QStringList keys();

} // namespace BuiltInTexts
