#pragma once
#include <QByteArray>

// The key protocol's frames as the printer reads them, for tests that compare what was sent.
inline QByteArray hex(const char* text) {
    return QByteArray::fromHex(text);
}
// A binary setkey: prefix, "setkey", CR LF, area 1, key (low, high), length, value.
inline QByteArray setkey(const char* keyLowHigh, const QByteArray& value) {
    return hex("1B1C2620563120 7365746B6579 0D0A 01") + hex(keyLowHigh) + char(value.size()) + value;
}
// A text in a 32-byte key field, zero-filled.
inline QByteArray textField(const char* text) {
    QByteArray field(text);
    return field + QByteArray(32 - field.size(), '\0');
}
inline QByteArray doLine(const char* name) {
    return hex("1B1C2620563120") + "do \"" + name + "\"\r\n";
}
