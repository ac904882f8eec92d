#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <optional>

// Wire texts of the parameter key protocol: binary getkey/setkey frames, the do/getval/setval text
// commands, the CPCL utility block, the hex command text, and the checks of the printer's replies.
// Pure functions, thread-safe. Numbers are little-endian on the wire.
namespace KeyProtocol {

// 1B 1C 26 20 56 31 20 (ESC, FS, "& V1 ") and "\r\n".
QByteArray prefix();
QByteArray lineEnd();

constexpr int kHeaderSize = 19; // prefix, word, line end, area, key low, key high, length

// The 19-byte getkey frame asking `length` bytes of `key` in parameter zone `area`.
QByteArray getKeyFrame(std::uint8_t area, std::uint16_t key, std::uint8_t length);
// The setkey frame carrying `value` (19 + value size bytes). Values longer than 255 bytes are cut to
// 255: the length byte cannot say more.
QByteArray setKeyFrame(std::uint8_t area, std::uint16_t key, QByteArrayView value);
// The low `width` bytes (1, 2 or 4) of `value`, low byte first.
QByteArray littleEndian(std::uint32_t value, int width);

// Texts on the wire: the ANSI code page in force (AnsiCodec) or UTF-8, the same both ways.
enum class TextCoding { Ansi, Utf8 };
int codePageOf(TextCoding coding);
// A text as a field of exactly fieldLength bytes: encoded, optionally lower-cased (ASCII letters only),
// cut to the last whole character that fits (never inside a double-byte or UTF-8 sequence), then
// zero-padded. Negative lengths count as 0. No field when the coding cannot carry a character of the text
// (*unencodable receives those characters): such a text must not be sent at all.
std::optional<QByteArray> textField(const QString& text, int fieldLength, TextCoding coding,
                                    bool lowerCase = false, QString* unencodable = nullptr);
// ASCII letters A-Z lowered; every other byte unchanged. Only for bytes known to be ASCII text: in a
// double-byte code page a character's trail byte can be 0x41-0x5A; texts are lowered with asciiLowerText.
QByteArray asciiLower(QByteArray bytes);
// The text with its ASCII letters A-Z lowered and every other character unchanged, before it is encoded.
QString asciiLowerText(QString text);

// Text commands: prefix, the words, line end. Names are passed with their double quotes. A name or
// value that could break the command line apart (a CR, LF or, inside the quotes, a double quote) makes
// the builder return an empty array: nothing of it must reach the printer.
QByteArray doCommand(QByteArrayView quotedName);
// do, the name, a space, the first argument, a space, the second argument in double quotes.
QByteArray doCommandArgs(QByteArrayView quotedName, QByteArrayView arg1, QByteArrayView arg2);
QByteArray getValCommand(QByteArrayView quotedName);
// setval, the name, a space and the value in double quotes (lower-cased ASCII when asked).
QByteArray setValCommand(QByteArrayView quotedName, QByteArrayView value, bool lowerCase);

// "! UTILITIES\r\n" + name + "\r\n" + "PRINT" + "\r\n".
QByteArray cpclUtilityBlock(QByteArrayView utilityName);

// A hex command text such as "1D 28 41 02 00 00 02" to bytes: trimmed, cut at every single space, one
// byte per token from its first two characters read as hexadecimal (a token that is not hex gives 0).
QByteArray hexCommandBytes(const QString& hexText);

// An acknowledgement of a setkey: exactly 3 bytes, the echoed key equal to `key`, the status 0 or 4.
// *status receives the third byte when at least 3 bytes came.
bool ackAccepted(QByteArrayView reply, std::uint16_t key, std::uint8_t* status = nullptr);

// Text replies, decoded as the writes are encoded: the bytes before the first zero byte, and every
// non-zero byte. Bytes that are no valid text are kept (AnsiCodec), so writing the text back sends them.
QString textUpToZero(QByteArrayView bytes, TextCoding coding = TextCoding::Ansi);
QString nonZeroText(QByteArrayView bytes, TextCoding coding = TextCoding::Ansi);

} // namespace KeyProtocol
