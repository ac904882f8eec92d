#include "diag/ConsoleHex.h"

#include "base/AppContext.h"
#include "diag/HexText.h"
#include "diag/TextHelpers.h"
#include "lang/AnsiCodec.h"

#include <QStringList>

HexInputResult parseConsoleHex(const QString& text) {
    QString t = text;
    t.remove(QStringLiteral("0x"));
    // Line breaks separate pieces whatever their form: the editor gives bare LF, pasted text CR LF or CR.
    t.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    t.replace(QLatin1Char('\r'), QLatin1Char(' '));
    t.replace(QLatin1Char(','), QLatin1Char(' '));
    t = t.trimmed();
    HexInputResult result;
    // Only a page of blanks and commas gives the one empty piece the console reports.
    const QStringList pieces =
        t.isEmpty() ? QStringList{QString()} : t.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    result.bytes.reserve(pieces.size());
    for (int i = 0; i < pieces.size(); ++i) {
        const QString& piece = pieces[i];
        bool allHex = !piece.isEmpty();
        for (QChar c : piece)
            allHex =
                allHex && ((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'));
        if (!allHex) {
            result.ok = false;
            result.error =
                QStringLiteral("Command Error!") + QString::number(i) + QStringLiteral("|") + piece;
            return result;
        }
        // Any length is read; only the low byte is kept, so long pieces are cut to their last two digits.
        result.bytes.append(char(piece.right(2).toUInt(nullptr, 16) & 0xFF));
    }
    return result;
}

QString consoleHex(const QByteArray& bytes) {
    return hexDumpSpacedAfter(bytes);
}

PageBytes textPageBytes(const QString& page) {
    QString t = page;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    const AnsiCodec::Encoded e = AnsiCodec::encodeChecked(t, AnsiCodec::codePage());
    return {e.bytes, e.unencodable};
}

PageConversion textPageToHex(const QString& page) {
    const PageBytes b = textPageBytes(page);
    if (!b.unencodable.isEmpty())
        return {page, false,
                codePageCheck(QStringLiteral("\"") + page.left(40) + "\"", page, AnsiCodec::codePage())};
    return {consoleHex(b.bytes), true, {}};
}

PageConversion hexPageToText(const QString& page) {
    // A page of blanks converts to an empty page, as splitting it gives no piece.
    if (page.trimmed().isEmpty()) return {QString(), true, {}};
    const HexInputResult parsed = parseConsoleHex(page);
    if (!parsed.ok) return {page, false, parsed.error};
    if (parsed.bytes.contains('\0'))
        return {page, false, LangText(QStringLiteral("FormCommandTest_MSGZeroByte"))};
    return {AnsiCodec::decode(parsed.bytes, AnsiCodec::codePage()), true, {}};
}

QString consoleReplyText(const QByteArray& bytes) {
    QString text = AnsiCodec::decode(bytes, AnsiCodec::codePage());
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F || (u >= 0xDC80 && u <= 0xDCFF)) c = QLatin1Char('.');
    }
    return text;
}
