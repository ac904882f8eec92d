/*
 * Rewrites strings unit by unit into printable form. escaped, for text shown to people, turns
 * control units into \xNN, with tabs optionally kept; escapedJson walks a JSON value recursively,
 * doubling backslashes and leaving controls to the JSON writer. Both pass every other unit through
 * appendSurrogateAware.
 */
#include "lang/PrintableText.h"

#include <QJsonArray>
#include <QJsonObject>

namespace PrintableText {
namespace {

// The code units AnsiCodec::decode uses for bytes that are not text in the code page.
constexpr char16_t kKeptByteFirst = 0xDC80;
// The range covers bytes 0x80–0xFF; subtracting 0xDC00 restores the byte, e.g. U+DC9B is written
// as \x9b.
constexpr char16_t kKeptByteLast = 0xDCFF;

bool isControl(char16_t unit) {
    return unit < 0x20 || (unit >= 0x7F && unit <= 0x9F);
}

QString hexByte(unsigned value) {
    // Two lower-case hex digits, zero-padded: 0x1B gives "\x1b", 0x07 gives "\x07".
    return QStringLiteral("\\x%1").arg(value, 2, 16, QLatin1Char('0'));
}

// Appends the escape for an unpaired surrogate at `i`, or the unit (or pair) itself; returns the units used.
qsizetype appendSurrogateAware(const QString& text, qsizetype i, QString& out) {
    const char16_t unit = text[i].unicode();
    // A high surrogate counts as paired only when a low surrogate follows; one at the end of the
    // text, or a low surrogate on its own, is escaped.
    if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        out += text[i];
        out += text[i + 1];
        return 2;
    }
    if (unit >= kKeptByteFirst && unit <= kKeptByteLast)
        out += hexByte(unit - 0xDC00);
    else if (QChar::isSurrogate(unit))
        out += QStringLiteral("\\u%1").arg(unsigned(unit), 4, 16, QLatin1Char('0'));
    else
        out += text[i];
    return 1;
}

QString escapedJsonText(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        if (text[i] == u'\\') {
            out += QStringLiteral("\\\\");
            ++i;
        } else {
            i += appendSurrogateAware(text, i, out);
        }
    }
    return out;
}

} // namespace

QString escaped(const QString& text, Tabs tabs) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const char16_t unit = text[i].unicode();
        // Under Tabs::Escape a tab becomes \x09; under Keep it passes through unchanged.
        if (isControl(unit) && !(unit == u'\t' && tabs == Tabs::Keep)) {
            out += hexByte(unit);
            ++i;
        } else {
            i += appendSurrogateAware(text, i, out);
        }
    }
    return out;
}

QJsonValue escapedJson(const QJsonValue& value) {
    if (value.isString()) return escapedJsonText(value.toString());
    if (value.isArray()) {
        QJsonArray out;
        for (const QJsonValue& item : value.toArray())
            out.append(escapedJson(item));
        return out;
    }
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        QJsonObject out;
        for (auto it = object.begin(); it != object.end(); ++it)
            out.insert(escapedJsonText(it.key()), escapedJson(*it));
        return out;
    }
    // Numbers, booleans, null and undefined carry no text and are returned unchanged.
    return value;
}

} // namespace PrintableText
