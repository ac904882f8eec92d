/*
 * Builds the download packets byte by byte, checks the printers' replies, and makes the KiB counts
 * and progress texts the download windows show. Numbers go on and off the wire least significant
 * byte first through two helpers; the packet's 16-bit sum and the parameter data's CRC come from
 * the checksum helpers.
 */
#include "downloads/PacketFormats.h"

#include "device/KeyProtocol.h"
#include "diag/Checksums.h"

#include <algorithm>

namespace PacketFormats {
namespace {
// Appends the low `bytes` bytes of value, lowest first: 0x0102 with 2 gives 02 01.
void putLittle(QByteArray& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out += char((value >> (8 * i)) & 0xFFu);
}
// Reads count bytes from `at` as little-endian: bytes 00 10 give 0x1000 = 4096. The caller keeps
// at + count within the view.
std::uint32_t littleAt(QByteArrayView bytes, int at, int count) {
    std::uint32_t v = 0;
    for (int i = count - 1; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
}
const QByteArray kPacketMark("\xDD\xCC\xBB\xAA", 4);
const QByteArray kReplyMark("\x1B\x1C\x26", 3);
} // namespace

// Past the file's end the length clamps to 0 and the packet is all fill. A 3000-byte file in
// 2048-byte packets: index 1 carries 952 file bytes and 1096 fill bytes. The sum covers the mark,
// index, length and data area.
QByteArray filePacket(QByteArrayView file, int index, int packetSize, char fill) {
    const qint64 offset = qint64(index) * packetSize;
    const qint64 length = std::clamp<qint64>(file.size() - offset, 0, packetSize);
    QByteArray packet;
    packet.reserve(packetSize + 12);
    packet += kPacketMark;
    putLittle(packet, std::uint32_t(index), 4);
    putLittle(packet, std::uint32_t(length), 2);
    packet += file.sliced(offset, length).toByteArray();
    packet.append(packetSize - length, fill);
    putLittle(packet, byteSum16(packet), 2);
    return packet;
}

ReplyCheck checkFileReply(QByteArrayView packet, QByteArrayView reply) {
    // The first eight bytes must echo the packet's mark and index exactly; a wrong length or a
    // nonzero status is an I/O failure, not a checksum one.
    if (reply.size() != 12 || packet.size() < 8 || reply.first(8) != packet.first(8)) return ReplyCheck::Io;
    if (reply[8] != 0 || reply[9] != 0) return ReplyCheck::Io;
    if (littleAt(reply, 10, 2) != byteSum16(reply.first(10))) return ReplyCheck::CheckSum;
    return ReplyCheck::Ok;
}

QByteArray parameterPacket(QByteArrayView quotedName, QByteArrayView data, std::uint32_t offset) {
    QByteArray packet = KeyProtocol::doCommand(quotedName);
    putLittle(packet, offset, 4);
    putLittle(packet, std::uint32_t(data.size()), 4);
    putLittle(packet, crc32FromZero(data), 4);
    packet += data.toByteArray();
    return packet;
}

bool parameterReplyOk(QByteArrayView reply) {
    return reply.size() == 8 && reply.first(3) == kReplyMark && reply[7] == 0;
}

int packetSizeFromReply(QByteArrayView reply) {
    // Any reply length but four falls back to the default without reading the bytes.
    if (reply.size() != 4) return kDefaultParameterPacket;
    const std::uint32_t size = littleAt(reply, 0, 4);
    // 0 would divide by zero; a size that does not fit the counters is no packet size either.
    return size == 0 || size > 0x7FFFFFFFu ? kDefaultParameterPacket : int(size);
}

int packetCount(qint64 size, int packetSize) {
    // Rounds up: 3000 bytes in 2048-byte packets give 2; a packet size of 0 or less gives 0
    // packets.
    return packetSize <= 0 ? 0 : int((size + packetSize - 1) / packetSize);
}

qint64 kibCeil(qint64 bytes) {
    // 1025 bytes give 2 KiB; 0 gives 0.
    return (bytes + 1023) / 1024;
}

QString progressText(QString pattern, qint64 totalKib, qint64 sentKib) {
    const auto replaceFirst = [&pattern](QLatin1StringView marker, qint64 value) {
        const qsizetype at = pattern.indexOf(marker);
        if (at >= 0) pattern.replace(at, marker.size(), QString::number(value));
    };
    // The inserted numbers contain no braces, so filling {1} first cannot create a false {2}.
    replaceFirst(QLatin1StringView("{1}"), totalKib);
    replaceFirst(QLatin1StringView("{2}"), sentKib);
    return pattern;
}

QString pauseText(QString pattern, const QString& progress, int seconds) {
    const auto replaceFirst = [&pattern](QLatin1StringView marker, const QString& value) {
        const qsizetype at = pattern.indexOf(marker);
        if (at >= 0) pattern.replace(at, marker.size(), value);
    };
    // The seconds first: the progress text is language text and is not searched for markers.
    replaceFirst(QLatin1StringView("{2}"), QString::number(seconds));
    replaceFirst(QLatin1StringView("{1}"), progress);
    return pattern;
}

} // namespace PacketFormats
