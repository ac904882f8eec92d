/*
 * Checks the PX40 form's table against a 256-byte block. The helpers build a KV-PX40 form context,
 * write values through BlockRows::apply, read them back through BlockRows::read, and map stored
 * numbers to list items. The tests pin down each field's offset and width, and the text rules for
 * the name and PIN. They also cover the unit conversions of the power-off and feed rows, the item
 * lists of density, power-off and sleep, that a write changes only the bytes its rows own, and
 * that byte 147 gates renaming.
 */
#include "device/BlockExchange.h"
#include "params/BlockFormTables.h"
#include "params/BlockRows.h"

#include <gtest/gtest.h>

// The PX40 block layout through the PX40 form's table: its fields' places, widths and conversions.
namespace {
constexpr int kBlockSize = 256;
const ParamTable& px40() {
    return BlockForms::px40();
}
// A fresh context is built on each call and handed to every read, write and item lookup below.
FormContext context() {
    FormContext ctx;
    ctx.model = "KV-PX40";
    ctx.caps.simplePairing = 2; // the KV-PX40 offers simple pairing
    return ctx;
}
QByteArray patternBlock() {
    QByteArray b(kBlockSize, '\0');
    // Because 37 is odd, i*37+11 modulo 256 runs through all 256 byte values once, so before the
    // overrides below each value occurs exactly once and any stray write shows as a changed byte.
    for (int i = 0; i < b.size(); ++i)
        b[i] = char((i * 37 + 11) & 0xFF);
    b[0] = 0x78;
    b[147] = 1; // the name may be changed
    BlockExchange::storeChecksum(b);
    return b;
}
QByteArray write(const QByteArray& block, const ValueMap& values) {
    return BlockRows::apply(px40(), block, values, context());
}
WireValue read(const QByteArray& block, const char* name) {
    return BlockRows::read(px40(), block, context()).at(name);
}
// Looks up the row's items under the PX40 context and returns the index of the item the stored
// number falls into, or -1 when none does.
int itemOf(const char* name, qint64 stored) {
    const ParamRow& row = *px40().row(name);
    return ParamValues::itemOf(row, row.items(context()), stored);
}
WireValue text(const char* t) {
    return WireValue::ofText(t);
}
WireValue number(qint64 n) {
    return WireValue::of(n);
}
} // namespace

TEST(Px40BlockLayout, TextFields) {
    QByteArray b(kBlockSize, '\0');
    // Renaming is only allowed when byte 147 is 1 (see the last test), so a zeroed block must set
    // it first.
    b[147] = 1;
    b = write(b, {{"bt.name", text("ABCDEFGHIJKLMNOP")}});
    EXPECT_EQ(b.mid(10, 16), "ABCDEFGHIJKLMNOP");
    // The 16-byte field spans 10..25; byte 26 staying zero shows the write adds no terminator past
    // the width.
    EXPECT_EQ(b[26], '\0');
    EXPECT_EQ(read(b, "bt.name").text, "ABCDEFGHIJKLMNOP");

    b = write(b, {{"bt.name", text("ABCDEFGHIJKLMNOPQRS")}}); // cut at the width
    // Of 19 characters only the first 16 land, and byte 26 is still zero.
    EXPECT_EQ(b.mid(10, 17), QByteArray("ABCDEFGHIJKLMNOP") + '\0');

    // Reading stops at the space, so "My Printer" reads as "My"; the next case stops at the tab
    // the same way.
    b.replace(10, 16, QByteArray("My Printer\0\0\0\0\0\0", 16));
    EXPECT_EQ(read(b, "bt.name").text, "My");
    b.replace(10, 16, QByteArray("Tab\x09X\0\0\0\0\0\0\0\0\0\0\0", 16));
    EXPECT_EQ(read(b, "bt.name").text, "Tab");
}

TEST(Px40BlockLayout, PinReadsFourWritesSix) {
    // Filling with 0x55 makes the two zero bytes after the four digits visible: the row writes six
    // bytes at 28..33 yet reads back only the digits.
    QByteArray b(kBlockSize, '\x55');
    b = write(b, {{"bt.pin", text("1234")}});
    EXPECT_EQ(b.mid(28, 6), QByteArray("1234\0\0", 6));
    EXPECT_EQ(read(b, "bt.pin").text, "1234");
}

TEST(Px40BlockLayout, NumbersAndConversions) {
    const FormContext ctx = context();
    QByteArray b(kBlockSize, '\0');
    Status error;
    const auto twoHours = ParamValues::parse(*px40().row("power.off_h"), ctx, "2", &error);
    const auto fiveMm = ParamValues::parse(*px40().row("feed.first_page_mm"), ctx, "5", &error);
    ASSERT_TRUE(twoHours && fiveMm);
    b = write(b, {{"power.off_h", *twoHours}, {"feed.first_page_mm", *fiveMm}});
    // Both rows store little-endian 120: 5 mm as 120 at 140..141, so 24 units per millimetre, and
    // two hours as 120 minutes at 36..37.
    EXPECT_EQ(b.mid(140, 2), QByteArray("\x78\x00", 2));
    EXPECT_EQ(b.mid(36, 2), QByteArray("\x78\x00", 2));
    // 130 units is about 5.4 mm, not a whole multiple of 24, yet the shown text is still "5".
    BlockRows::putU16(b, 140, 130);
    EXPECT_EQ(ParamValues::shownText(*px40().row("feed.first_page_mm"), ctx, read(b, "feed.first_page_mm")),
              "5");
    // 150 minutes falls into the two-hour item.
    BlockRows::putU16(b, 36, 150);
    EXPECT_EQ(itemOf("power.off_h", read(b, "power.off_h").number), 2);
    // An off-list value reads back exactly as stored.
    BlockRows::putU16(b, 36, 0x1234);
    EXPECT_EQ(read(b, "power.off_h").number, 0x1234);

    struct {
        int stored, item;
    } density[] = {{0, -1}, {1, -1}, {2, 0}, {3, 1}, {4, 2}, {5, -1}, {9, -1}, {255, -1}};
    for (auto c : density)
        EXPECT_EQ(itemOf("print.density", c.stored), c.item) << c.stored;

    struct {
        int minutes, item;
    } power[] = {{0, 0}, {59, 0}, {60, 1}, {150, 2}, {360, 6}, {419, 6}, {420, -1}, {900, -1}};
    for (auto c : power)
        EXPECT_EQ(itemOf("power.off_h", c.minutes), c.item) << c.minutes;
    // Item "6" stores 360 minutes; 7 hours or more is kept unless another item is chosen.
    EXPECT_EQ(ParamValues::parse(*px40().row("power.off_h"), ctx, "6", &error)->number, 360);
    // A block holding 600 minutes and an empty write: the stored value survives.
    BlockRows::putU16(b, 36, 600);
    EXPECT_EQ(BlockRows::u16At(write(b, {}), 36), 600);
    EXPECT_FALSE(ParamValues::parse(*px40().row("power.off_h"), ctx, "7", &error));

    struct {
        int seconds, item;
    } sleep[] = {{0, 0}, {10, 1}, {60, 6}, {15, -1}, {255, -1}};
    for (auto c : sleep)
        EXPECT_EQ(itemOf("power.sleep_s", c.seconds), c.item) << c.seconds;
}

// A write touches exactly the bytes of the rows it is given; every other byte goes back as it was.
TEST(Px40BlockLayout, WriteChangesOnlyTheGivenRows) {
    const QByteArray original = patternBlock();
    struct Case {
        const char* name;
        ValueMap values;
        QList<int> bytes; // the bytes the rows own
    } cases[] = {
        {"none", {}, {}},
        {"name",
         {{"bt.name", text("NEW")}},
         {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25}},
        {"pin", {{"bt.pin", text("9876")}}, {28, 29, 30, 31, 32, 33}},
        {"pairing", {{"bt.simple_pairing", number(1)}}, {88}},
        {"density", {{"print.density", number(4)}}, {42}},
        {"sleep", {{"power.sleep_s", number(60)}}, {34}},
        {"power-off", {{"power.off_h", number(300)}}, {36, 37}},
        {"feeds",
         {{"feed.first_page_mm", number(240)}, {"feed.after_positioning_mm", number(24)}},
         {138, 139, 140, 141}},
        {"code page and set", {{"text.charset", number(11)}, {"text.codepage", number(67)}}, {45, 64}},
        {"lists",
         {{"paper.type", number(5)}, {"paper.sensor", number(3)}, {"feed.after_cover", number(1)}},
         {78, 161, 238}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray b = write(original, c.values);
        // Each case writes to the same original and checks every byte outside its list, including
        // bytes no row owns, so a row may change nothing but its own bytes.
        for (int i = 0; i < b.size(); ++i)
            if (!c.bytes.contains(i)) {
                EXPECT_EQ(b[i], original[i]) << "byte " << i;
            }
    }
    // Five rows in one write must not disturb each other; each reads back what was given, with
    // charset and codepage written together.
    const QByteArray b = write(original, {{"bt.name", text("NEW")},
                                          {"print.density", number(4)},
                                          {"feed.first_page_mm", number(240)},
                                          {"text.charset", number(11)},
                                          {"text.codepage", number(67)}});
    EXPECT_EQ(read(b, "bt.name").text, "NEW");
    EXPECT_EQ(read(b, "print.density").number, 4);
    EXPECT_EQ(read(b, "text.codepage").number, 67);
    EXPECT_EQ(read(b, "text.charset").number, 11);
    EXPECT_EQ(read(b, "feed.first_page_mm").number, 240);
}

TEST(Px40BlockLayout, NameMayChangeOnlyWhenByte147IsOne) {
    QByteArray b(kBlockSize, '\0');
    // Any value of byte 147 other than 1 leaves the name bytes at zero; 0, 2 and 255 cover below,
    // just above and the top.
    for (int value : {0, 2, 255}) {
        b[147] = char(value);
        EXPECT_EQ(write(b, {{"bt.name", text("NEW")}}).mid(10, 3), QByteArray(3, '\0')) << value;
    }
    b[147] = 1;
    EXPECT_EQ(write(b, {{"bt.name", text("NEW")}}).mid(10, 3), "NEW");
}
