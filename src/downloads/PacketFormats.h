#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>

// The packets of the font, firmware and vector-font downloads and the checks of their replies. Pure
// functions, thread-safe; all numbers on the wire are little-endian.
namespace PacketFormats {

// The file packet of the DC2 F download (fill 0xFF) and of the vector-font download (fill 0x00):
// DD CC BB AA, the packet index (4 bytes), the number of file bytes in it (2 bytes), packetSize bytes of
// the file from index × packetSize with the fill behind the last file byte, and the 16-bit sum of every
// byte before it. Always packetSize + 12 bytes. (With the zero fill, the sum over the whole data area is
// the sum over the header and the file bytes alone.)
QByteArray filePacket(QByteArrayView file, int index, int packetSize, char fill);
constexpr char kDc2fFill = char(0xFF);
constexpr char kVectorFill = 0x00;

// The 12-byte reply to a file packet: bytes 0..7 repeat the packet's, bytes 8..9 the status (0 success),
// bytes 10..11 the sum of bytes 0..9. Checked whole, whatever the read reported.
enum class ReplyCheck { Ok, Io, CheckSum };
ReplyCheck checkFileReply(QByteArrayView packet, QByteArrayView reply);

// The packet of the parameter protocol's "font_download" and "ota" downloads: the do command line for
// the quoted name, then the offset, the length and the CRC (crc32FromZero) of the data, 4 bytes each, then
// the data, with no fill.
QByteArray parameterPacket(QByteArrayView quotedName, QByteArrayView data, std::uint32_t offset);

// The 8-byte reply: ESC FS "&" first, byte 7 is 0 for success; bytes 3..6 carry nothing we check.
bool parameterReplyOk(QByteArrayView reply);

// The packet size the printer gives with getval "pack_length": exactly four bytes as a little-endian
// number; any other reply, 0 and a size above 2^31 - 1 give 4096.
int packetSizeFromReply(QByteArrayView reply);
constexpr int kDefaultParameterPacket = 4096;

// Packets of packetSize needed for size bytes: ceil(size / packetSize).
int packetCount(qint64 size, int packetSize);
// Whole KiB, rounded up.
qint64 kibCeil(qint64 bytes);

// The progress text: the first "{1}" replaced by the total KiB, the first "{2}" by the KiB sent.
QString progressText(QString pattern, qint64 totalKib, qint64 sentKib);
// The progress during the printer's pause: the first "{2}" replaced by the seconds left, then the first
// "{1}" by the progress text.
QString pauseText(QString pattern, const QString& progress, int seconds);

} // namespace PacketFormats
