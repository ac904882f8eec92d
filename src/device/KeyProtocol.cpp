/*
 * Builds the byte strings of the printer's parameter key protocol and checks its replies, without
 * doing any I/O. Binary getkey/setkey frames come from frame() and text commands from
 * textCommand(); both begin with prefix() and use lineEnd(). Text fields are encoded through
 * AnsiCodec with the code page codePageOf picks. The decoders at the end use the same code page,
 * so a text that is read and then written back keeps its bytes.
 */
#include "device/KeyProtocol.h"

#include "lang/AnsiCodec.h"

#include <QStringList>
#include <QtEndian>
#include <algorithm>

namespace KeyProtocol {
namespace {
// Either byte would end the text command line early and split the command.
bool breaksLine(QByteArrayView bytes) {
    return bytes.contains('\r') || bytes.contains('\n');
}

// A quoted name: at least the two quotes, none inside, no line break.
bool validName(QByteArrayView name) {
    // The size is checked first, so sliced(1, size - 2) never gets a negative length. A bare pair
    // of quotes passes, with an empty inside.
    return name.size() >= 2 && name.front() == '"' && name.back() == '"' &&
           !name.sliced(1, name.size() - 2).contains('"') && !breaksLine(name);
}

// Layout: 7 prefix bytes, the 6-letter word, CR LF, then area, key low, key high and length, which
// makes the 19 bytes of kHeaderSize. Key 301, for example, goes out as 0x2D 0x01.
QByteArray frame(const char* word, std::uint8_t area, std::uint16_t key, std::uint8_t length) {
    QByteArray f = prefix();
    f += word;
    f += lineEnd();
    f += char(area);
    char le[2];
    qToLittleEndian(key, le);
    f.append(le, 2);
    f += char(length);
    return f;
}

QByteArray textCommand(const char* word, QByteArrayView rest) {
    return prefix() + word + rest.toByteArray() + lineEnd();
}
} // namespace

QByteArray prefix() {
    return QByteArray("\x1B\x1C\x26\x20\x56\x31\x20", 7);
}
QByteArray lineEnd() {
    return QByteArrayLiteral("\r\n");
}

QByteArray getKeyFrame(std::uint8_t area, std::uint16_t key, std::uint8_t length) {
    return frame("getkey", area, key, length);
}

QByteArray setKeyFrame(std::uint8_t area, std::uint16_t key, QByteArrayView value) {
    // The length byte cannot exceed 255, so the value is cut to match it. The length byte then
    // always equals the number of bytes appended.
    const QByteArrayView v = value.first(std::min<qsizetype>(value.size(), 255));
    return frame("setkey", area, key, std::uint8_t(v.size())) + v.toByteArray();
}

QByteArray littleEndian(std::uint32_t value, int width) {
    char le[4];
    qToLittleEndian(value, le);
    // Takes the first bytes of the little-endian copy, so width 2 of 0x12345678 gives 78 56. A
    // width below 0 gives an empty array, and one above 4 gives all 4 bytes.
    return QByteArray(le, std::clamp(width, 0, 4));
}

QByteArray asciiLower(QByteArray bytes) {
    for (char& c : bytes)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return bytes;
}

QString asciiLowerText(QString text) {
    for (QChar& c : text)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() - 'A' + 'a');
    return text;
}

int codePageOf(TextCoding coding) {
    // 65001 is the Windows code page number for UTF-8. Ansi follows whatever AnsiCodec has in
    // force.
    return coding == TextCoding::Utf8 ? 65001 : AnsiCodec::codePage();
}

std::optional<QByteArray> textField(const QString& original, int fieldLength, TextCoding coding,
                                    bool lowerCase, QString* unencodable) {
    const QString text = lowerCase ? asciiLowerText(original) : original;
    const int cp = codePageOf(coding);
    AnsiCodec::Encoded encoded = AnsiCodec::encodeChecked(text, cp);
    if (unencodable) *unencodable = encoded.unencodable;
    // No field at all when any character cannot be encoded; *unencodable was already filled above.
    if (!encoded.ok()) return std::nullopt;
    QByteArray bytes = std::move(encoded.bytes);
    const qsizetype n = std::max(fieldLength, 0);
    // Only an encoding that is too long is redone character by character, and a surrogate pair
    // counts as one character. In UTF-8 with field 4, "aé€" is 1+2+3 bytes: 'a' and 'é' fit in 3
    // bytes, '€' would make 6, so the field ends as 3 bytes and one zero.
    if (bytes.size() > n) {
        // Character by character, so the cut falls between two whole characters.
        bytes.clear();
        for (qsizetype i = 0; i < text.size();) {
            const qsizetype length =
                text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
            const QByteArray character = AnsiCodec::encode(text.mid(i, length), cp);
            if (bytes.size() + character.size() > n) break;
            bytes += character;
            i += length;
        }
    }
    // Pads to exactly n bytes. Nothing is appended when the text already fills the field.
    bytes.append(n - bytes.size(), '\0');
    return bytes;
}

QByteArray doCommand(QByteArrayView quotedName) {
    if (!validName(quotedName)) return {};
    return textCommand("do ", quotedName);
}

QByteArray doCommandArgs(QByteArrayView quotedName, QByteArrayView arg1, QByteArrayView arg2) {
    // Both arguments are refused on a line break. arg2 is also refused on a double quote, because
    // it is placed inside quotes.
    if (!validName(quotedName) || breaksLine(arg1) || breaksLine(arg2) || arg2.contains('"')) return {};
    return textCommand("do ", quotedName.toByteArray() + ' ' + arg1.toByteArray() + " \"" +
                                  arg2.toByteArray() + '"');
}

QByteArray getValCommand(QByteArrayView quotedName) {
    if (!validName(quotedName)) return {};
    return textCommand("getval ", quotedName);
}

QByteArray setValCommand(QByteArrayView quotedName, QByteArrayView value, bool lowerCase) {
    if (!validName(quotedName) || breaksLine(value) || value.contains('"')) return {};
    const QByteArray v = lowerCase ? asciiLower(value.toByteArray()) : value.toByteArray();
    return textCommand("setval ", quotedName.toByteArray() + " \"" + v + '"');
}

QByteArray cpclUtilityBlock(QByteArrayView utilityName) {
    return QByteArrayLiteral("! UTILITIES\r\n") + utilityName.toByteArray() +
           QByteArrayLiteral("\r\nPRINT\r\n");
}

QByteArray hexCommandBytes(const QString& hexText) {
    QByteArray bytes;
    // The text is split on single spaces, so "1D  28" has an empty token and becomes 1D 00 28.
    // Only a token's first two characters are read, so "1D2" gives 1D.
    for (const QString& token : hexText.trimmed().split(QLatin1Char(' '))) {
        bool ok = false;
        const uint value = token.left(2).toUInt(&ok, 16);
        bytes += char(ok ? value : 0);
    }
    return bytes;
}

bool ackAccepted(QByteArrayView reply, std::uint16_t key, std::uint8_t* status) {
    // The status is stored before the size check, so a reply longer than 3 bytes still reports its
    // third byte, even though it is refused.
    if (reply.size() >= 3 && status) *status = std::uint8_t(reply[2]);
    if (reply.size() != 3) return false;
    // The first two bytes are the echoed key, low byte first.
    const unsigned echoed = qFromLittleEndian<std::uint16_t>(reply.data());
    const unsigned s = std::uint8_t(reply[2]);
    return echoed == key && (s == 0 || s == 4);
}

QString textUpToZero(QByteArrayView bytes, TextCoding coding) {
    const qsizetype zero = bytes.indexOf('\0');
    return AnsiCodec::decode((zero < 0 ? bytes : bytes.first(zero)).toByteArray(), codePageOf(coding));
}

QString nonZeroText(QByteArrayView bytes, TextCoding coding) {
    QByteArray kept;
    // Zero bytes anywhere are dropped, not only trailing ones.
    for (char c : bytes)
        if (c != '\0') kept += c;
    return AnsiCodec::decode(kept, codePageOf(coding));
}

} // namespace KeyProtocol
