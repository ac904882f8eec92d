#include "params/BlockFormTables.h"
#include "catalogue/FormNames.h"
#include "main/FunctionDispatch.h"
#include "params/BlockFormChecks.h"
#include "params/BlockRows.h"

#include <gtest/gtest.h>

#include <set>

namespace {
// A printer of `model` in the catalogue lists `lists`.
FormContext contextOf(const QString& model, const QStringList& lists = {}, int simplePairing = 0) {
    FormContext ctx;
    ctx.model = model;
    ctx.caps.simplePairing = simplePairing;
    ctx.inList = [lists](const QString& key) { return lists.contains(key); };
    return ctx;
}

// A block whose every byte differs from its neighbours, so that any byte written shows.
QByteArray patterned(int size = 256) {
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = char((i * 7 + 3) & 0xFF);
    b[0] = 0x78;
    return b;
}

std::set<int> changedBytes(const QByteArray& a, const QByteArray& b) {
    std::set<int> out;
    for (int i = 0; i < int(std::max(a.size(), b.size())); ++i)
        if (i >= a.size() || i >= b.size() || a[i] != b[i]) out.insert(i);
    return out;
}

// The bytes a row may write: its field, and for the rows with their own write the further bytes.
std::set<int> spanOf(const ParamRow& row, const FormContext& ctx) {
    std::set<int> out;
    const int width = row.writeWidth == KeyWidth::Text ? row.writeLength : int(row.writeWidth);
    for (int i = 0; i < width; ++i)
        out.insert(row.offset + i);
    if (row.name == "text.language_mode" && row.offset == 81)
        out.insert({133, VnLanguage::languageByte(ctx)});
    if (row.name == "text.english_font" && row.offset == 65) out.insert(82);
    if (row.name == "bt.auto_connect") // off empties the name it enables
        for (int i = 39; i <= 53; ++i)
            out.insert(i);
    return out;
}

// A value of the row that differs from `current`, as prtutil would give it.
std::optional<WireValue> otherValue(const ParamRow& row, const FormContext& ctx, const WireValue& current) {
    switch (row.kind) {
    case ControlKind::Check:
        return WireValue::of(ParamValues::isChecked(row, current.number) ? row.offValue : row.onValue);
    case ControlKind::List: {
        const OptionTable items = row.items(ctx);
        for (int v : items.values)
            if (v != current.number) return WireValue::of(v);
        return std::nullopt;
    }
    case ControlKind::NumberEdit: {
        const int factor = ParamValues::factorOf(row, ctx);
        const qint64 v = current.number / factor == row.minShown ? row.maxShown : row.minShown;
        return WireValue::of(v * factor);
    }
    case ControlKind::Edit:
        break;
    }
    Status error;
    const QString typed = row.name == "net.ip" ? "10.0.0.1"
                          : row.pin            ? "9876"
                          : row.maxChars >= 4  ? "AB12"
                                               : "A";
    return ParamValues::parse(row, ctx, typed, &error);
}

struct FormCase {
    const char* name;
    const ParamTable& (*table)();
    const char* model;
    QStringList lists;
    int simplePairing;
    int size;
};
const FormCase kForms[] = {
    {"PX40", BlockForms::px40, "KV-PX40", {}, 2, 256},
    {"GB51", BlockForms::gb51, "GB51", {}, 0, 256},
    {"GB52", BlockForms::gb52, "GB52", {}, 0, 256},
    {"GB53", BlockForms::gb53, "GB53", {}, 0, 256},
    {"GB54", BlockForms::gb54, "GB54", {}, 0, 256},
    {"GB55", BlockForms::gb55, "GB55", {}, 0, 256},
    {"GB56", BlockForms::gb56, "GB56", {"OnlyChinese"}, 0, 256},
    {"VN10", BlockForms::vn10, "KV-VN11", {"VN10_Sercal", "OnlyChinese"}, 0, 256},
    {"VN15_512", BlockForms::vn15, "KV-VN16", {"VN15_Sercal"}, 0, 512},
    {"RK20", BlockForms::rk20, "KV-RK21", {"IPS4"}, 2, 256},
};

class EveryBlockForm : public testing::TestWithParam<FormCase> {};
} // namespace

// Set without changes gives back the block read, except the fields the form empties (GB52 and GB53 with
// auto connect off: the name at 39–53 becomes zeros).
TEST_P(EveryBlockForm, SetWithoutChangesWritesTheBlockRead) {
    const FormCase& c = GetParam();
    FormContext ctx = contextOf(c.model, c.lists, c.simplePairing);
    ctx.fontLanguage = QStringLiteral("0");
    const QByteArray block = patterned(c.size);
    const QByteArray written = BlockRows::apply(c.table(), block, {}, ctx);
    std::set<int> expected;
    if (QString(c.name) == "GB52" || QString(c.name) == "GB53")
        for (int i = 39; i <= 53; ++i)
            expected.insert(i);
    EXPECT_EQ(changedBytes(block, written), expected);
    EXPECT_EQ(written.size(), c.size);
}

// Writing one row's value back as read changes nothing; a different value changes only that row's bytes.
TEST_P(EveryBlockForm, EachRowWritesExactlyItsBytes) {
    const FormCase& c = GetParam();
    FormContext ctx = contextOf(c.model, c.lists, c.simplePairing);
    ctx.fontLanguage = QStringLiteral("0");
    QByteArray block = patterned(c.size);
    // Auto connect on, so that the names it enables are read and written; the PX40 name may change.
    if (QString(c.name) == "GB53") block[38] = char(0x55);
    if (QString(c.name) == "GB52") block[79] = char(0xFF);
    if (QString(c.name) == "PX40") block[147] = 1;
    const ValueMap read = BlockRows::read(c.table(), block, ctx);
    for (const ParamRow& row : c.table().rows) {
        SCOPED_TRACE(row.name.toStdString());
        if (row.readOnly && !row.readOnly(ctx).isEmpty()) continue;
        ASSERT_TRUE(read.count(row.name));
        const auto other = otherValue(row, ctx, read.at(row.name));
        ASSERT_TRUE(other.has_value());
        const QByteArray written = BlockRows::apply(c.table(), block, {{row.name, *other}}, ctx);
        const std::set<int> changed = changedBytes(block, written);
        EXPECT_FALSE(changed.empty());
        const std::set<int> span = spanOf(row, ctx);
        for (int at : changed)
            EXPECT_TRUE(span.count(at)) << "byte " << at;
        // GB56's sleep time is written as one byte and read as two: the high byte stays as read.
        if (row.readWidth == row.writeWidth) {
            EXPECT_EQ(BlockRows::read(c.table(), written, ctx).at(row.name), *other);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BlockForms, EveryBlockForm, testing::ValuesIn(kForms),
                         [](const testing::TestParamInfo<FormCase>& info) {
                             return std::string(info.param.name);
                         });

// The codes and conversions the forms' own rules give.
TEST(BlockFormRows, ValueCodesAndReadRules) {
    const FormContext gb = contextOf("GB53");
    const ParamTable& gb53 = BlockForms::gb53();
    struct Case {
        const char* what;
        const ParamTable& table;
        const char* name;
        qint64 stored;
        QString shown; // prtutil's value: the text of the item shown, else "#" and the stored code
        int item;      // the list item the form selects (-1: none)
        qint64 writes; // the code the form writes back
    } cases[] = {
        {"GB53 4800 is stored as 5", gb53, "serial.baud", 5, "4800", 0, 5},
        {"GB53 a stored 7 shows 4800", gb53, "serial.baud", 7, "4800", 0, 5},
        {"GB53 9600 is 0", gb53, "serial.baud", 0, "9600", 1, 0},
        {"GB53 infrared code 9 shows 4800", gb53, "ir.baud", 9, "4800", 0, 5},
        {"flow 1 is HW", gb53, "serial.flow", 1, "HW Flow Control", 0, 1},
        {"flow 0 reads XON/XOFF", gb53, "serial.flow", 0, "XON/XOFF", 1, 2},
        {"data bits 2 is 7", gb53, "serial.data_bits", 2, "7", 0, 2},
        {"data bits 5 reads 8", gb53, "serial.data_bits", 5, "8", 1, 1},
        {"parity 7 reads NONE", gb53, "serial.parity", 7, "NONE", 0, 0},
        {"parity 3 selects nothing", gb53, "serial.parity", 3, "#3", -1, 3},
        {"GB53 parity 12 selects nothing", gb53, "serial.parity", 12, "#12", -1, 12},
        {"GB54 parity 12 reads NONE", BlockForms::gb54(), "serial.parity", 12, "NONE", 0, 0},
        {"font 9x24 is 10", gb53, "text.english_font", 10, "9x24", 3, 10},
        {"font 7 reads 12x24", gb53, "text.english_font", 7, "12x24", 0, 12},
        {"GB56 menu 2 reads English", BlockForms::gb56(), "menu.language", 2, "#2", -1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ParamRow& row = *c.table.row(c.name);
        const OptionTable items = row.items(gb);
        const WireValue stored = WireValue::of(c.stored);
        EXPECT_EQ(ParamValues::itemOf(row, items, c.stored), c.item);
        EXPECT_EQ(ParamValues::printed(row, gb, stored), c.shown);
        EXPECT_EQ(ParamValues::formCode(row, gb, stored), c.writes);
        // What is printed is taken back as the code the form writes, and is no difference.
        EXPECT_TRUE(ParamValues::sameAsForm(row, gb, stored, c.shown));
        // A stored code the form writes otherwise is noted; one it writes as read is not.
        EXPECT_EQ(ParamValues::storedCodeNote(row, gb, stored).isEmpty(), c.writes == c.stored);
    }
    // The GB56 menu: no item matches 2, and the form falls back to its first item, "English".
    EXPECT_FALSE(BlockForms::gb56().row("menu.language")->noFallbackItem);
    EXPECT_EQ(BlockForms::gb56().row("menu.language")->items(gb).texts.first(), "English");
}

// List values as people type them: the item's text (case and blanks ignored, a code page's name without
// its description), "#CODE", or a bare number that is no item's text as the stored code. A profile of
// version 1 held codes, so there a bare number is always the code.
TEST(BlockFormRows, ListValuesAreTakenByTextOrCode) {
    const FormContext gb = contextOf("GB53");
    using Bare = ParamValues::BareNumber;
    const struct {
        const char* what;
        const char* name;
        const char* text;
        qint64 code; // -1: refused
        Bare bare = Bare::ItemTextFirst;
    } cases[] = {
        {"speed by its text", "serial.baud", "4800", 5},
        {"blanks and case do not count", "serial.flow", " hw flow  CONTROL ", 1},
        {"parity by its word", "serial.parity", "even", 9},
        {"the stored code after #", "serial.baud", "#5", 5},
        {"a code no item has is refused", "serial.baud", "#7", -1},
        {"a bare number that is no text is the code", "serial.baud", "5", 5},
        {"a number no item has is refused", "serial.baud", "12345", -1},
        {"a bare number that is a text is that item", "serial.stop_bits", "1", 0},
        {"a profile of version 1 held the code", "serial.stop_bits", "1", 1, Bare::StoredCode},
        {"the second stop-bit item by its code", "serial.stop_bits", "#1", 1},
        {"font", "text.english_font", "12X24", 12},
        {"both names of one code page", "text.codepage", "Default", 0},
        {"a code page by its name alone", "text.codepage", "pc437", 0},
        {"another code page by its name alone", "text.codepage", "PC850", 2},
        {"a name no item has", "text.codepage", "PC", -1},
        {"an empty value", "serial.parity", "", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Status error;
        const auto value = ParamValues::parse(*BlockForms::gb53().row(c.name), gb, c.text, &error, c.bare);
        if (c.code < 0) {
            EXPECT_FALSE(value.has_value());
            EXPECT_FALSE(error.text().isEmpty());
        } else {
            ASSERT_TRUE(value.has_value()) << error.text().toStdString();
            EXPECT_EQ(value->number, c.code);
        }
    }
    // Equal codes are offered once, with every name that selects them.
    const QStringList pages = ParamValues::offered(*BlockForms::gb53().row("text.codepage"), gb);
    EXPECT_TRUE(pages.first().startsWith("Default = PC437")) << pages.first().toStdString();
    EXPECT_TRUE(pages.first().endsWith("(0)"));
    EXPECT_EQ(pages.filter("(0)").size(), 1);
    EXPECT_EQ(ParamValues::offered(*BlockForms::gb53().row("serial.baud"), gb).first(), "4800 (5)");
}

// GB54's fonts come from the printer's reply: an empty list refuses every value, naming the reply.
TEST(BlockFormRows, Gb54FontValuesFollowTheReply) {
    const ParamRow& font = *BlockForms::gb54().row("text.english_font");
    const struct {
        const char* what;
        std::optional<QString> reply;
        const char* text;
        qint64 code;      // -1: refused
        const char* says; // in the refusal
    } cases[] = {
        {"reply 4 offers 12x24", QStringLiteral("4"), "12x24", 12, ""},
        {"reply 4 offers nothing else", QStringLiteral("4"), "8x16", -1, "12x24 (12)"},
        {"reply 1 offers 8x16", QStringLiteral("1"), "8x16", 8, ""},
        {"an unknown reply offers nothing", QStringLiteral("7"), "12x24", -1, "\"7\""},
        {"no reply offers nothing", std::nullopt, "12x24", -1, "no reply to \"font_language\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FormContext ctx = contextOf("GB54");
        ctx.fontLanguage = c.reply;
        Status error;
        const auto value = ParamValues::parse(font, ctx, c.text, &error);
        if (c.code < 0) {
            EXPECT_FALSE(value.has_value());
            EXPECT_TRUE(error.text().contains(QString::fromUtf8(c.says))) << error.text().toStdString();
        } else {
            ASSERT_TRUE(value.has_value()) << error.text().toStdString();
            EXPECT_EQ(value->number, c.code);
        }
    }
}

TEST(BlockFormRows, CheckBoxCodes) {
    const FormContext ctx = contextOf("GB53");
    struct Case {
        const char* what;
        const ParamTable& table;
        const char* name;
        int on, off;
    } cases[] = {
        {"GB53 auto connect", BlockForms::gb53(), "bt.auto_connect", 0x55, 0xAA},
        {"always visible", BlockForms::gb53(), "bt.always_visible", 0xAA, 0x55},
        {"GB52 auto connect", BlockForms::gb52(), "bt.auto_connect", 0xFF, 0},
        {"GB52 simple pairing", BlockForms::gb52(), "bt.simple_pairing", 0xFF, 0},
        {"GB56 PIN entry, 0 is on", BlockForms::gb56(), "bt.pin_entry", 0, 1},
        {"GB55 simple pairing", BlockForms::gb55(), "bt.simple_pairing", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ParamRow& row = *c.table.row(c.name);
        Status error;
        EXPECT_EQ(ParamValues::parse(row, ctx, "on", &error)->number, c.on);
        EXPECT_EQ(ParamValues::parse(row, ctx, "off", &error)->number, c.off);
        EXPECT_EQ(ParamValues::shownText(row, ctx, WireValue::of(c.on)), "on");
        EXPECT_EQ(ParamValues::shownText(row, ctx, WireValue::of(c.off)), "off");
    }
    // VN: any non-zero value checks the box; it is written as 1.
    const ParamRow& vn = *BlockForms::vn10().row("bt.simple_pairing");
    EXPECT_EQ(ParamValues::shownText(vn, ctx, WireValue::of(7)), "on");
}

// Widths written and read differ on several forms: the bytes beyond the read width are zeroed.
TEST(BlockFormRows, TextWidths) {
    const FormContext ctx = contextOf("GB53");
    struct Case {
        const char* what;
        const ParamTable& table;
        const char* name;
        const char* typed;
        int at, written;
        const char* readBack;
    } cases[] = {
        {"GB53 name read 9, written 10", BlockForms::gb53(), "bt.name", "ABCDEFGHI", 10, 10, "ABCDEFGHI"},
        {"GB54 name read 16, written 18", BlockForms::gb54(), "bt.name", "ABCDEFGHIJKLMNOP", 10, 18,
         "ABCDEFGHIJKLMNOP"},
        {"GB54 PIN read 4, written 6", BlockForms::gb54(), "bt.pin", "1234", 28, 6, "1234"},
        {"GB56 PIN at 66", BlockForms::gb56(), "bt.pin", "1234", 66, 6, "1234"},
        {"GB51 device class, 4 stored", BlockForms::gb51(), "bt.device_class", "AB12", 88, 4, "AB12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ParamTable& t = c.table;
        QByteArray block = patterned();
        const QByteArray written =
            BlockRows::apply(t, block, {{c.name, WireValue::ofText(QString::fromLatin1(c.typed))}}, ctx);
        const QByteArray field = QByteArray(c.typed).leftJustified(c.written, '\0');
        EXPECT_EQ(written.mid(c.at, c.written), field);
        EXPECT_EQ(BlockRows::read(t, written, ctx).at(c.name).text, c.readBack);
    }
    // GB51 announces six characters and stores four: the form takes no more than four.
    Status error;
    EXPECT_FALSE(ParamValues::parse(*BlockForms::gb51().row("bt.device_class"), ctx, "AB12CD", &error));
}

TEST(BlockFormRows, Gb53SerialInfraredAndAutoConnect) {
    const FormContext ctx = contextOf("GB53");
    QByteArray block = patterned();
    block[38] = char(0xAA); // auto connect off: the device class name is not read
    const ValueMap before = BlockRows::read(BlockForms::gb53(), block, ctx);
    EXPECT_FALSE(before.count("bt.device_class"));
    const QByteArray written = BlockRows::apply(BlockForms::gb53(), block,
                                                {{"serial.baud", WireValue::of(5)},
                                                 {"ir.protocol", WireValue::of(3)},
                                                 {"bt.auto_connect", WireValue::of(0x55)},
                                                 {"bt.device_class", WireValue::ofText("Office-7")}},
                                                ctx);
    EXPECT_EQ(written[4], 5);
    EXPECT_EQ(written[6], 3);
    EXPECT_EQ(static_cast<unsigned char>(written[38]), 0x55);
    EXPECT_EQ(written.mid(39, 15), QByteArray("Office-7").leftJustified(15, '\0'));
    std::set<int> expected{4, 6, 38};
    for (int i = 39; i <= 53; ++i)
        expected.insert(i);
    EXPECT_EQ(changedBytes(block, written), expected);
}

TEST(BlockFormRows, Gb54FontsFollowTheReplyAndWriteTheHeight) {
    FormContext ctx = contextOf("GB54");
    struct Case {
        const char* reply;
        QStringList fonts;
        bool languageMode;
    } cases[] = {
        {"0", {"12x24", "8x16", "9x17", "9x24"}, false},
        {"1", {"12x24", "8x16"}, true},
        {"3", {"12x24", "8x16"}, true},
        {"4", {"12x24"}, true},
        {"7", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        ctx.fontLanguage = QString::fromLatin1(c.reply);
        EXPECT_EQ(Gb54Fonts::fonts(ctx).texts, c.fonts);
        EXPECT_EQ(Gb54Fonts::languageModeEnabled(ctx), c.languageMode);
    }
    ctx.fontLanguage.reset();
    EXPECT_TRUE(Gb54Fonts::fonts(ctx).texts.isEmpty());

    // "4": the only font 12x24 stores 12 at 65 and 24 at 82; 8x16 stores 16; 9x17 leaves 82 as read.
    ctx.fontLanguage = QStringLiteral("0");
    const QByteArray block = patterned();
    for (auto [code, height] : {std::pair{12, 24}, std::pair{8, 16}, std::pair{9, int(block[82])}}) {
        const QByteArray w =
            BlockRows::apply(BlockForms::gb54(), block, {{"text.english_font", WireValue::of(code)}}, ctx);
        EXPECT_EQ(w[65], code);
        EXPECT_EQ(w[82], char(height));
    }
    // Without fonts (no reply) the row offers nothing to pick, and Set leaves 65 and 82 as read.
    ctx.fontLanguage.reset();
    EXPECT_EQ(BlockRows::apply(BlockForms::gb54(), block, {}, ctx), block);
}

TEST(BlockFormRows, Gb56TimesAndIpAddress) {
    const FormContext ctx = contextOf("GB56");
    const ParamTable& t = BlockForms::gb56();
    QByteArray block = patterned();
    Status error;
    const auto ip = ParamValues::parse(*t.row("net.ip"), ctx, "192.168.1.5", &error);
    ASSERT_TRUE(ip);
    QByteArray written =
        BlockRows::apply(t, block, {{"net.ip", *ip}, {"power.sleep_min", WireValue::of(30)}}, ctx);
    EXPECT_EQ(written.mid(77, 12), "192168001005");
    EXPECT_EQ(ParamValues::shownText(*t.row("net.ip"), ctx, BlockRows::read(t, written, ctx).at("net.ip")),
              "192.168.1.5");
    // The sleep time is written to byte 4 only and read as 16 bits.
    EXPECT_EQ(written[4], 30);
    EXPECT_EQ(written[5], block[5]);
    EXPECT_EQ(BlockRows::read(t, written, ctx).at("power.sleep_min").number, 30 + (uchar(block[5]) << 8));

    for (const char* bad : {"192.168..5", "192.168.1", "256.1.1.1", "1.2.3.4.5", "a.b.c.d", ""}) {
        SCOPED_TRACE(bad);
        Status e;
        EXPECT_FALSE(ParamValues::parse(*t.row("net.ip"), ctx, bad, &e));
        EXPECT_EQ(e.key, "Lang_Word_InvalidIP");
    }
    // Stored bytes that are no digits show empty parts.
    EXPECT_EQ(DigitGroupIp::shown("192xx8001005"), "192..1.5");
}

TEST(BlockFormRows, VnLanguageModeCases) {
    struct Case {
        const char* what;
        QStringList lists;
        int item, b81, b133, languageAt, language;
    } cases[] = {
        {"item 0 leaves the language byte", {}, 0, 0, 1, 219, -1},
        {"item 1", {}, 1, 1, 0, 219, 0},
        {"item 2", {}, 2, 1, 2, 219, 1},
        {"item 2 on a VN15_Sercal model", {"VN15_Sercal"}, 2, 1, 2, 227, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FormContext ctx = contextOf("KV-VN10", c.lists);
        QByteArray block = patterned(512);
        const QByteArray w =
            BlockRows::apply(BlockForms::vn10(), block, {{"text.language_mode", WireValue::of(c.item)}}, ctx);
        EXPECT_EQ(w[81], c.b81);
        EXPECT_EQ(w[133], c.b133);
        EXPECT_EQ(w[c.languageAt], c.language < 0 ? block[c.languageAt] : char(c.language));
        EXPECT_EQ(VnLanguage::read(w, ctx), c.item);
    }
}

TEST(BlockFormRows, Rk20PinDensityAndLabelPwm) {
    const ParamTable& t = BlockForms::rk20();
    const FormContext range = contextOf("KV-RK21", {"IPS4"}, 0);
    const FormContext exact = contextOf("KV-RK20", {}, 2);
    const ParamRow& pin = *t.row("bt.pin");
    Status error;
    ASSERT_TRUE(ParamValues::parse(pin, range, "12345", &error));
    QByteArray block = patterned();
    const QByteArray w = BlockRows::apply(t, block, {{"bt.pin", WireValue::ofText("12345")}}, range);
    EXPECT_EQ(w.mid(28, 6), QByteArray("12345\0", 6));
    EXPECT_FALSE(ParamValues::parse(pin, exact, "12345", &error));
    EXPECT_EQ(error.key, "Lang_All_00210063_16");
    EXPECT_FALSE(ParamValues::parse(pin, range, "123", &error));
    EXPECT_EQ(error.key, "Lang_All_00210063_52");
    // Density "指定" (the fifth item, IPS4 models only) is stored as 4.
    EXPECT_TRUE(t.row("print.density")->items(range).values.contains(4));
    EXPECT_FALSE(t.row("print.density")->items(exact).values.contains(4));
    // The label PWM is read-only: read as 37, written back as read whatever is asked.
    block[212] = 37;
    const QByteArray kept = BlockRows::apply(t, block, {{"print.label_pwm", WireValue::of(80)}}, exact);
    EXPECT_EQ(kept[212], 37);
}

TEST(BlockFormRows, Gb5TimeEditsTakeDigitsOnly) {
    // GB51's hexadecimal filter would let "1A" into the times, which would then store 0.
    const ParamRow& sleep = *BlockForms::gb51().row("power.sleep_s");
    EXPECT_FALSE(sleep.keyFilter(u'A'));
    EXPECT_FALSE(sleep.keyFilter(u'-'));
    EXPECT_TRUE(sleep.keyFilter(u'7'));
    EXPECT_TRUE(BlockForms::gb51().row("bt.device_class")->keyFilter(u'A'));
}

// Every parameter form has a short name that calls it, as does its class name.
TEST(FormNames, EveryParameterFormHasOneShortName) {
    QStringList seen;
    for (const QString& formClass : keyFormClasses() + blockFormClasses()) {
        SCOPED_TRACE(formClass.toStdString());
        const QString name = FormNames::shortName(formClass);
        EXPECT_NE(name, formClass);
        EXPECT_FALSE(seen.contains(name));
        seen << name;
        EXPECT_EQ(FormNames::classOf(name), formClass);
        EXPECT_EQ(FormNames::classOf(name.toUpper()), formClass);
        EXPECT_EQ(FormNames::classOf(formClass), formClass);
        EXPECT_EQ(paramFormTable(FormNames::classOf(name)), paramFormTable(formClass));
    }
    EXPECT_EQ(FormNames::classOf("gb5"), QString());
    // The parameter form of every form type, and the Wi-Fi dialogs.
    for (int type = 1; type <= 16; ++type)
        EXPECT_NE(FormNames::shortName(FunctionDispatch::parameterFormClass(type)),
                  FunctionDispatch::parameterFormClass(type))
            << type;
    for (int type = 1; type <= 5; ++type)
        EXPECT_TRUE(FormNames::shortName(FunctionDispatch::wifiFormClass(type)).startsWith("wifi-")) << type;
}
