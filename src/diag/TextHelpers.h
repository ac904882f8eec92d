#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// Small text and file helpers shared by the forms. Thread-safe except fileNameCheck, which reads the
// language file through app() (GUI thread).

// The text in the given Windows code page (65001 is UTF-8); a character the code page lacks becomes '?'
// (check with codePageCheck before sending).
QByteArray codePageBytes(const QString& text, int codePage);

// How often `needle` occurs in `haystack`, ignoring case; occurrences do not overlap. 0 for an empty
// needle.
int countSubstring(const QString& haystack, const QString& needle);

// Checks a file name that is sent to a printer. Returns the error text, empty when the name is fine:
// longer than maxLength characters: the "_Err_FileNameLength" text with "{0}" replaced by maxLength + 1;
// containing a blank or a character above 255: the "msgASCIIFileName" text.
QString fileNameCheck(const QString& name, int maxLength);
// Checks a text before it is sent in `codePage` (65001 for UTF-8). Returns the error text, empty when the
// code page carries every character: the "_Err_TextCodePage" text with "{0}" replaced by `what` (the
// field's label, or the text itself in quotes) and "{1}" by the characters it cannot carry.
QString codePageCheck(const QString& what, const QString& text, int codePage);

// The value formatted with `digits` decimals (negative counts as 0) and read back.
double roundTo(int digits, double value);

// The text cut at each occurrence of separator; empty pieces are dropped. An empty separator gives the
// whole text (when not empty).
QStringList splitText(const QString& text, const QString& separator);

// Lines of a text file in the ANSI code page (CR LF or LF): lines that are blank after trimming are
// dropped, the others kept untrimmed. On a read error the lines read so far are returned and, when
// `error` is given, it receives the reason (empty on success).
QStringList textFileToList(const QString& path, QString* error = nullptr);

// The whole file, read in blocks of 1024 bytes; nullopt when it cannot be opened or read.
std::optional<QByteArray> fileToBytes(const QString& path);
