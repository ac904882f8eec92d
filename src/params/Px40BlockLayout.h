#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// Where the PX40 family keeps its parameters in the 256-byte parameter block, and the conversions
// between the stored values and what the form's controls show. Pure functions over a block the caller
// owns; thread-safe. Multi-byte numbers are little-endian; texts are 8-bit ASCII padded with 0.
class Px40BlockLayout {
public:
    static constexpr int kBlockSize = 256;

    // Field positions (first byte, width).
    static constexpr int kNameAt = 10, kNameWidth = 16;
    static constexpr int kPinAt = 28, kPinReadWidth = 4, kPinWriteWidth = 6;
    static constexpr int kSleepAt = 34;
    static constexpr int kPowerOffAt = 36;
    static constexpr int kDensityAt = 42;
    static constexpr int kCodepageAt = 45;
    static constexpr int kCharsetAt = 64;
    static constexpr int kPaperTypeAt = 78;
    static constexpr int kSimplePairingAt = 88;
    static constexpr int kFeedAfterLocationAt = 138;
    static constexpr int kFirstPageFeedAt = 140;
    static constexpr int kNameMayChangeAt = 147;
    static constexpr int kSensorAt = 161;
    static constexpr int kCoverFeedAt = 238;

    static constexpr int kDensityOffset = 2;   // stored byte = item index + 2
    static constexpr int kDotsPerMm = 24;      // feeds are stored in dots
    static constexpr int kMinutesPerHour = 60; // the power-off list shows hours
    static constexpr int kPowerOffItems = 7;   // "0" … "6" hours
    static constexpr int kFeedMaxMm = 10;

    // The values as stored in the block (no item indexes except where the block stores one).
    struct Values {
        QString btName;
        QString btPin;
        bool simplePairing = false;
        int density = kDensityOffset;
        int paperType = 0;
        int sensor = 0;
        int coverFeed = 0;
        int sleepSeconds = 0;
        int powerOffMinutes = 0;
        int firstPageFeedDots = 0;
        int feedAfterLocationDots = 0;
        int charset = 0;
        int codepage = 0;
        bool operator==(const Values&) const = default;
    };
    // The rows to write: only those the user changed are set. A row left unset keeps the bytes that
    // were read, whatever they hold.
    struct Edits {
        std::optional<QString> btName;
        std::optional<QString> btPin; // written over 6 bytes
        std::optional<bool> simplePairing;
        std::optional<int> density, paperType, sensor, coverFeed, sleepSeconds, powerOffMinutes,
            firstPageFeedDots, feedAfterLocationDots, charset, codepage;
        bool operator==(const Edits&) const = default;
    };

    // Reads every row; the block must hold kBlockSize bytes (a shorter one reads its missing bytes as 0).
    static Values read(const QByteArray& block);
    // Writes the set rows into the block (resized to kBlockSize when shorter); every other byte is kept.
    static void write(QByteArray& block, const Edits& edits);
    // Byte 147 is 1: the Bluetooth name may be changed.
    static bool nameMayChange(const QByteArray& block);

    // A text field: the characters up to the first byte 0x20 or below, or to the field's end.
    static QString readText(const QByteArray& block, int at, int width);
    // The low byte of each character, cut at width and padded with 0.
    static void writeText(QByteArray& block, int at, int width, const QString& text);
    static int readU16(const QByteArray& block, int at);
    static void writeU16(QByteArray& block, int at, int value);

    // Item conversions of the controls.
    // Density item for a stored byte: byte - 2, or -1 when outside the list of itemCount items.
    static int densityItem(int stored, int itemCount);
    // Power-off item for stored minutes: whole hours (remainder dropped); -1 when 7 hours or more, which
    // no item shows.
    static int powerOffItem(int minutes);
    // Minutes to store for a power-off item; an item outside "0" … "6" keeps the stored minutes.
    static int powerOffMinutes(int item, int storedMinutes);
    // Millimetres shown for stored dots (remainder dropped) and dots stored for millimetres.
    static int feedMm(int dots) { return dots / kDotsPerMm; }
    static int feedDots(int mm) { return mm * kDotsPerMm; }
    // The sleep list's item texts and the item for stored seconds (equal text; -1 when none).
    static const QStringList& sleepItems();
    static int sleepItem(int seconds);
};
