#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>

// Checksums of the printers' frames and files. Pure functions, thread-safe.

// 16-bit sum of the bytes (unsigned), wrapping at 65536.
std::uint16_t byteSum16(QByteArrayView bytes);

// The printers' CRC: the reflected CRC-32 table (polynomial EDB88320), but starting from 0 instead of
// FFFFFFFF; each byte: crc = table[(crc ^ byte) & FF] ^ (crc >> 8); the result is ~crc.
// "abc" gives 359A672F (the standard CRC-32 gives 352441C2).
std::uint32_t crc32FromZero(QByteArrayView bytes);

// Reverses the order of the bytes in place.
void reverseBytes(QByteArray& bytes);
