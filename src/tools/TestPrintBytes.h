#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The bytes of the test print in every command language: the TSPL dialog's label and the six variants of
// the other dialog. Pure (texts are encoded with AnsiCodec); thread-safe.
//
// Texts are placed inside the printer's commands, so a text must not end a field early: a double quote
// in a TSPL field goes as \["], a ZPL line holding ^ or ~ is sent with ^FH and those as _5E, _7E (and _ as
// _5F), and the single-line CPCL label turns line breaks into blanks. A text the chosen code page cannot
// carry is refused (`error` is the "_Err_TextCodePage" text); nothing is sent then.
namespace TestPrintBytes {

// The text's lines: CR LF read as LF, split at LF; a text ending in a line break has an empty last line.
QStringList lines(const QString& text);
// Vertical position of line i (from 0) and the ZPL label length for n lines.
inline int lineY(int i) {
    return 10 + 54 * i;
}
inline int labelLength(int n) {
    return n * 54 + 100;
}
// The key-protocol setval of "viet_mode" to 2, sent before a UTF-8 print on the FL80.
QByteArray vietModeLine();

struct Bytes {
    QList<QByteArray> writes; // each a write of its own, in order
    QString error;            // non-empty: refused, writes empty
};

// The TSPL dialog: CLS, SIZE width mm,height mm, one TEXT line per line and PRINT 1, each ending in CR LF;
// with fl80Utf8 first the viet_mode line and the TEXT lines in font "Z" in UTF-8, else in font "0" in
// codePage (the dialog's choice; 0: none, the ANSI code page). Width and height as given (see
// correctedWidth / correctedHeight).
Bytes tspl(const QString& text, int widthMm, int heightMm, bool fl80Utf8, int codePage = 0);

// The size edits' corrections (on leaving them and again at Print): empty or below 10 becomes 10; a width
// above the paper width becomes the paper width, a height above 210 becomes 210.
int correctedWidth(const QString& text, int paperWidthMm);
int correctedHeight(const QString& text);

// The other dialog's command text of variant 1-6 (see variantText), before encoding.
QString variantText(int variant, const QString& text, bool fl80Utf8);
// Its bytes: in codePage (65001 UTF-8) when converting, else in the ANSI code page; one write.
Bytes variant(int variant, const QString& text, bool fl80Utf8, int codePage);
// What follows a successful write: "\r\n" `count` times when the protocol query chose plain text; for
// variant 6 its empty label `count` times (the print sets the count to 0 for variant 6).
QByteArray extraFeeds(int variant, bool plainText, int count);

} // namespace TestPrintBytes
