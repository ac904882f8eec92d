/*
 * Byte sum, CRC and byte reversal for the printers' frames and files; the CRC lookup table is
 * built at compile time by makeTable.
 */
#include "diag/Checksums.h"

#include <algorithm>
#include <array>

namespace {
constexpr std::array<std::uint32_t, 256> makeTable() {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1u) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
        t[i] = c;
    }
    return t;
}
constexpr auto kTable = makeTable();
} // namespace

std::uint16_t byteSum16(QByteArrayView bytes) {
    std::uint16_t sum = 0;
    for (char c : bytes)
        sum = static_cast<std::uint16_t>(sum + static_cast<unsigned char>(c));
    return sum;
}

std::uint32_t crc32FromZero(QByteArrayView bytes) {
    std::uint32_t crc = 0;
    for (char c : bytes)
        crc = kTable[(crc ^ static_cast<unsigned char>(c)) & 0xFFu] ^ (crc >> 8);
    return ~crc;
}

void reverseBytes(QByteArray& bytes) {
    std::reverse(bytes.begin(), bytes.end());
}
