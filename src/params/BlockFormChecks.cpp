#include "params/BlockFormChecks.h"

namespace BlockFormChecks {

bool CheckImportNumber(char16_t c) {
    return c == 8 || c == 13 || c == '-' || (c >= '0' && c <= '9') || c == 127;
}

bool CheckImportBTN(char16_t c) {
    return c == 8 || c == 13 || (c >= 33 && c <= 127);
}

bool CheckImportBTP(char16_t c) {
    return c == 8 || c == 13 || (c >= '0' && c <= '9') || c == 127;
}

bool BTNameValid(const QString& text, int maxLength) {
    if (text.size() > maxLength) return false;
    for (QChar c : text)
        if (c.unicode() < 33 || c.unicode() > 127) return false;
    return true;
}

bool BTPinValid(const QString& text) {
    const QString pin = text.trimmed();
    if (pin.size() != 4) return false;
    for (QChar c : pin)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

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
