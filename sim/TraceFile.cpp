/*
 * Parses a pcapng capture into TraceFile's interfaces and packets. parse walks the blocks in order
 * and keeps one timestamp resolution per interface and the index of the current section's first
 * interface. That way packet interface numbers become file-wide, and times come out in
 * microseconds. Reader gives little-endian reads and option walking over the raw bytes. read only
 * wraps parse with file access and puts the path in front of errors.
 */
#include "TraceFile.h"

#include <QFile>
#include <QtEndian>
#include <cmath>

namespace {
constexpr std::uint32_t kSectionHeader = 0x0A0D0D0A;
constexpr std::uint32_t kInterfaceDescription = 1;
constexpr std::uint32_t kEnhancedPacket = 6;
constexpr std::uint32_t kByteOrderMagic = 0x1A2B3C4D;

struct Reader {
    const QByteArray& d;
    std::uint16_t u16(qsizetype at) const { return qFromLittleEndian<quint16>(d.constData() + at); }
    std::uint32_t u32(qsizetype at) const { return qFromLittleEndian<quint32>(d.constData() + at); }
    // Options from `at` to `end`: code, length, value padded to four; stops at opt_endofopt.
    template <typename Each> void options(qsizetype at, qsizetype end, Each&& each) const {
        // Each option needs a 4-byte header, and a value that would run past end stops the walk. A
        // 5-byte value advances 4 + 8 = 12 bytes, because values are padded to four.
        while (at + 4 <= end) {
            const std::uint16_t code = u16(at), length = u16(at + 2);
            if (code == 0 || at + 4 + length > end) return;
            each(code, d.mid(at + 4, length));
            at += 4 + ((qsizetype(length) + 3) / 4) * 4;
        }
    }
};

// Timestamp units per second from if_tsresol: bit 7 clear, a power of ten; set, a power of two.
double unitsPerSecond(const QByteArray& tsresol) {
    // With no if_tsresol the unit is the microsecond. A value of 6 gives 10^6 units per second,
    // and 0x8A gives 2^10 = 1024.
    if (tsresol.isEmpty()) return 1e6;
    const auto v = std::uint8_t(tsresol[0]);
    return (v & 0x80) ? std::ldexp(1.0, v & 0x7F) : std::pow(10.0, v);
}
} // namespace

std::optional<TraceFile> TraceFile::read(const QString& path, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: %2").arg(path, f.errorString());
        return std::nullopt;
    }
    auto trace = parse(f.readAll(), error);
    if (!trace) *error = QStringLiteral("%1: %2").arg(path, *error);
    return trace;
}

std::optional<TraceFile> TraceFile::parse(const QByteArray& d, QString* error) {
    const Reader r{d};
    TraceFile t;
    std::vector<double> units; // per interface of the whole file
    int sectionFirst = 0;      // the first interface of the current section
    qsizetype i = 0;
    // Twelve bytes is the smallest block: the type, the length and the length repeated at the
    // block's end.
    while (i + 12 <= d.size()) {
        const std::uint32_t type = r.u32(i), length = r.u32(i + 4);
        if (i == 0 && type != kSectionHeader) {
            *error = QStringLiteral("not a pcapng file");
            return std::nullopt;
        }
        // Only a block after the first may be cut off; a first block that is too short is reported
        // as damaged below.
        if (i > 0 && length > d.size() - i) break; // the last block cut off (a recorder that crashed)
        // The trailing copy of the length must match the leading one, which catches a misread
        // length.
        if (length < 12 || length % 4 || length > d.size() - i || r.u32(i + length - 4) != length) {
            *error = QStringLiteral("damaged block at byte %1").arg(i);
            return std::nullopt;
        }
        const qsizetype end = i + length - 4;
        if (type == kSectionHeader) {
            // Offset 8 holds the byte-order magic. Read little-endian, a big-endian section gives
            // a different value and is refused.
            if (length < 28 || r.u32(i + 8) != kByteOrderMagic) {
                *error = QStringLiteral("only little-endian pcapng files are read");
                return std::nullopt;
            }
            // Interface numbers in packets count from the start of their section, so later packets
            // add this offset.
            sectionFirst = int(t.interfaces.size());
        } else if (type == kInterfaceDescription && length >= 20) {
            Interface iface;
            // The link type is at offset 8, and options begin at 16, after the reserved field and
            // the snapshot length. Options 2, 3 and 9 are the name, the description and the
            // timestamp resolution.
            iface.linkType = r.u16(i + 8);
            QByteArray tsresol;
            r.options(i + 16, end, [&](std::uint16_t code, const QByteArray& v) {
                if (code == 2) iface.name = QString::fromUtf8(v);
                if (code == 3) iface.description = QString::fromUtf8(v);
                if (code == 9) tsresol = v;
            });
            t.interfaces.push_back(iface);
            // units stays parallel to interfaces and is indexed by the same file-wide number.
            units.push_back(unitsPerSecond(tsresol));
        } else if (type == kEnhancedPacket && length >= 32) {
            Packet p;
            p.interfaceId = sectionFirst + int(r.u32(i + 8));
            const std::uint32_t captured = r.u32(i + 20);
            // Packet data starts at offset 28 and is padded to four; the packet's options follow
            // the padding.
            const qsizetype dataEnd = i + 28 + ((qsizetype(captured) + 3) / 4) * 4;
            if (p.interfaceId >= int(t.interfaces.size()) || dataEnd > end) {
                *error = QStringLiteral("damaged packet at byte %1").arg(i);
                return std::nullopt;
            }
            // The 64-bit timestamp is stored high word first. With 1024 units per second, a stamp
            // of 2048 gives 2,000,000 micros. At exactly 10^6 units per second the stamp is taken
            // as it is, with no rounding through double.
            const std::uint64_t stamp = (std::uint64_t(r.u32(i + 12)) << 32) | r.u32(i + 16);
            const double perSecond = units[std::size_t(p.interfaceId)];
            p.micros = perSecond == 1e6 ? std::int64_t(stamp) : std::int64_t(double(stamp) * 1e6 / perSecond);
            p.data = d.mid(i + 28, captured);
            r.options(dataEnd, end, [&](std::uint16_t code, const QByteArray& v) {
                if (code != 2 || v.size() != 4) return;
                // Option 2 holds the packet flags. Their low two bits give the direction: 1 is
                // inbound, 2 is outbound, and anything else is unknown.
                const std::uint32_t flags = qFromLittleEndian<quint32>(v.constData()) & 3;
                p.direction = flags == 1   ? Direction::Inbound
                              : flags == 2 ? Direction::Outbound
                                           : Direction::Unknown;
            });
            t.packets.push_back(p);
        }
        i += length;
    }
    // i is still 0 only when the data was shorter than one block.
    if (i == 0) {
        *error = QStringLiteral("not a pcapng file");
        return std::nullopt;
    }
    return t;
}
