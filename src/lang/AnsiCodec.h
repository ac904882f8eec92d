#pragma once
#include <QByteArray>
#include <QString>

// The "system ANSI code page" of the printers' world: command texts, text files and logs are single-byte
// (or double-byte) text in this code page. Conversions use iconv. Thread-safe (each call opens its own
// converter).
//
// Nothing is lost either way:
// - Decoding never fails. A byte that is not valid text in the code page becomes the code unit
//   U+DC80 + byte (an unpaired low surrogate, which no real text holds), so encoding the text again gives
//   that byte back: a value read from the printer and written back unchanged keeps its bytes.
//   displayText() shows such bytes as U+FFFD.
// - Encoding never drops a character in silence: encodeChecked() names every character the code page
//   cannot carry; callers that send text refuse it (see unencodable()). The plain encode() writes '?' for
//   such a character, for logs and other places where a visible mark is the best that can be done.
namespace AnsiCodec {

// The code page in force. Decided once at start-up, before any file is decoded (Option.ini
// "AnsiCodePage", else codePageForSystemLanguage of the system locale).
int codePage();
void setCodePage(int codePage);
// The code page of a system language (a Windows language id of the OS locale): Chinese (PRC, Singapore)
// 936, Chinese (Taiwan, Hong Kong, Macao) 950, Japanese 932, Russian 1251, every other 1252.
int codePageForSystemLanguage(int windowsLanguageId);
// True for the code pages the codec can convert (iconvName non-empty).
bool isKnown(int codePage);

struct Encoded {
    QByteArray bytes;    // the text's bytes; '?' for each character listed below
    QString unencodable; // the characters the code page cannot carry, each once, in text order
    bool ok() const { return unencodable.isEmpty(); }
};
// Named Windows code pages (936, 950, 932, 1250–1258, 437, 850, 866, 874, 949 …; 65001 is UTF-8).
Encoded encodeChecked(const QString& text, int codePage);
QByteArray encode(const QString& text, int codePage);
// The characters of `text` that `codePage` cannot carry; empty when it can carry all.
QString unencodable(const QString& text, int codePage);
// Never fails; invalid bytes are kept as U+DC80 + byte (see above).
QString decode(const QByteArray& bytes, int codePage);
// The text as people should see it: kept invalid bytes as U+FFFD.
QString displayText(QString text);

QByteArray toAnsi(const QString& text);
QString fromAnsi(const QByteArray& bytes);

// The iconv name of a Windows code page, empty when unknown.
QByteArray iconvName(int codePage);

} // namespace AnsiCodec
