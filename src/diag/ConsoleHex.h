#pragma once
#include <QByteArray>
#include <QString>

// The command console's hexadecimal and text forms of bytes. Pure; thread-safe (the text conversions use
// the ANSI code page of AnsiCodec).

// Hexadecimal text as the console reads it: every "0x" (lower-case x) removed, line breaks (CR LF, LF or
// CR) and "," taken as blanks, trimmed, split at blanks (runs of blanks give no piece), each piece a
// hexadecimal number of which the low byte is kept ("1b 4" gives 1B 04, "123" gives 23).
struct HexInputResult {
    QByteArray bytes;
    bool ok = true;
    // When not ok: "Command Error!" + the bad piece's index (from 0) + "|" + the piece.
    QString error;
};
HexInputResult parseConsoleHex(const QString& text);

// Each byte as two upper-case hexadecimal digits and a blank: "1B 40 ".
QString consoleHex(const QByteArray& bytes);

// A conversion of a send page between its two forms. When not ok, `error` is the text to show and the
// page stays as it was.
struct PageConversion {
    QString text;
    bool ok = true;
    QString error;
};
// Text page to hexadecimal: its bytes in the ANSI code page (line breaks as CR LF, as they are sent).
// A character the code page cannot carry refuses the conversion ("_Err_TextCodePage").
PageConversion textPageToHex(const QString& page);
// Hexadecimal page to text: the bytes read as parseConsoleHex reads them, decoded in the ANSI code page,
// so a byte above 126 joins the next one into one character of a double-byte code page (B0 A1 41 in
// 936 gives two characters); a last lone lead byte stays that byte. A bad piece refuses with
// "Command Error!"; a 00 byte, which a text page cannot hold, with "FormCommandTest_MSGZeroByte".
PageConversion hexPageToText(const QString& page);

// Bytes from the printer as text: decoded in the ANSI code page, control bytes (below 20 hex and 7F) and
// bytes that are no text as ".".
QString consoleReplyText(const QByteArray& bytes);

// The text page's bytes as they are sent: line breaks become CR LF (TSPL and CPCL end lines so), the
// rest in the ANSI code page. Empty `unencodable` means every character was carried.
struct PageBytes {
    QByteArray bytes;
    QString unencodable;
};
PageBytes textPageBytes(const QString& page);
