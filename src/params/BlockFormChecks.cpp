/*
 * Implements the character filters and whole-text checks declared in the header as plain
 * comparisons on UTF-16 code units, with no state. The key filters judge one typed character at a
 * time, while BTNameValid, BTPinValid and CheckValue judge or repair the whole text of a field.
 */
#include "params/BlockFormChecks.h"

namespace BlockFormChecks {

bool CheckImportNumber(char16_t c) {
    // The "-" passes at any position, so "1-2" can be typed; only the key is filtered here, not
    // the form of the number.
    return c == 8 || c == 13 || c == '-' || (c >= '0' && c <= '9') || c == 127;
}

// The upper bound 127 is DEL, so DEL passes through the range test.
bool CheckImportBTN(char16_t c) {
    return c == 8 || c == 13 || (c >= 33 && c <= 127);
}

bool CheckImportBTP(char16_t c) {
    return c == 8 || c == 13 || (c >= '0' && c <= '9') || c == 127;
}

// Length is checked before the characters, so empty text passes and a 20-character name fails at
// once when maxLength is 16.
bool BTNameValid(const QString& text, int maxLength) {
    if (text.size() > maxLength) return false;
    for (QChar c : text)
        if (c.unicode() < 33 || c.unicode() > 127) return false;
    return true;
}

bool BTPinValid(const QString& text) {
    return BTPinValid(text, 4, 4);
}

bool BTPinValid(const QString& text, int minLength, int maxLength) {
    // Trimming comes first, so " 1234 " passes as four digits while "12 34" fails on the inner
    // space.
    const QString pin = text.trimmed();
    if (pin.size() < minLength || pin.size() > maxLength) return false;
    for (QChar c : pin)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

bool CheckImportDigits(char16_t c) {
    return c == 8 || c == 13 || c == 127 || (c >= u'0' && c <= u'9');
}

bool CheckImportHex(char16_t c) {
    return CheckImportDigits(c) || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

bool CheckIPNumber(char16_t c) {
    // Unlike CheckImportDigits, Enter (13) and DEL (127) do not pass.
    return c == 8 || (c >= u'0' && c <= u'9');
}

// Example with min 1 and max 10: "abc" fails toInt, counts as 0 and comes back as "1"; " 7 " comes
// back as "7"; "+5" converts with ok true, so the trimmed text "+5" itself is returned.
QString CheckValue(const QString& text, int min, int max) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return QStringLiteral("0");
    bool ok = false;
    const int value = trimmed.toInt(&ok); // not a number counts as 0
    if (value > max) return QString::number(max);
    if (value < min) return QString::number(min);
    return ok ? trimmed : QString::number(value);
}

} // namespace BlockFormChecks
