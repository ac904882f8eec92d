#include "HexInput.h"

#include <QStringList>

HexInputResult parseConsoleHex(const QString& text) {
    QString t = text;
    t.remove(QStringLiteral("0x"));
    t.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    t.replace(QLatin1Char(','), QLatin1Char(' '));
    t = t.trimmed();
    HexInputResult result;
    // Only a page of blanks and commas gives the one empty piece the console reports.
    const QStringList pieces = t.isEmpty() ? QStringList{QString()} : t.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (int i = 0; i < pieces.size(); ++i) {
        const QString& piece = pieces[i];
        bool ok = false;
        // Any length is read; only the low byte is kept, so long pieces are cut to their last two digits.
        const uint value = piece.right(2).toUInt(&ok, 16);
        bool allHex = !piece.isEmpty();
        for (QChar c : piece) allHex = allHex && ((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'));
        if (!ok || !allHex) {
            result.ok = false;
            result.error = QStringLiteral("Command Error!") + QString::number(i) + QStringLiteral("|") + piece;
            return result;
        }
        result.bytes.append(char(value & 0xFF));
    }
    return result;
}
