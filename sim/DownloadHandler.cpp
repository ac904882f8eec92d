/*
 * Simulates the printer's packet downloads. While a DC2 F or vector font series is open, handle
 * first offers the input to filePacket. Otherwise it recognises DC2 F and, behind the fixed
 * prefix, text lines through textLine, which serves getval queries, deletions, the start of a
 * vector font series and the font_download and ota packets of parameterPacket. All progress lives
 * in the shared DownloadStore: the mode, the buffers, the packet counter and the fault that answer
 * applies to the one packet whose count equals faultPacket. DownloadFiles mirrors the stored data
 * into keepDir.
 */
#include "DownloadHandler.h"

#include "DownloadFiles.h"

#include <QList>
#include <QtEndian>
#include <algorithm>

namespace {
using Result = ProtocolHandler::Result;
using Match = ProtocolHandler::Match;
using Fault = DownloadStore::PacketFault;

const QByteArrayView kPrefix("\x1B\x1C\x26\x20\x56\x31\x20", 7);
const QByteArrayView kMark("\xDD\xCC\xBB\xAA", 4);
constexpr qsizetype kMaxLine = 1024;
constexpr int kLateMs = 60000; // later than any reply read waits

Result need() {
    return {Match::NeedMore, 0, {}};
}
Result done(qsizetype n, const QString& kind) {
    return {Match::Done, n, kind};
}
Match startsWith(QByteArrayView in, QByteArrayView word) {
    const qsizetype n = std::min(in.size(), word.size());
    if (in.first(n) != word.first(n)) return Match::No;
    return n < word.size() ? Match::NeedMore : Match::Done;
}
// Reads width bytes at `at` as little-endian; the caller has already checked that they are
// present, so 34 12 gives 0x1234.
quint32 le(QByteArrayView in, qsizetype at, int width) {
    quint32 v = 0;
    for (int i = width - 1; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(in[at + i]);
    return v;
}
QByteArray leBytes(quint32 v, int width) {
    QByteArray out;
    for (int i = 0; i < width; ++i)
        out += char((v >> (8 * i)) & 0xFF);
    return out;
}
quint16 sum16(QByteArrayView bytes) {
    quint16 s = 0;
    for (char c : bytes)
        s = quint16(s + static_cast<unsigned char>(c));
    return s;
}
// The printer's CRC, bit by bit: reflected polynomial EDB88320 from a zero register, complemented.
quint32 printerCrc(QByteArrayView bytes) {
    quint32 crc = 0;
    for (char c : bytes) {
        crc ^= static_cast<unsigned char>(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ ((crc & 1u) ? 0xEDB88320u : 0u);
    }
    // Empty input gives 0xFFFFFFFF, the complement of the zero register.
    return ~crc;
}

// The quoted words of a text line: `"a" "b" "c"` gives a, b, c.
QList<QByteArray> quotedWords(QByteArrayView line) {
    // An unclosed last quote is ignored: `"a" "b` gives only a, and `""` gives an empty word.
    QList<QByteArray> words;
    qsizetype i = 0;
    while ((i = line.indexOf('"', i)) >= 0) {
        const qsizetype close = line.indexOf('"', i + 1);
        if (close < 0) break;
        words << line.sliced(i + 1, close - i - 1).toByteArray();
        i = close + 1;
    }
    return words;
}

// The reply to a packet, changed as the fault asks when this is the faulty packet.
void answer(SimState& state, QByteArray reply, bool faulty) {
    DownloadStore& d = state.downloads;
    if (!faulty) {
        state.replies += reply;
        return;
    }
    // Echo, Status and Sum were already worked into the reply by the caller, so such a reply is
    // sent unchanged; Drop hangs up without any reply.
    switch (d.packetFault) {
    case Fault::Silent:
        return;
    case Fault::Short:
        state.replies += reply.left(reply.size() / 2);
        return;
    case Fault::Late:
        state.laterReplies.emplace_back(kLateMs, reply);
        return;
    case Fault::Drop:
        state.hangUp = true;
        return;
    default:
        state.replies += reply;
    }
}

Result filePacket(QByteArrayView in, SimState& state) {
    DownloadStore& d = state.downloads;
    const Match m = startsWith(in, kMark);
    if (m == Match::NeedMore) return need();
    if (m == Match::No) {
        // Declining here lets handle try the same input as an ordinary command.
        d.mode = DownloadStore::Mode::Idle; // anything else ends the series of packets
        return {};
    }
    const bool vector = d.mode == DownloadStore::Mode::Vector;
    // A packet is the mark, a 4-byte index, a 2-byte length, p data bytes and a 2-byte sum of
    // everything before it: p + 12 bytes in all, which is 1036 for a vector font.
    const qsizetype p = vector ? 1024 : state.profile.fontPacketSize;
    if (in.size() < p + 12) return need();
    const quint32 index = le(in, 4, 4);
    const quint32 length = std::min<quint32>(le(in, 8, 2), quint32(p));
    const bool sumOk = le(in, 10 + p, 2) == sum16(in.first(10 + p));
    // packetsTaken counts from 1 after each reset, so faultPacket 1 picks the first packet.
    const bool faulty = ++d.packetsTaken == d.faultPacket && d.packetFault != Fault::None;
    QByteArray& target = vector ? d.vectorFonts[d.vectorTarget] : d.fontLibrary;
    // Vector fonts are checked against capacityE and the bytes of the fonts whose names do not
    // start with 'R'.
    const bool room = !vector || d.used(false) + length <= d.capacityE;
    const bool ok = sumOk && room;
    if (ok) {
        // The file offset is the buffer's size before the append, so the file and the buffer grow
        // alike.
        DownloadFiles::write(d.keepDir, vector ? d.vectorTarget : QByteArray(DownloadFiles::kFontLibrary),
                             target.size(), in.sliced(10, length), false);
        target += in.sliced(10, length).toByteArray();
    }
    // The reply echoes the mark and the index, then 00 00 when the packet is taken or 01 00 when
    // it is not, then the sum of those ten bytes; a refused packet is still consumed whole.
    QByteArray reply = in.first(8).toByteArray();
    // Echo lowers the low byte of the echoed index by one.
    if (faulty && d.packetFault == Fault::Echo) reply[4] = char(reply[4] - 1);
    reply +=
        ok && !(faulty && d.packetFault == Fault::Status) ? QByteArray(2, '\0') : QByteArray("\x01\x00", 2);
    quint16 s = sum16(reply);
    if (faulty && d.packetFault == Fault::Sum) ++s;
    reply += leBytes(s, 2);
    answer(state, reply, faulty);
    return done(p + 12, vector ? QStringLiteral("vector font packet %1").arg(index)
                               : QStringLiteral("DC2 F packet %1").arg(index));
}

// "font_download" / "ota": the line, offset, length, CRC and the data, taken whole.
Result parameterPacket(QByteArrayView in, qsizetype lineEnd, const QByteArray& name, SimState& state) {
    DownloadStore& d = state.downloads;
    // lineEnd is just past CR LF; offset, length and CRC follow at 4 bytes each, then the length
    // data bytes, so lineEnd 32 with length 100 makes a 144-byte packet.
    const qsizetype head = lineEnd + 12;
    if (in.size() < head) return need();
    const quint32 offset = le(in, lineEnd, 4);
    const quint32 length = le(in, lineEnd + 4, 4);
    if (in.size() < head + qsizetype(length)) return need();
    const QByteArrayView data = in.sliced(head, length);
    const bool crcOk = le(in, lineEnd + 8, 4) == printerCrc(data);
    // The Wi-Fi choice is latched at each offset-0 ota packet and then cleared, so it holds until
    // the next offset-0 packet.
    if (name == "ota" && offset == 0) {
        d.otaToWifi = d.otaToWifiNext;
        d.otaToWifiNext = false;
    }
    QByteArray& target = name != "ota" ? d.fontDownload : d.otaToWifi ? d.wifiFirmware : d.firmware;
    const QByteArray kept(name != "ota" ? DownloadFiles::kFontDownload
                          : d.otaToWifi ? DownloadFiles::kWifiFirmware
                                        : DownloadFiles::kFirmware);
    // An offset-0 packet starts a new image: the buffer, the file and the packet count all
    // restart.
    if (offset == 0) {
        target.clear();
        d.packetsTaken = 0;
    }
    const bool faulty = ++d.packetsTaken == d.faultPacket && d.packetFault != Fault::None;
    if (crcOk) {
        // Packets may arrive at any offset, and any gap is filled with zeros.
        if (target.size() < qsizetype(offset + length)) target.resize(offset + length, '\0');
        std::copy(data.begin(), data.end(), target.begin() + offset);
        DownloadFiles::write(d.keepDir, kept, offset, data, offset == 0);
    }
    // The reply is the three fixed bytes, the offset, then 0 when the packet is taken or 1 when it
    // is not.
    QByteArray reply("\x1B\x1C\x26", 3);
    reply += leBytes(offset, 4);
    reply += char(crcOk && !(faulty && d.packetFault == Fault::Status) ? 0 : 1);
    if (faulty && d.packetFault == Fault::Echo) reply[0] = 0;
    answer(state, reply, faulty);
    return done(head + length, QStringLiteral("%1 packet at %2").arg(QString::fromLatin1(name)).arg(offset));
}

Result textLine(QByteArrayView in, SimState& state) {
    DownloadStore& d = state.downloads;
    const qsizetype end = in.indexOf("\r\n");
    if (end < 0) {
        // Only the lines of this handler are waited for; the key protocol takes the others.
        for (QByteArrayView start : {QByteArrayView("do \"font_download\""), QByteArrayView("do \"ota\""),
                                     QByteArrayView("do \"download\""), QByteArrayView("do \"delete\""),
                                     QByteArrayView("getval ")}) {
            // Past kMaxLine bytes without CR LF, even these starts are given up.
            const QByteArrayView rest = in.sliced(kPrefix.size());
            if (startsWith(rest, start) != Match::No && in.size() < kMaxLine) return need();
        }
        return {};
    }
    // The line leaves out the prefix and the CR LF, and it is taken only if it holds at least one
    // quoted word.
    const QByteArrayView line = in.sliced(kPrefix.size(), end - kPrefix.size());
    const QList<QByteArray> words = quotedWords(line);
    if (words.isEmpty()) return {};
    const qsizetype size = end + 2;
    if (line.startsWith("do ")) {
        if (words[0] == "font_download" || words[0] == "ota")
            return parameterPacket(in, size, words[0], state);
        if (words.size() == 3 && words[0] == "download" && words[1] == "fonts") {
            // With noOk the line is consumed, but no series starts and nothing is cleared.
            if (!d.noOk) {
                state.replies += "OK";
                d.mode = DownloadStore::Mode::Vector;
                d.vectorTarget = words[2];
                d.vectorFonts[words[2]].clear();
                d.packetsTaken = 0;
                DownloadFiles::write(d.keepDir, words[2], 0, {}, true);
            }
            return done(size, QStringLiteral("download fonts ") + QString::fromLatin1(words[2]));
        }
        if (words.size() == 3 && words[0] == "delete" && words[1] == "fonts") {
            d.vectorFonts.erase(words[2]);
            DownloadFiles::remove(d.keepDir, words[2]);
            if (!d.deleteWithoutOk) state.replies += "OK";
            return done(size, QStringLiteral("delete fonts ") + QString::fromLatin1(words[2]));
        }
        return {};
    }
    if (!line.startsWith("getval ")) return {};
    const QByteArray& name = words[0];
    if (name == "pack_length") {
        state.replies += leBytes(d.packLength, 4);
    } else if (name == "fonts") {
        // Names come in the map's order, separated by commas, with a NUL after the last one:
        // "E_a,R_b\0".
        QList<QByteArray> names;
        for (const auto& [stored, bytes] : d.vectorFonts)
            names << stored;
        state.replies += names.join(',') + '\0';
    } else if (name == "use_capacity" || name == "use_capacity_ram") {
        // The _ram form counts the fonts whose names start with 'R'; the plain form counts all the
        // others.
        state.replies += QByteArray::number(d.used(name.endsWith("_ram"))) + '\0';
    } else if (name == "remain_capacity" || name == "remain_capacity_ram") {
        const bool first = name.endsWith("_ram");
        // Reported free space never goes below 0: capacityE 1000 with 1200 bytes used gives 0, and
        // full reports 0 regardless.
        const qint64 free = d.full ? 0 : (first ? d.capacityR : d.capacityE) - d.used(first);
        state.replies += QByteArray::number(std::max<qint64>(free, 0)) + '\0';
    } else {
        return {};
    }
    return done(size, QStringLiteral("getval ") + QString::fromLatin1(name));
}
} // namespace

// Fonts "R_a" of 300 bytes and "E_b" of 200 bytes give 300 for true and 200 for false.
qint64 DownloadStore::used(bool firstStorage) const {
    qint64 n = 0;
    for (const auto& [stored, bytes] : vectorFonts)
        if (stored.startsWith('R') == firstStorage) n += bytes.size();
    return n;
}

ProtocolHandler::Result DownloadHandler::handle(QByteArrayView in, qint64, SimState& state) {
    DownloadStore& d = state.downloads;
    // An open series gets the input first; when filePacket declines, it has already closed the
    // series, and the input is then tried as a command.
    if (d.mode != DownloadStore::Mode::Idle) {
        const Result r = filePacket(in, state);
        if (r.match != Match::No) return r;
    }
    switch (static_cast<unsigned char>(in[0])) {
    case 0x12:
        if (in.size() < 2) return need();
        if (in[1] != 0x46) return {};
        if (!d.noOk) {
            state.replies += "OK";
            d.mode = DownloadStore::Mode::Dc2f;
            d.fontLibrary.clear();
            d.packetsTaken = 0;
            DownloadFiles::write(d.keepDir, DownloadFiles::kFontLibrary, 0, {}, true);
        }
        return done(2, QStringLiteral("DC2 F"));
    case 0x1B: {
        const Match m = startsWith(in, kPrefix);
        if (m != Match::Done) return {m, 0, {}};
        return textLine(in, state);
    }
    default:
        return {};
    }
}
