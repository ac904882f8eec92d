/*
 * Serialises pcapng blocks into byte arrays. Every integer goes through put16/put32 low byte
 * first, and block() frames each body with its type and with its total length before and after.
 */
#include "diag/PcapngBlocks.h"

namespace Pcapng {
namespace {
void put16(QByteArray* b, std::uint16_t v) {
    b->append(char(v & 0xFF));
    b->append(char(v >> 8));
}
void put32(QByteArray* b, std::uint32_t v) {
    put16(b, std::uint16_t(v & 0xFFFF));
    put16(b, std::uint16_t(v >> 16));
}
void pad4(QByteArray* b) {
    while (b->size() % 4)
        b->append('\0');
}
void option(QByteArray* b, std::uint16_t code, const QByteArray& value) {
    put16(b, code);
    // The length is the value's unpadded size. pad4 then aligns the whole buffer, which relies on
    // the body being 4-aligned before the option: a 3-byte value takes 2+2+3 = 7 bytes, padded to
    // 8.
    put16(b, std::uint16_t(value.size()));
    b->append(value);
    pad4(b);
}
void endOfOptions(QByteArray* b) {
    put32(b, 0);
}
// Type, total length, the body, the total length again.
QByteArray block(std::uint32_t type, const QByteArray& body) {
    QByteArray b;
    // 12 covers the type and the two length fields: a 28-byte body gives a total of 40.
    const auto total = std::uint32_t(12 + body.size());
    put32(&b, type);
    put32(&b, total);
    b.append(body);
    put32(&b, total);
    return b;
}
} // namespace

QByteArray sectionHeader(const QString& application) {
    QByteArray body;
    put32(&body, 0x1A2B3C4D); // byte-order magic
    put16(&body, 1);          // version 1.0
    put16(&body, 0);
    put32(&body, 0xFFFFFFFF); // section length unknown
    put32(&body, 0xFFFFFFFF);
    option(&body, 4, application.toUtf8()); // shb_userappl
    endOfOptions(&body);
    return block(0x0A0D0D0A, body);
}

QByteArray interfaceDescription(std::uint16_t linkType, const QString& name, const QString& description) {
    QByteArray body;
    put16(&body, linkType);
    put16(&body, 0);
    put32(&body, 0);                        // no snapshot limit
    option(&body, 2, name.toUtf8());        // if_name
    option(&body, 3, description.toUtf8()); // if_description
    option(&body, 9, QByteArray(1, 6));     // if_tsresol: microseconds
    endOfOptions(&body);
    return block(1, body);
}

QByteArray enhancedPacket(std::uint32_t interfaceId, std::uint64_t microseconds, const QByteArray& data,
                          Direction direction) {
    QByteArray body;
    put32(&body, interfaceId);
    // The 64-bit timestamp is stored high word first, each word little-endian.
    put32(&body, std::uint32_t(microseconds >> 32));
    put32(&body, std::uint32_t(microseconds & 0xFFFFFFFF));
    put32(&body, std::uint32_t(data.size()));
    // Captured and original lengths are equal, so the whole packet is kept. A 5-byte packet fills
    // 20 + 5 = 25 body bytes, padded to 28 before the options.
    put32(&body, std::uint32_t(data.size()));
    body.append(data);
    pad4(&body);
    QByteArray flags;
    put32(&flags, std::uint32_t(direction));
    option(&body, 2, flags); // epb_flags
    endOfOptions(&body);
    return block(6, body);
}

} // namespace Pcapng
