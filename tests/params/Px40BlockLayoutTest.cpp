#include "params/Px40BlockLayout.h"
#include "device/BlockExchange.h"

#include <functional>
#include <gtest/gtest.h>

using L = Px40BlockLayout;

namespace {
QByteArray patternBlock() {
    QByteArray b(L::kBlockSize, '\0');
    for (int i = 0; i < b.size(); ++i)
        b[i] = char((i * 37 + 11) & 0xFF);
    b[0] = 0x78;
    BlockExchange::storeChecksum(b);
    return b;
}
} // namespace

TEST(Px40BlockLayout, TextFields) {
    QByteArray b(L::kBlockSize, '\0');
    L::writeText(b, L::kNameAt, L::kNameWidth, "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(b.mid(10, 16), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(b[26], '\0');
    EXPECT_EQ(L::read(b).btName, "ABCDEFGHIJKLMNOP");

    L::writeText(b, L::kNameAt, L::kNameWidth, "ABCDEFGHIJKLMNOPQRS"); // cut at the width
    EXPECT_EQ(b.mid(10, 17), QByteArray("ABCDEFGHIJKLMNOP") + '\0');

    b.replace(10, 16, QByteArray("My Printer\0\0\0\0\0\0", 16));
    EXPECT_EQ(L::read(b).btName, "My");
    b.replace(10, 16, QByteArray("Tab\x09X\0\0\0\0\0\0\0\0\0\0\0", 16));
    EXPECT_EQ(L::read(b).btName, "Tab");
}

TEST(Px40BlockLayout, PinReadsFourWritesSix) {
    QByteArray b(L::kBlockSize, '\x55');
    L::Edits pin;
    pin.btPin = "1234";
    L::write(b, pin);
    EXPECT_EQ(b.mid(28, 6), QByteArray("1234\0\0", 6));
    EXPECT_EQ(L::read(b).btPin, "1234");
}

TEST(Px40BlockLayout, NumbersAndConversions) {
    QByteArray b(L::kBlockSize, '\0');
    L::Edits e;
    e.powerOffMinutes = L::powerOffMinutes(2, 0);
    e.firstPageFeedDots = L::feedDots(5);
    L::write(b, e);
    EXPECT_EQ(b.mid(140, 2), QByteArray("\x78\x00", 2));
    EXPECT_EQ(b.mid(36, 2), QByteArray("\x78\x00", 2));
    L::writeU16(b, 140, 130);
    EXPECT_EQ(L::feedMm(L::read(b).firstPageFeedDots), 5);
    L::writeU16(b, 36, 150);
    EXPECT_EQ(L::powerOffItem(L::read(b).powerOffMinutes), 2);
    L::writeU16(b, 36, 0x1234);
    EXPECT_EQ(L::read(b).powerOffMinutes, 0x1234);

    struct {
        int stored, item;
    } density[] = {{0, -1}, {1, -1}, {2, 0}, {3, 1}, {4, 2}, {5, -1}, {9, -1}, {255, -1}};
    for (auto c : density)
        EXPECT_EQ(L::densityItem(c.stored, 3), c.item) << c.stored;

    struct {
        int minutes, item;
    } power[] = {{0, 0}, {59, 0}, {60, 1}, {150, 2}, {360, 6}, {419, 6}, {420, -1}, {900, -1}};
    for (auto c : power)
        EXPECT_EQ(L::powerOffItem(c.minutes), c.item) << c.minutes;
    EXPECT_EQ(L::powerOffMinutes(6, 600), 360);
    EXPECT_EQ(L::powerOffMinutes(-1, 600), 600); // 7 hours or more is kept unless changed
    EXPECT_EQ(L::powerOffMinutes(7, 600), 600);

    struct {
        int seconds, item;
    } sleep[] = {{0, 0}, {10, 1}, {60, 6}, {15, -1}, {255, -1}};
    for (auto c : sleep)
        EXPECT_EQ(L::sleepItem(c.seconds), c.item) << c.seconds;
}

// A write touches exactly the bytes of the rows it is given; every other byte goes back as it was.
TEST(Px40BlockLayout, WriteChangesOnlyTheGivenRows) {
    const QByteArray original = patternBlock();
    struct Case {
        const char* name;
        std::function<void(L::Edits&)> edit;
        QList<int> bytes; // the bytes the row owns
    } cases[] = {
        {"none", [](L::Edits&) {}, {}},
        {"name",
         [](L::Edits& e) { e.btName = "NEW"; },
         {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25}},
        {"pin", [](L::Edits& e) { e.btPin = "9876"; }, {28, 29, 30, 31, 32, 33}},
        {"pairing", [](L::Edits& e) { e.simplePairing = true; }, {88}},
        {"density", [](L::Edits& e) { e.density = 4; }, {42}},
        {"sleep", [](L::Edits& e) { e.sleepSeconds = 60; }, {34}},
        {"power-off", [](L::Edits& e) { e.powerOffMinutes = 300; }, {36, 37}},
        {"feeds",
         [](L::Edits& e) { e.firstPageFeedDots = 240, e.feedAfterLocationDots = 24; },
         {138, 139, 140, 141}},
        {"code page and set", [](L::Edits& e) { e.charset = 11, e.codepage = 67; }, {45, 64}},
        {"lists", [](L::Edits& e) { e.paperType = 5, e.sensor = 3, e.coverFeed = 1; }, {78, 161, 238}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray b = original;
        L::Edits e;
        c.edit(e);
        L::write(b, e);
        for (int i = 0; i < b.size(); ++i)
            if (!c.bytes.contains(i)) {
                EXPECT_EQ(b[i], original[i]) << "byte " << i;
            }
    }
    QByteArray b = original;
    L::Edits e;
    e.btName = "NEW";
    e.density = 4;
    e.firstPageFeedDots = 240;
    e.charset = 11;
    e.codepage = 67;
    L::write(b, e);
    const L::Values back = L::read(b);
    EXPECT_EQ(back.btName, "NEW");
    EXPECT_EQ(back.density, 4);
    EXPECT_EQ(back.codepage, 67);
    EXPECT_EQ(back.charset, 11);
    EXPECT_EQ(back.firstPageFeedDots, 240);
}

TEST(Px40BlockLayout, NameMayChangeOnlyWhenByte147IsOne) {
    QByteArray b(L::kBlockSize, '\0');
    for (int value : {0, 2, 255}) {
        b[147] = char(value);
        EXPECT_FALSE(L::nameMayChange(b)) << value;
    }
    b[147] = 1;
    EXPECT_TRUE(L::nameMayChange(b));
}
