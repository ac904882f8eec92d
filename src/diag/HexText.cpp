/*
 * Converts between bytes and hexadecimal text. The dump helpers share appendHex, and the parsers
 * share hexDigit, which accepts digits in either letter case.
 */
#include "diag/HexText.h"

#include "lang/AnsiCodec.h"

namespace {
const char kHexDigits[] = "0123456789ABCDEF";

void appendHex(QString& out, unsigned char b) {
    // High nibble first: 0x1B gives '1' then 'B'.
    out += QLatin1Char(kHexDigits[b >> 4]);
    out += QLatin1Char(kHexDigits[b & 0x0F]);
}

// Value of one hex digit, -1 when the character is none.
int hexDigit(QChar c) {
    const char16_t u = c.toUpper().unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
}
} // namespace

QString hexDumpSpacedBefore(QByteArrayView bytes) {
    QString out;
    out.reserve(bytes.size() * 3);
    for (char c : bytes) {
        out += QLatin1Char(' ');
        appendHex(out, static_cast<unsigned char>(c));
    }
    return out;
}

QString hexDumpSpacedAfter(QByteArrayView bytes) {
    QString out;
    out.reserve(bytes.size() * 3);
    for (char c : bytes) {
        appendHex(out, static_cast<unsigned char>(c));
        out += QLatin1Char(' ');
    }
    return out;
}

QString hexDumpAnsiSpacedAfter(const QString& text) {
    return hexDumpSpacedAfter(AnsiCodec::toAnsi(text));
}

QString indexDump(QByteArrayView bytes) {
    QString out;
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out += QStringLiteral(",%1:%2").arg(i).arg(static_cast<unsigned char>(bytes[i]));
    return out;
}

int hexTextCount(const QString& text) {
    const qsizetype len = text.trimmed().size();
    // Each item takes three characters except the last: "1B 1C 26" has length 8, so (8+2)/3 gives
    // 3; "1B" gives 1, and an empty text gives 0.
    return static_cast<int>((len + 2) / 3);
}

HexParseResult hexTextParse(const QString& text, int count, QByteArray& buffer, int startIndex) {
    HexParseResult r;
    const QString s = text.trimmed();
    for (qsizetype pos = 0; pos < s.size() && r.items < count; pos += 3) {
        const QString item = s.mid(pos, 2);
        const int slot = startIndex + r.items;
        // The item is counted before it is checked, so a bad item still uses up its slot: "1B 4"
        // stores 1B at startIndex and skips the one-character "4".
        ++r.items;
        const int hi = item.size() == 2 ? hexDigit(item[0]) : -1;
        const int lo = item.size() == 2 ? hexDigit(item[1]) : -1;
        if (hi < 0 || lo < 0 || slot < 0) {
            ++r.skipped;
            continue;
        }
        // Growing fills the gap with zero bytes, so a skipped slot between the old end and this
        // one reads as 00.
        if (slot >= buffer.size()) buffer.resize(slot + 1, '\0');
        buffer[slot] = static_cast<char>(hi * 16 + lo);
    }
    return r;
}

std::uint32_t hexNumber(const QString& text) {
    std::uint32_t value = 0;
    for (QChar c : text.trimmed()) {
        const int d = hexDigit(c);
        // Unsigned arithmetic wraps, so only the last eight digits count; "1G" gives 1*16+0 = 16.
        value = value * 16u + static_cast<std::uint32_t>(d < 0 ? 0 : d);
    }
    return value;
}
