/*
 * Reads and writes the PX40 parameter fields at fixed offsets of a byte block, and converts stored
 * values to and from control item indexes. read() goes through byteAt and readU16, so bytes past a
 * short block read as 0. write() first pads the block to kBlockSize, then changes only the fields
 * whose Edits entry is set.
 */
#include "params/Px40BlockLayout.h"

#include <QtEndian>

namespace {
// An offset at or past the end yields 0.
unsigned char byteAt(const QByteArray& block, int at) {
    return at < block.size() ? static_cast<unsigned char>(block[at]) : 0;
}
void ensureSize(QByteArray& block) {
    if (block.size() < Px40BlockLayout::kBlockSize)
        block.append(Px40BlockLayout::kBlockSize - block.size(), '\0');
}
} // namespace

QString Px40BlockLayout::readText(const QByteArray& block, int at, int width) {
    QString text;
    for (int i = at; i < at + width; ++i) {
        const unsigned char b = byteAt(block, i);
        // Example: bytes 'P','X',' ','1' give "PX"; past a short block the bytes read 0 and end
        // the text.
        if (b <= 0x20) break;
        text += QChar(b);
    }
    return text;
}

void Px40BlockLayout::writeText(QByteArray& block, int at, int width, const QString& text) {
    // Example with width 4: "ABCDEF" writes 'A','B','C','D'; "AB" writes 'A','B',0,0.
    for (int i = 0; i < width; ++i)
        block[at + i] = i < text.size() ? char(text[i].unicode() & 0xFF) : '\0';
}

// A short block reads as if zero-filled.
int Px40BlockLayout::readU16(const QByteArray& block, int at) {
    const char le[2] = {char(byteAt(block, at)), char(byteAt(block, at + 1))};
    // Low byte first: bytes 0x2C, 0x01 give 300.
    return qFromLittleEndian<std::uint16_t>(le);
}

void Px40BlockLayout::writeU16(QByteArray& block, int at, int value) {
    // The value is cut to 16 bits and stored low byte first, e.g. 240 becomes 0xF0, 0x00.
    qToLittleEndian(std::uint16_t(value), block.data() + at);
}

Px40BlockLayout::Values Px40BlockLayout::read(const QByteArray& block) {
    Values v;
    v.btName = readText(block, kNameAt, kNameWidth);
    v.btPin = readText(block, kPinAt, kPinReadWidth);
    v.simplePairing = byteAt(block, kSimplePairingAt) == 1;
    v.density = byteAt(block, kDensityAt);
    v.paperType = byteAt(block, kPaperTypeAt);
    v.sensor = byteAt(block, kSensorAt);
    v.coverFeed = byteAt(block, kCoverFeedAt);
    v.sleepSeconds = byteAt(block, kSleepAt);
    v.powerOffMinutes = readU16(block, kPowerOffAt);
    v.firstPageFeedDots = readU16(block, kFirstPageFeedAt);
    v.feedAfterLocationDots = readU16(block, kFeedAfterLocationAt);
    v.charset = byteAt(block, kCharsetAt);
    v.codepage = byteAt(block, kCodepageAt);
    return v;
}

void Px40BlockLayout::write(QByteArray& block, const Edits& e) {
    // Padding first keeps every offset written below, the highest being 238, inside the block.
    ensureSize(block);
    auto byte = [&](int at, const std::optional<int>& value) {
        // Only the low 8 bits of the int are stored.
        if (value) block[at] = char(*value);
    };
    auto u16 = [&](int at, const std::optional<int>& value) {
        if (value) writeU16(block, at, *value);
    };
    if (e.btName) writeText(block, kNameAt, kNameWidth, *e.btName);
    if (e.btPin) writeText(block, kPinAt, kPinWriteWidth, *e.btPin);
    if (e.simplePairing) block[kSimplePairingAt] = *e.simplePairing ? 1 : 0;
    byte(kDensityAt, e.density);
    byte(kPaperTypeAt, e.paperType);
    byte(kSensorAt, e.sensor);
    byte(kCoverFeedAt, e.coverFeed);
    byte(kSleepAt, e.sleepSeconds); // byte 35 is not part of the row
    u16(kPowerOffAt, e.powerOffMinutes);
    u16(kFirstPageFeedAt, e.firstPageFeedDots);
    u16(kFeedAfterLocationAt, e.feedAfterLocationDots);
    byte(kCharsetAt, e.charset);
    byte(kCodepageAt, e.codepage);
}

bool Px40BlockLayout::nameMayChange(const QByteArray& block) {
    return byteAt(block, kNameMayChangeAt) == 1;
}

int Px40BlockLayout::densityItem(int stored, int itemCount) {
    const int item = stored - kDensityOffset;
    // Example with 4 items: stored 5 gives item 3; stored 6 gives 4, outside the list, so -1;
    // stored 1 gives -1.
    return item < 0 || item >= itemCount ? -1 : item;
}

int Px40BlockLayout::powerOffItem(int minutes) {
    const int hours = minutes / kMinutesPerHour;
    // Example: 150 minutes give item 2; 420 minutes give 7 hours, so -1.
    return hours < kPowerOffItems ? hours : -1;
}

int Px40BlockLayout::powerOffMinutes(int item, int storedMinutes) {
    return item >= 0 && item < kPowerOffItems ? item * kMinutesPerHour : storedMinutes;
}

const QStringList& Px40BlockLayout::sleepItems() {
    static const QStringList items{"0", "10", "20", "30", "40", "50", "60"};
    return items;
}

int Px40BlockLayout::sleepItem(int seconds) {
    // indexOf gives -1 when no text matches, e.g. 25 seconds; 30 seconds give item 3.
    const qsizetype at = sleepItems().indexOf(QString::number(seconds));
    return int(at);
}
