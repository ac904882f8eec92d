/*
 * Builds the bytes of each test print: the TSPL label and the six command texts of the other
 * dialog. Each builder assembles the command text around the user's lines and encodes it through
 * AnsiCodec in the resolved code page. The result is a Bytes value holding either the writes in
 * order or, when the code page cannot carry the text, an error with no writes. Callers send the
 * writes one by one and may append extraFeeds afterwards.
 */
#include "tools/TestPrintBytes.h"

#include "device/KeyProtocol.h"
#include "diag/TextHelpers.h"
#include "lang/AnsiCodec.h"
#include "tools/LabelFieldText.h"

namespace TestPrintBytes {
namespace {
// Every command line built here ends in CR LF.
const QString kCrLf = QStringLiteral("\r\n");

// Anything that is not an integer after trimming (empty, "12a") counts as 0, which the corrections
// then raise to 10.
int numberOf(const QString& text) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

// One ZPL field at x 0 and the line's y, with the font command between position and data; e.g. i =
// 1 gives "^FO0,64" + font + data + "^FS\r\n".
QString zplLine(int i, const QString& font, const QString& line) {
    return QStringLiteral("^FO0,%1%2%3^FS").arg(lineY(i)).arg(font, LabelFieldText::zplData(line)) + kCrLf;
}

// CR LF is first turned into LF so that existing pairs do not become CR CR LF; then every LF
// becomes CR LF. A lone CR is left as it is.
QString wholeText(const QString& text) {
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return t.replace(QLatin1Char('\n'), kCrLf);
}

// On failure the error names at most the first 40 characters of the text, in quotes, and the
// caller gets nullopt.
std::optional<QByteArray> encoded(const QString& text, int codePage, QString* error) {
    const AnsiCodec::Encoded e = AnsiCodec::encodeChecked(text, codePage);
    if (e.ok()) return e.bytes;
    *error = codePageCheck(QStringLiteral("\"%1\"").arg(text.left(40)), text, codePage);
    return std::nullopt;
}
} // namespace

// For example, "a\r\nb\n" gives ["a", "b", ""].
QStringList lines(const QString& text) {
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return t.split(QLatin1Char('\n'));
}

QByteArray vietModeLine() {
    return KeyProtocol::prefix() + "setval \"viet_mode\" \"2\"\r\n";
}

// CLS and SIZE go out as Latin-1; only the TEXT lines are encoded in the resolved code page.
Bytes tspl(const QString& text, int widthMm, int heightMm, bool fl80Utf8, int codePage) {
    Bytes out;
    if (fl80Utf8) out.writes << vietModeLine();
    out.writes << QByteArray("CLS\r\n");
    out.writes << QStringLiteral("SIZE %1 mm,%2 mm\r\n").arg(widthMm).arg(heightMm).toLatin1();
    const QStringList ls = lines(text);
    // The FL80 UTF-8 choice forces 65001; any code page of 0 or below means the ANSI code page.
    if (fl80Utf8)
        codePage = 65001;
    else if (codePage <= 0)
        codePage = AnsiCodec::codePage();
    for (int i = 0; i < ls.size(); ++i) {
        const QString line = QStringLiteral("TEXT %1,%2,\"%3\",0,1,1,\"%4\"")
                                 .arg(10)
                                 .arg(lineY(i))
                                 .arg(fl80Utf8 ? QStringLiteral("Z") : QStringLiteral("0"),
                                      LabelFieldText::tsplString(ls[i])) +
                             kCrLf;
        const auto bytes = encoded(line, codePage, &out.error);
        // The first line the code page cannot carry also drops the CLS and SIZE already queued, so
        // a refusal sends nothing.
        if (!bytes) {
            out.writes.clear();
            return out;
        }
        out.writes << *bytes;
    }
    out.writes << QByteArray("PRINT 1\r\n");
    return out;
}

// With a 80 mm paper, "300" gives 80, "5" gives 10, and "abc" gives 0 and then 10.
int correctedWidth(const QString& text, int paperWidthMm) {
    const int v = numberOf(text);
    if (v > paperWidthMm) return paperWidthMm;
    return v < 10 ? 10 : v;
}

int correctedHeight(const QString& text) {
    const int v = numberOf(text);
    if (v > 210) return 210;
    return v < 10 ? 10 : v;
}

// Any variant number outside 1-6 falls through to variant 5.
QString variantText(int variant, const QString& text, bool fl80Utf8) {
    const QStringList ls = lines(text);
    const int n = int(ls.size());
    QString out;
    switch (variant) {
    // Variant 1 uses a 50x50 font from E:SIMSUN.TTF; the label length for 3 lines is 3*54+100 =
    // 262.
    case 1:
        // No line end after the label length: the first field follows at once.
        out = QStringLiteral("^XA\r\n^LL%1").arg(labelLength(n));
        for (int i = 0; i < n; ++i)
            out += zplLine(i, QStringLiteral("^A@N,50,50,E:SIMSUN.TTF"), ls[i]);
        return out + QStringLiteral("^XZ") + kCrLf;
    case 2:
        return wholeText(text) + kCrLf;
    case 3:
        // The UTF-8 form sends the viet_mode line first and selects ^CI32 with font Z. The other
        // form puts ^CI14 and the SIMSUN font before every field.
        if (fl80Utf8) {
            out = QString::fromLatin1(vietModeLine()) + QStringLiteral("^XA\r\n^CI32\r\n");
            out += QStringLiteral("^LL%1\r\n^LH0,0\r\n").arg(labelLength(n));
            for (int i = 0; i < n; ++i)
                out += zplLine(i, QStringLiteral("^AZN,24,12"), ls[i]);
        } else {
            out = QStringLiteral("^XA\r\n^LL%1\r\n^LH0,0\r\n").arg(labelLength(n));
            for (int i = 0; i < n; ++i)
                out += zplLine(i, QStringLiteral("^CI14^A@N,24,24,E:SIMSUN.TTF"), ls[i]);
        }
        return out + QStringLiteral("^XZ") + kCrLf;
    // "N" starts the label, each line becomes an A command at x 10 and y lineY(i), and "P1" ends
    // it.
    case 4:
        out = QStringLiteral("N") + kCrLf;
        for (int i = 0; i < n; ++i)
            out += QStringLiteral("A10,%1,0,1,2,2,N,\"%2\"").arg(lineY(i)).arg(ls[i]) + kCrLf;
        return out + QStringLiteral("P1") + kCrLf;
    case 6:
        // One TEXT line carries the whole text: a line break would end the command there.
        return QStringLiteral("! 0 200 200 80 1") + kCrLf + QStringLiteral("TEXT 5 0 30 40 ") +
               ls.join(QLatin1Char(' ')) + kCrLf + QStringLiteral("PRINT") + kCrLf;
    // Unlike variant 2, a single LF follows the CR-LF-converted text.
    case 5:
    default:
        return wholeText(text) + QStringLiteral("\n");
    }
}

// A code page of 0 or below means the ANSI code page. Here fl80Utf8 only shapes the text; UTF-8
// encoding happens only when the caller passes 65001.
Bytes variant(int v, const QString& text, bool fl80Utf8, int codePage) {
    Bytes out;
    const auto bytes =
        encoded(variantText(v, text, fl80Utf8), codePage > 0 ? codePage : AnsiCodec::codePage(), &out.error);
    if (bytes) out.writes << *bytes;
    return out;
}

// A count of 0 or less gives an empty array. For variant 6 the empty label is added whatever
// plainText is; for other variants CR LF is added only with plainText.
QByteArray extraFeeds(int v, bool plainText, int count) {
    QByteArray out;
    for (int i = 0; i < count; ++i) {
        if (v == 6)
            out += "! 0 200 200 40 1\r\nTEXT 5 0 0 0 \r\nPRINT\r\n";
        else if (plainText)
            out += "\r\n";
    }
    return out;
}

} // namespace TestPrintBytes
