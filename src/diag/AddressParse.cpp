/*
 * Three text parsers: isIpv4 judges only the strict dotted form, ipv4Parse reads four parts into
 * bytes more loosely, and sixByteParse turns pairs of hex digits into bytes. None of them keeps
 * state.
 */
#include "diag/AddressParse.h"

#include <QStringList>

bool isIpv4(const QString& text) {
    // Exactly three dots; the split below then gives four parts, each checked.
    if (text.count(QLatin1Char('.')) != 3) return false;
    const QStringList parts = text.split(QLatin1Char('.'));
    for (const QString& p : parts) {
        if (p.isEmpty() || p.size() > 3) return false;
        if (p.size() > 1 && p[0] == QLatin1Char('0')) return false;
        int value = 0;
        for (QChar c : p) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
            value = value * 10 + (c.unicode() - '0');
        }
        // With at most three digits the value stays below 1000, so the int cannot overflow before
        // this check.
        if (value > 255) return false;
    }
    return true;
}

std::optional<std::array<std::uint8_t, 4>> ipv4Parse(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4) return std::nullopt;
    std::array<std::uint8_t, 4> out{};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const qlonglong v = parts[i].toLongLong(&ok, 10);
        if (!ok) return std::nullopt;
        // Only the low byte is kept: 256 becomes 0 and -1 becomes 255.
        out[static_cast<size_t>(i)] = static_cast<std::uint8_t>(v & 0xFF);
    }
    return out;
}

std::optional<QByteArray> sixByteParse(const QString& text) {
    auto digit = [](QChar c) {
        const char16_t u = c.toUpper().unicode();
        if (u >= '0' && u <= '9') return u - '0';
        if (u >= 'A' && u <= 'F') return u - 'A' + 10;
        return -1;
    };
    QByteArray out;
    // pos + 1 < size stops before a lone trailing digit, so "0A1" gives one byte.
    for (qsizetype pos = 0; pos + 1 < text.size() && out.size() < 6; pos += 2) {
        const int hi = digit(text[pos]);
        const int lo = digit(text[pos + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out.append(static_cast<char>(hi * 16 + lo));
    }
    return out;
}
