#pragma once
#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

// Address texts typed by the user: IPv4 addresses and MAC addresses. Pure functions, thread-safe.

// True for a dotted IPv4 address: exactly three '.' and four decimal parts of 1-3 digits, each 0-255,
// without sign, blanks or leading zeros ("0" itself is fine). This is the strict inet_pton form: the
// octal and hex parts and the short forms ("10.1") that some dotted-address parsers also accept are
// refused, because they would be read differently by ipv4Parse and by the user.
bool isIpv4(const QString& text);

// Four numbers separated by '.' to four bytes, each part read as a decimal integer (surrounding blanks
// allowed) of which the low byte is kept. nullopt when there are not exactly four parts or a part is not
// a number.
std::optional<std::array<std::uint8_t, 4>> ipv4Parse(const QString& text);

// Twelve hex digits without separators, two at a time, to at most six bytes (MAC addresses). A shorter
// text gives fewer bytes; a trailing single digit and anything after twelve digits are ignored. nullopt
// when a pair is not two hex digits.
std::optional<QByteArray> sixByteParse(const QString& text);
