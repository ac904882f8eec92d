#pragma once
#include <QByteArray>
#include <QString>

// The "system ANSI code page" of the printers' world: command texts, text files and logs are single-byte
// (or DBCS) text in this code page. Conversions use iconv; unknown code pages fall back to Latin-1 so a
// conversion never fails. Thread-safe (each call opens its own converter).
namespace AnsiCodec {

// The code page in force: set once at start-up (Option.ini "AnsiCodePage", else from the UI language).
int codePage();
void setCodePage(int codePage);
// 2052→936, 1028→950, 1041→932, 1049→1251, others 1252.
int codePageForLanguage(const QString& languageId);

QByteArray toAnsi(const QString& text);
QString fromAnsi(const QByteArray& bytes);

// Named Windows code pages (936, 950, 932, 1250–1258, 437, 850, 866, 874, 949 …; 65001 is UTF-8).
QByteArray encode(const QString& text, int codePage);
QString decode(const QByteArray& bytes, int codePage);
// The iconv name of a Windows code page, empty when unknown.
QByteArray iconvName(int codePage);

} // namespace AnsiCodec
