#include "device/BlockExchange.h"
#include "params/Px40BlockLayout.h"

#include <gtest/gtest.h>

using L = Px40BlockLayout;

namespace {
QByteArray patternBlock() {
    QByteArray b(L::kBlockSize, '\0');
    for (int i = 0; i < b.size(); ++i) b[i] = char((i * 37 + 11) & 0xFF);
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
    Px40BlockLayout::Values v = L::read(b);
    v.btPin = "1234";
    L::write(b, v, {true, true});
    EXPECT_EQ(b.mid(28, 6), QByteArray("1234\0\0", 6));
    EXPECT_EQ(L::read(b).btPin, "1234");

    QByteArray kept(L::kBlockSize, '\x55');
    L::write(kept, v, {false, true});
    EXPECT_EQ(kept.mid(28, 6), QByteArray(6, '\x55'));
}

TEST(Px40BlockLayout, NumbersAndConversions) {
    QByteArray b(L::kBlockSize, '\0');
    L::Values v;
    v.firstPageFeedDots = L::feedDots(5);
    v.powerOffMinutes = L::powerOffMinutes(2, 0);
    L::write(b, v, {});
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
    } density[] = {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 2}, {5, 0}, {9, 0}, {255, 0}};
    for (auto c : density) EXPECT_EQ(L::densityItem(c.stored, 3), c.item) << c.stored;

    struct {
        int minutes, item;
    } power[] = {{0, 0}, {59, 0}, {60, 1}, {150, 2}, {360, 6}, {419, 6}, {420, -1}, {900, -1}};
    for (auto c : power) EXPECT_EQ(L::powerOffItem(c.minutes), c.item) << c.minutes;
    EXPECT_EQ(L::powerOffMinutes(6, 600), 360);
    EXPECT_EQ(L::powerOffMinutes(-1, 600), 600); // 7 hours or more is kept unless changed
    EXPECT_EQ(L::powerOffMinutes(7, 600), 600);

    struct {
        int seconds, item;
    } sleep[] = {{0, 0}, {10, 1}, {60, 6}, {15, 0}, {255, 0}};
    for (auto c : sleep) EXPECT_EQ(L::sleepItem(c.seconds), c.item) << c.seconds;
}

// A write touches exactly the bytes of the rows; every other byte goes back as it was.
TEST(Px40BlockLayout, WriteChangesOnlyTheRows) {
    const QByteArray original = patternBlock();
    L::Values v = L::read(original);
    v.btName = "NEW";
    v.btPin = "9876";
    v.simplePairing = !v.simplePairing;
    v.density = 4;
    v.paperType = 5;
    v.sensor = 3;
    v.coverFeed = 1;
    v.sleepSeconds = 60;
    v.powerOffMinutes = 300;
    v.firstPageFeedDots = 240;
    v.feedAfterLocationDots = 24;
    v.charset = 11;
    v.codepage = 67;

    struct Rules {
        L::WriteRules rules;
        QList<int> extraUntouched;
    } cases[] = {{{true, true}, {}}, {{false, true}, {28, 29, 30, 31, 32, 33}}, {{true, false}, {88}}};
    for (const Rules& c : cases) {
        QByteArray b = original;
        L::write(b, v, c.rules);
        QList<int> owned;
        for (int i = 10; i < 26; ++i) owned << i;
        for (int i = 28; i < 34; ++i) owned << i;
        owned << 34 << 36 << 37 << 42 << 45 << 64 << 78 << 88 << 138 << 139 << 140 << 141 << 161 << 238;
        for (int i = 0; i < b.size(); ++i) {
            const bool mayChange = owned.contains(i) && !c.extraUntouched.contains(i);
            if (!mayChange) {
                EXPECT_EQ(b[i], original[i]) << "byte " << i;
            }
        }
        const L::Values back = L::read(b);
        EXPECT_EQ(back.btName, "NEW");
        EXPECT_EQ(back.density, 4);
        EXPECT_EQ(back.codepage, 67);
        EXPECT_EQ(back.charset, 11);
        EXPECT_EQ(back.firstPageFeedDots, 240);
        EXPECT_EQ(back.btPin, c.rules.writePin ? "9876" : L::read(original).btPin);
        EXPECT_EQ(back.simplePairing, c.rules.writeSimplePairing ? v.simplePairing : L::read(original).simplePairing);
    }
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
