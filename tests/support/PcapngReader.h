/*
 * Reads a pcapng file whole and walks its blocks in order. Each block must hold a length of at
 * least 12 that fits the file and is repeated at its end, and the first must be a little-endian
 * section header. Interface description blocks (type 1) and enhanced packet blocks (type 6) are
 * kept with their name, description and direction options, and any other block is stepped over.
 * all() then joins one direction's packet bytes.
 */
#pragma once
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>
#include <vector>

// A recorded trace read back for the tests: the interfaces (link type, name, description) and the packets
// (interface, direction 1 inbound / 2 outbound, bytes). Only what our recorder writes is understood.
struct PcapngTrace {
    struct Interface {
        int linkType = 0;
        QString name, description;
    };
    struct Packet {
        int interfaceId = 0;
        int direction = 0;
        QByteArray data;
    };
    // True only when the walk ended exactly at the file's end; after a bad block the lists still
    // hold what came before.
    bool valid = false;
    std::vector<Interface> interfaces;
    std::vector<Packet> packets;

    static PcapngTrace read(const QString& path) {
        PcapngTrace t;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return t;
        const QByteArray d = f.readAll();
        const auto u16 = [&](qsizetype at) { return qFromLittleEndian<quint16>(d.constData() + at); };
        const auto u32 = [&](qsizetype at) { return qFromLittleEndian<quint32>(d.constData() + at); };
        // Options from `at` to `end`: code, length, value padded to four.
        const auto options = [&](qsizetype at, qsizetype end, auto&& each) {
            while (at + 4 <= end) {
                const quint16 code = u16(at), length = u16(at + 2);
                if (code == 0) break;
                each(code, d.mid(at + 4, length));
                // Values are padded to four: a 5-byte value moves on 4 + 8 = 12 bytes.
                at += 4 + ((length + 3) / 4) * 4;
            }
        };
        qsizetype i = 0;
        bool first = true;
        while (i + 12 <= d.size()) {
            const quint32 type = u32(i), length = u32(i + 4);
            if (length < 12 || i + length > d.size() || u32(i + length - 4) != length) return t;
            if (first && (type != 0x0A0D0D0A || u32(i + 8) != 0x1A2B3C4D)) return t;
            first = false;
            // Options stop before the trailing length copy.
            const qsizetype end = i + length - 4;
            if (type == 1) {
                Interface iface;
                iface.linkType = u16(i + 8);
                options(i + 16, end, [&](quint16 code, const QByteArray& v) {
                    if (code == 2) iface.name = QString::fromUtf8(v);
                    if (code == 3) iface.description = QString::fromUtf8(v);
                });
                t.interfaces.push_back(iface);
            } else if (type == 6) {
                Packet p;
                p.interfaceId = int(u32(i + 8));
                const quint32 captured = u32(i + 20);
                // Packet data starts at 28, after interface id, timestamp and two lengths, and is
                // padded to four, so 5 captured bytes put the options at 36.
                p.data = d.mid(i + 28, captured);
                options(i + 28 + ((captured + 3) / 4) * 4, end, [&](quint16 code, const QByteArray& v) {
                    // The flags option; its low two bits are the direction.
                    if (code == 2 && v.size() == 4)
                        p.direction = int(qFromLittleEndian<quint32>(v.constData()) & 3);
                });
                t.packets.push_back(p);
            }
            i += length;
        }
        t.valid = !first && i == d.size();
        return t;
    }
    // All bytes of one direction, in order.
    QByteArray all(int direction) const {
        QByteArray b;
        for (const Packet& p : packets)
            if (p.direction == direction) b += p.data;
        return b;
    }
};
