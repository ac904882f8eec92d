/*
 * Escapes typed text so that it stays data inside a TSPL string field or a ZPL ^FD field.
 */
#include "tools/LabelFieldText.h"

namespace LabelFieldText {

QString tsplString(QString line) {
    return line.replace(QLatin1Char('"'), QStringLiteral("\\[\"]"));
}

QString zplData(const QString& text) {
    if (!text.contains(QLatin1Char('^')) && !text.contains(QLatin1Char('~')))
        return QStringLiteral("^FD") + text;
    // Example: "a^b_c" becomes "^FH^FDa_5Eb_5Fc"; underscores are escaped too, because under ^FH
    // each _ starts a hex pair.
    QString out = QStringLiteral("^FH^FD");
    for (QChar c : text) {
        if (c == u'_')
            out += QStringLiteral("_5F");
        else if (c == u'^')
            out += QStringLiteral("_5E");
        else if (c == u'~')
            out += QStringLiteral("_7E");
        else
            out += c;
    }
    return out;
}

} // namespace LabelFieldText
