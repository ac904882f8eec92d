/*
 * Text and file helpers: encoding and code-page checks through AnsiCodec, case-insensitive
 * counting, file-name checks, rounding by formatting, splitting, and reading files through QFile.
 * The checks build their messages from language texts read through app().
 */
#include "diag/TextHelpers.h"

#include "base/AppContext.h"
#include "lang/AnsiCodec.h"

#include <QFile>

QByteArray codePageBytes(const QString& text, int codePage) {
    return AnsiCodec::encode(text, codePage);
}

int countSubstring(const QString& haystack, const QString& needle) {
    if (needle.isEmpty()) return 0;
    int n = 0;
    // Each search resumes after the previous match, so "aaaa" with needle "aa" counts 2, not 3.
    for (qsizetype pos = haystack.indexOf(needle, 0, Qt::CaseInsensitive); pos >= 0;
         pos = haystack.indexOf(needle, pos + needle.size(), Qt::CaseInsensitive))
        ++n;
    return n;
}

QString fileNameCheck(const QString& name, int maxLength) {
    // The text names maxLength + 1. With maxLength 8, a 9-character name is reported with "9".
    if (name.size() > maxLength)
        return LangText(QStringLiteral("_Err_FileNameLength"))
            .replace(QStringLiteral("{0}"), QString::number(maxLength + 1));
    for (QChar c : name)
        if (c == QLatin1Char(' ') || c.unicode() > 255) return LangText(QStringLiteral("msgASCIIFileName"));
    return {};
}

QString codePageCheck(const QString& what, const QString& text, int codePage) {
    const QString missing = AnsiCodec::unencodable(text, codePage);
    if (missing.isEmpty()) return {};
    // "{1}" first: the missing characters are never ASCII, while `what` may hold anything.
    return LangText(QStringLiteral("_Err_TextCodePage"))
        .replace(QStringLiteral("{1}"), AnsiCodec::displayText(missing))
        .replace(QStringLiteral("{0}"), what);
}

double roundTo(int digits, double value) {
    // Formatting rounds the value. roundTo(1, 2.46) gives "2.5", then 2.5; with digits -1 the text
    // is "2".
    return QString::number(value, 'f', digits < 0 ? 0 : digits).toDouble();
}

QStringList splitText(const QString& text, const QString& separator) {
    if (separator.isEmpty()) return text.isEmpty() ? QStringList{} : QStringList{text};
    // Empty pieces are dropped: "a,,b," split at "," gives ["a","b"].
    return text.split(separator, Qt::SkipEmptyParts);
}

QStringList textFileToList(const QString& path, QString* error) {
    QStringList lines;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = f.errorString();
        return lines;
    }
    while (!f.atEnd()) {
        QByteArray raw = f.readLine();
        // An empty read with an error set ends reading. The lines so far are returned and the
        // reason goes to `error`.
        if (raw.isEmpty() && f.error() != QFileDevice::NoError) {
            if (error) *error = f.errorString();
            return lines;
        }
        // LF is stripped first, then CR, so "abc\r\n" and "abc\n" both give "abc".
        if (raw.endsWith('\n')) raw.chop(1);
        if (raw.endsWith('\r')) raw.chop(1);
        const QString line = AnsiCodec::fromAnsi(raw);
        if (!line.trimmed().isEmpty()) lines << line;
    }
    // Clearing `error` on success lets the caller test it for emptiness.
    if (error) error->clear();
    return lines;
}

std::optional<QByteArray> fileToBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    QByteArray out;
    char block[1024];
    for (;;) {
        const qint64 n = f.read(block, sizeof block);
        // A failing read discards what was read so far; the whole file or nothing is returned.
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        out.append(block, static_cast<qsizetype>(n));
    }
    return out;
}
