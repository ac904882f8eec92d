/*
 * Builds the parameter tables of the block-based settings forms, one ParamTable per form class,
 * and looks them up by class name. Each ParamRow ties a named setting to a byte offset in the
 * printer's settings block, together with its control kind, byte widths, item table and optional
 * hooks for reading, writing, read-only reasons and conditions. The make* functions assemble rows
 * through the builders near the top and hand them to finish, which fills in the group box from
 * each row's name. Rows whose value does not sit in one plain field use the named helper
 * namespaces (VnLanguage, Gb54Fonts, AutoConnectName, DigitGroupIp) for their own block reads and
 * writes. Each table is built once, on the first call of its BlockForms accessor, and
 * paramFormTable asks the key form tables before these.
 */
#include "params/BlockFormTables.h"

#include "lang/Codepages.h"
#include "params/BlockFormChecks.h"
#include "params/BlockRows.h"
#include "params/KeyFormTables.h"

namespace {
using Variant = BlockSequence::Variant;
// Permission key that pinLocked passes to ctx.permissionOf; a reply of 2 makes the PIN row
// read-only.
constexpr auto kPinPermission = "0102020001";
// The row name AutoConnectName::enabled looks for in the read values; it must match the name of
// the auto-connect check rows of GB52 and GB53.
const QString kAutoConnect = QStringLiteral("bt.auto_connect");

// --- value↔text tables

// Items by language key, stored as the given codes.
ItemsFn keyed(std::vector<std::pair<int, const char*>> pairs) {
    // The pairs are captured by value, so the returned function outlives its argument; language
    // keys are resolved through ctx.textOf each time the function runs, so the texts follow the
    // context's language.
    return [pairs](const FormContext& ctx) {
        OptionTable t;
        for (const auto& [value, key] : pairs)
            t.add(value, ctx.textOf(QString::fromLatin1(key)));
        return t;
    };
}
// Items with their own texts, stored as the given codes.
ItemsFn literal(std::vector<std::pair<int, const char*>> pairs) {
    // Texts are shown as written (UTF-8) and never go through the language table.
    return [pairs](const FormContext&) {
        OptionTable t;
        for (const auto& [value, text] : pairs)
            t.add(value, QString::fromUtf8(text));
        return t;
    };
}
// Items "0" … "n-1" stored as their index.
ItemsFn digits(int count) {
    // A count of 0 gives an empty table; densities(10) gives items "0" to "9" stored as 0 to 9.
    return [count](const FormContext&) {
        OptionTable t;
        for (int i = 0; i < count; ++i)
            t.add(i, QString::number(i));
        return t;
    };
}
// Each code page of the named list is stored as the number Codepages::CodepageNumber gives for its
// name, so item order follows the list, not the numbers.
ItemsFn codepages(const QString& listName) {
    return [listName](const FormContext&) {
        OptionTable t;
        for (const QString& name : Codepages::CodepageList(listName))
            t.add(Codepages::CodepageNumber(name), name);
        return t;
    };
}
// Charsets are stored as their position in Codepages::CharsetNames, so reordering that list
// changes which stored value each item means.
OptionTable charsets(const FormContext&) {
    OptionTable t;
    const QStringList& names = Codepages::CharsetNames();
    for (int i = 0; i < names.size(); ++i)
        t.add(i, names[i]);
    return t;
}

// The serial speeds: GB53's six items ("4800" stored as 5; 5 and any code beyond read "4800") and the
// five-item list of the other forms (the index).
OptionTable sixSpeeds(const FormContext&) {
    // Item order and stored values differ: item 0 is "4800" stored as 5, items 1 to 5 are "9600"
    // to "115200" stored as 0 to 4.
    OptionTable t;
    t.add(5, QStringLiteral("4800"));
    int code = 0;
    for (const char* speed : {"9600", "19200", "38400", "57600", "115200"})
        t.add(code++, QString::fromLatin1(speed));
    return t;
}
int sixSpeedItem(const OptionTable&, qint64 stored) {
    // Example: stored 2 ("38400") gives item 3; stored 5, 7 or -1 gives item 0, "4800".
    return stored >= 0 && stored < 5 ? int(stored) + 1 : 0;
}
// The five-speed list stores the item index itself, so no readItem mapping is needed for it.
ItemsFn fiveSpeeds = literal({{0, "9600"}, {1, "19200"}, {2, "38400"}, {3, "57600"}, {4, "115200"}});
ItemsFn flows = literal({{1, "HW Flow Control"}, {2, "XON/XOFF"}});
int flowItem(const OptionTable&, qint64 stored) {
    // Only 1 selects "HW Flow Control"; 2 and every other stored value select "XON/XOFF".
    return stored == 1 ? 0 : 1;
}
ItemsFn dataBits = literal({{2, "7"}, {1, "8"}});
int dataBitsItem(const OptionTable&, qint64 stored) {
    // Stored 2 selects "7"; any other value, 1 included, selects "8".
    return stored == 2 ? 0 : 1;
}
ItemsFn parities = literal({{0, "NONE"}, {8, "ODD"}, {9, "EVEN"}});
// 0 or 7 NONE, 8 ODD, 9 EVEN, 1–6 no item; 10 and above no item (GB53) or NONE (GB54, GB55).
std::function<int(const OptionTable&, qint64)> parityItem(bool highIsNone) {
    // Returns -1 for no item; a negative stored value also gets -1, since only values of 10 and
    // above can fall back to NONE.
    return [highIsNone](const OptionTable&, qint64 stored) {
        if (stored == 0 || stored == 7) return 0;
        if (stored == 8) return 1;
        if (stored == 9) return 2;
        return stored >= 10 && highIsNone ? 0 : -1;
    };
}
ItemsFn stopBits = literal({{0, "1"}, {1, "2"}});
ItemsFn allFonts = literal({{12, "12x24"}, {8, "8x16"}, {9, "9x17"}, {10, "9x24"}});
// Any code but the listed ones shows the first font.
int fontItem(const OptionTable& items, qint64 stored) {
    // Example with allFonts: stored 9 is found at index 2 ("9x17"); stored 7 is not listed and
    // shows item 0 ("12x24"); an empty table, as Gb54Fonts::fonts can give, yields -1.
    const qsizetype at = items.values.indexOf(int(stored));
    return at >= 0 ? int(at) : (items.size() > 0 ? 0 : -1);
}

// --- row builders

ParamRow base(const char* name, const char* control, const char* label, int offset) {
    // The comma operator chains the assignments; every other builder starts from this row.
    ParamRow r;
    r.name = name, r.control = control, r.labelKey = label, r.offset = offset;
    return r;
}
ParamRow text(const char* name, const char* control, const char* label, int offset, int readBytes,
              int writeBytes, int maxChars,
              std::function<bool(char16_t)> filter = BlockFormChecks::CheckImportBTN) {
    // Read and write lengths may differ (GB51's name reads 16 bytes and writes 18), while maxChars
    // limits what can be typed; the filter defaults to the Bluetooth-name key filter.
    ParamRow r = base(name, control, label, offset);
    r.kind = ControlKind::Edit;
    r.readWidth = r.writeWidth = KeyWidth::Text;
    r.readLength = readBytes, r.writeLength = writeBytes, r.maxChars = maxChars;
    r.keyFilter = std::move(filter);
    return r;
}
ParamRow btName(const char* label, int offset, int readBytes, int writeBytes, int maxChars) {
    ParamRow r = text("bt.name", "txtBTName", label, offset, readBytes, writeBytes, maxChars);
    // The row is both the Bluetooth name and an identity field.
    r.btName = true, r.identity = true;
    return r;
}
ParamRow btPin(int offset, int readBytes, int writeBytes) {
    // maxChars is 4 whatever the byte widths are; RK20 raises it to 6 after the call.
    ParamRow r = text("bt.pin", "txtBTPWD", "_BTPWD", offset, readBytes, writeBytes, 4,
                      BlockFormChecks::CheckImportBTP);
    r.pin = true, r.secret = true;
    return r;
}
ParamRow list(const char* name, const char* control, const char* label, int offset, ItemsFn items,
              std::function<int(const OptionTable&, qint64)> readItem = {}) {
    // readItem stays empty unless given, as for the lists whose stored value is their item index.
    ParamRow r = base(name, control, label, offset);
    r.kind = ControlKind::List;
    r.items = std::move(items);
    r.readItem = std::move(readItem);
    return r;
}
ParamRow check(const char* name, const char* control, const char* label, int offset, qint64 on, qint64 off) {
    // on and off are the byte codes written for a ticked and an unticked box; they vary by form,
    // e.g. 0xAA/0x55 for always-visible and 0 on, 1 off for GB56's PIN entry.
    ParamRow r = base(name, control, label, offset);
    r.kind = ControlKind::Check;
    r.onValue = on, r.offValue = off;
    return r;
}
ParamRow number16(const char* name, const char* control, const char* label, int offset, int min, int max,
                  int maxChars, std::function<bool(char16_t)> filter) {
    ParamRow r = base(name, control, label, offset);
    r.kind = ControlKind::NumberEdit;
    // Both directions use two bytes; minShown and maxShown bound the shown value and maxChars the
    // typed length.
    r.readWidth = r.writeWidth = KeyWidth::Byte2;
    r.minShown = min, r.maxShown = max, r.maxChars = maxChars;
    r.keyFilter = std::move(filter);
    return r;
}
// The GB5 time edits: seconds, 0–65535, digits only.
ParamRow gb5Seconds(const char* name, const char* control, const char* label, int offset) {
    // Five characters are enough for the largest allowed value, 65535.
    return number16(name, control, label, offset, 0, 65535, 5, BlockFormChecks::CheckImportDigits);
}
ParamRow withReadOnly(ParamRow r, std::function<QString(const FormContext&)> why) {
    // The callers here return an empty text when the row stays editable and a language key
    // otherwise.
    r.readOnly = std::move(why);
    return r;
}
ParamRow showsNothingUnknown(ParamRow r) {
    // Used where a stored value outside the table should select no item rather than the first one:
    // the serial parity, GB54's language mode and PX40's power-off list.
    r.noFallbackItem = true;
    return r;
}
// The simple-pairing box of PX40 and RK20: only for models that support it; otherwise the byte stays.
ParamRow supportedSimplePairing() {
    ParamRow r =
        check("bt.simple_pairing", "chkSimplePairing", "FormParaSet_GB52_chkSimplePairing", 88, 1, 0);
    r.readWhen =
        r.writeWhen = [](const ValueMap&, const FormContext& ctx) { return ctx.caps.simplePairing == 2; };
    return r;
}
QString pinLocked(const FormContext& ctx) {
    // Empty when the permission reply is anything but 2.
    return ctx.permissionOf(QLatin1String(kPinPermission)) == 2 ? QStringLiteral("Lang_Pos_00010004_12")
                                                                : QString();
}

BlockSequence esc(const char* codepageList, bool languageGroup) {
    // An ESC-variant sequence; an empty codepageList is what GB51, GB52, GB56 and VN10 pass.
    BlockSequence s;
    s.variant = Variant::Esc;
    s.codepageList = QString::fromLatin1(codepageList);
    s.languageGroup = languageGroup;
    return s;
}

// Serial speed and flow control at `at` and `at` + 1.
void speedAndFlow(std::vector<ParamRow>& rows, bool sixSpeedList, int at) {
    // The six-speed list belongs to GB53 and keeps its own labels; other forms use the five-speed
    // list with GB54 labels.
    if (sixSpeedList)
        rows.push_back(
            list("serial.baud", "cmbBaudrate", "FormParaSet_GB53_lblBaudrate", at, sixSpeeds, sixSpeedItem));
    else
        rows.push_back(list("serial.baud", "cmbBaudrate", "FormParaSet_GB54_lblBaudrate", at, fiveSpeeds));
    rows.push_back(list("serial.flow", "cmbFlowControl",
                        sixSpeedList ? "FormParaSet_GB53_lblFlowControl" : "FormParaSet_GB54_lblFlowControl",
                        at + 1, flows, flowItem));
}
// Data bits, parity and stop bits from `at` on.
void frameRows(std::vector<ParamRow>& rows, int at, bool gb53) {
    // Offsets at, at + 1 and at + 2: GB53 passes 58 (bytes 58 to 60), GB54 and GB55 pass 66 (bytes
    // 66 to 68).
    rows.push_back(list("serial.data_bits", "cmbDataBits",
                        gb53 ? "FormParaSet_GB53_lblDataBits" : "FormParaSet_GB54_lblDataBits", at, dataBits,
                        dataBitsItem));
    rows.push_back(showsNothingUnknown(
        list("serial.parity", "cmbParity", gb53 ? "FormParaSet_GB53_lblParity" : "FormParaSet_GB54_lblParity",
             at + 1, parities, parityItem(!gb53))));
    rows.push_back(list("serial.stop_bits", "cmbStopBits",
                        gb53 ? "FormParaSet_GB53_lblStopBits" : "FormParaSet_GB54_lblStopBits", at + 2,
                        stopBits));
}
} // namespace

// --- named functions

namespace VnLanguage {
int languageByte(const FormContext& ctx) {
    // The language flag sits at byte 227 when "VN15_Sercal" is listed in the context, else at byte
    // 219.
    return ctx.listed(QStringLiteral("VN15_Sercal")) ? 227 : 219;
}
int read(const QByteArray& block, const FormContext& ctx) {
    // Byte 81 at 0 means item 0; otherwise the language byte picks item 2 when non-zero and item 1
    // when zero.
    if (BlockRows::byteAt(block, 81) == 0) return 0;
    return BlockRows::byteAt(block, languageByte(ctx)) != 0 ? 2 : 1;
}
void write(QByteArray& block, int item, const FormContext& ctx) {
    // Item 0 writes byte 81 = 0 and byte 133 = 1 and leaves the language byte; item 1 writes 1, 0
    // and language 0; item 2 writes 1, 2 and language 1. The writes index the block directly, so
    // it must already reach the language byte.
    if (item < 0 || item > 2) return; // no item chosen: the bytes stay
    block[81] = char(item == 0 ? 0 : 1);
    block[133] = char(item == 0 ? 1 : item == 1 ? 0 : 2);
    if (item > 0) block[languageByte(ctx)] = char(item == 2 ? 1 : 0);
}
} // namespace VnLanguage

namespace Gb54Fonts {
OptionTable fonts(const FormContext& ctx) {
    const OptionTable all = allFonts(ctx);
    const QString reply = ctx.fontLanguage.value_or(QString());
    // The reply picks how many leading fonts of allFonts are offered: "0" all four, "1" or "3" the
    // first two ("12x24", "8x16"), "4" only "12x24", any other reply or none an empty table.
    const int count = reply == QLatin1String("0")                                  ? 4
                      : reply == QLatin1String("1") || reply == QLatin1String("3") ? 2
                      : reply == QLatin1String("4")                                ? 1
                                                                                   : 0;
    OptionTable t;
    for (int i = 0; i < count; ++i)
        t.add(all.values[i], all.texts[i]);
    return t;
}
bool languageModeEnabled(const FormContext& ctx) {
    // No reply counts as enabled; only the reply "0" makes the GB54 language mode read-only.
    return ctx.fontLanguage.value_or(QString()) != QLatin1String("0");
}
QString noFontsWhy(const FormContext& ctx) {
    if (!ctx.fontLanguage) return QStringLiteral("the printer gave no reply to \"font_language\"");
    // An empty reason means fonts are available; otherwise the text tells whether the reply was
    // missing or gave none.
    if (fonts(ctx).size() > 0) return {};
    return QStringLiteral("the printer's reply \"%1\" to \"font_language\" gives no fonts")
        .arg(*ctx.fontLanguage);
}
void writeFont(QByteArray& block, int code) {
    // Font 8 also sets byte 82 to 16 and font 12 sets it to 24; fonts 9 and 10 leave byte 82 as
    // read.
    block[65] = char(code);
    if (code == 8) block[82] = 16;
    if (code == 12) block[82] = 24;
}
} // namespace Gb54Fonts

namespace AutoConnectName {
bool enabled(const ValueMap& values) {
    const auto it = values.find(kAutoConnect);
    if (it == values.end()) return false;
    // The auto-connect row's own codes decide: GB53 0x55, GB52 0xFF.
    return it->second.number == 0x55 || it->second.number == 0xFF;
}
} // namespace AutoConnectName

namespace DigitGroupIp {
QString shown(const QString& stored) {
    QStringList parts;
    for (int i = 0; i < 4; ++i) {
        const QString group = stored.mid(i * 3, 3);
        bool digits = group.size() == 3;
        for (QChar c : group)
            digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        parts << (digits ? QString::number(group.toInt()) : QString());
    }
    return parts.join(QLatin1Char('.'));
}
std::optional<QString> stored(const QString& typed, Status* error) {
    const QStringList parts = typed.split(QLatin1Char('.'));
    QString out;
    // Fails on anything but four parts, on an empty part, a part over three characters, a
    // non-digit or a value over 255; only then is `error` written, so it must not be null.
    bool valid = parts.size() == 4;
    for (const QString& part : parts) {
        bool ok = !part.isEmpty() && part.size() <= 3;
        for (QChar c : part)
            ok = ok && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        const int n = part.toInt();
        valid = valid && ok && n <= 255;
        out += QString::number(n).rightJustified(3, QLatin1Char('0'));
    }
    if (valid) return out;
    *error = Status::failure(QStringLiteral("Lang_Word_InvalidIP"));
    return std::nullopt;
}
} // namespace DigitGroupIp

// --- the tables

namespace {
// The group box of a row, by its NAME.
QString groupOf(const QString& name) {
    // Example: "bt.pin" goes to gpbBT, "menu.language" to gpbLanguage and "power.sleep_s" or
    // "net.ip" to gpbOther.
    if (name.startsWith(QLatin1String("bt."))) return QStringLiteral("gpbBT");
    if (name.startsWith(QLatin1String("serial."))) return QStringLiteral("gpbCOM");
    if (name.startsWith(QLatin1String("ir."))) return QStringLiteral("gpbIR");
    if (name.startsWith(QLatin1String("text.")) || name == QLatin1String("menu.language"))
        return QStringLiteral("gpbLanguage");
    return QStringLiteral("gpbOther");
}
ParamTable finish(const char* formClass, BlockSequence sequence, std::vector<ParamRow> rows) {
    ParamTable t;
    t.formClass = QString::fromLatin1(formClass);
    // The given sequence is stored as t.block; t.sequence is a separate member whose
    // drainBeforeRead is set false here.
    t.sequence.drainBeforeRead = false;
    t.block = std::move(sequence);
    for (ParamRow& r : rows)
        if (r.group.isEmpty()) r.group = groupOf(r.name);
    t.rows = std::move(rows);
    return t;
}
ItemsFn densities(int count) {
    // Density items are plain digits stored as their index.
    return digits(count);
}
ParamRow codepage(const char* label, int offset, const char* listName) {
    ParamRow r =
        list("text.codepage", "cmbCodepage", label, offset, codepages(QString::fromLatin1(listName)));
    // A code page outside the form's list shows its name from the whole table (its number without one).
    r.unknownItemText = [](qint64 stored) {
        // When CodepageName gives "0" for a non-zero code, the code itself is shown, so stored 999
        // reads "999"; stored 0 shows what CodepageName gives.
        const QString name = Codepages::CodepageName(QString::number(stored));
        return name == QLatin1String("0") && stored != 0 ? QString::number(stored) : name;
    };
    return r;
}
ParamRow charset(const char* label, int offset) {
    return list("text.charset", "cmbInternationalCharacter", label, offset, charsets);
}

ParamTable makePx40() {
    // PX40 uses the TSPL sequence, which creates and opens the connection and drains before
    // reading.
    BlockSequence s;
    s.variant = Variant::Tspl;
    s.createAndOpen = true, s.drainBeforeRead = true;
    s.codepageList = QStringLiteral("KV-PX_RK20");
    ParamRow name = btName("_BTName", 10, 16, 16, 12);
    // The name is written only when the read value of bt.name_changeable is 1.
    name.writeWhen = [](const ValueMap& v, const FormContext&) {
        const auto it = v.find(QStringLiteral("bt.name_changeable"));
        return it != v.end() && it->second.number == 1;
    };
    // Read so that the name's writeWhen can see it; its readOnly reason is given unconditionally,
    // so it is never edited here.
    ParamRow changeable = check("bt.name_changeable", "", "", 147, 1, 0);
    changeable.readOnly = [](const FormContext&) { return QStringLiteral("Lang_All_00010026_32"); };
    // The PIN reads 4 bytes and writes 6, and turns read-only when pinLocked gives a reason.
    ParamRow pin = withReadOnly(btPin(28, 4, 6), pinLocked);
    ParamRow sleep =
        list("power.sleep_s", "cmbStandBy", "FormParaSet_PX40_lblStandBy", 34,
             literal({{0, "0"}, {10, "10"}, {20, "20"}, {30, "30"}, {40, "40"}, {50, "50"}, {60, "60"}}));
    // Items store the seconds themselves (0 to 60) rather than named codes.
    sleep.namedItems = false;
    ParamRow off =
        list("power.off_h", "ComboBox3", "FormParaSet_GB53_lblPowerDown", 36,
             literal({{0, "0"}, {60, "1"}, {120, "2"}, {180, "3"}, {240, "4"}, {300, "5"}, {360, "6"}}));
    // Two-byte field whose items store multiples of 60 shown as 1 to 6: stored 120 pairs with item
    // "2"; with noFallbackItem an unlisted value selects nothing.
    off.readWidth = off.writeWidth = KeyWidth::Byte2;
    off.namedItems = false, off.factor = 60, off.itemRule = ItemRule::Quotient, off.noFallbackItem = true;
    auto feed = [](const char* n, const char* control, const char* label, int at) {
        // Each feed value is a 16-bit number shown in the range 0 to 10, with a factor of 24.
        ParamRow r = number16(n, control, label, at, 0, 10, 2, BlockFormChecks::CheckImportNumber);
        r.factor = 24;
        return r;
    };
    return finish("T_frmParaSet_PX40", s,
                  {name, changeable, pin, supportedSimplePairing(),
                   list("print.density", "cmbDensity", "FormParaSet_PX40_lblDensity", 42,
                        keyed({{2, "_DensityA"}, {3, "_DensityB"}, {4, "_DensityC"}})),
                   list("paper.type", "cmbPaperType", "FormParaSet_PX40_lblPaperType", 78,
                        keyed({{0, "FormParaSet_PX40_cmbPaperType_Item1"},
                               {1, "FormParaSet_PX40_cmbPaperType_Item2"},
                               {2, "FormParaSet_PX40_cmbPaperType_Item3"},
                               {3, "FormParaSet_PX40_cmbPaperType_Item4"},
                               {4, "FormParaSet_PX40_cmbPaperType_Item5"},
                               {5, "FormParaSet_PX40_cmbPaperType_Item6"}})),
                   list("paper.sensor", "ComboBox2", "FormParaSet_PX40_lblPhotoelectric", 161,
                        keyed({{0, "FormParaSet_PX40_cmbPhotoelectric_Item1"},
                               {1, "FormParaSet_PX40_cmbPhotoelectric_Item2"},
                               {2, "FormParaSet_PX40_cmbPhotoelectric_Item3"},
                               {3, "FormParaSet_PX40_cmbPhotoelectric_Item4"},
                               {4, "FormParaSet_PX40_cmbPhotoelectric_Item5"},
                               {5, "FormParaSet_PX40_cmbPhotoelectric_Item6"}})),
                   list("feed.after_cover", "ComboBox1", "FormParaSet_PX40_lblFeedType", 238,
                        keyed({{0, "_Disable"}, {1, "_Enable"}})),
                   sleep, off,
                   feed("feed.first_page_mm", "txtFirstPageFeed", "FormParaSet_PX40_lblFirstPageFeed", 140),
                   feed("feed.after_positioning_mm", "txtFeedAfterLocation",
                        "FormParaSet_PX40_lblFeedAfterLocation", 138),
                   charset("FormParaSet_RK20_lblInternationalCharacter", 64),
                   codepage("FormParaSet_RK20_lblCodepage", 45, "KV-PX_RK20")});
}

ParamTable makeGb51() {
    // The device class is four hex characters at byte 88, read and written as four bytes.
    ParamRow device = text("bt.device_class", "txtDeviceName", "FormParaSet_GB51_lblDeviceName", 88, 4, 4, 4,
                           BlockFormChecks::CheckImportHex);
    return finish(
        "T_frmParaSet_GB51", esc("", true),
        {list("serial.baud", "cmbBaudrate", "FormParaSet_GB51_lblBaudrate", 4, fiveSpeeds),
         btName("_BTName", 10, 16, 18, 16), btPin(28, 4, 4),
         gb5Seconds("power.sleep_s", "txtStandBy", "FormParaSet_GB51_lblStandBy", 34),
         gb5Seconds("power.off_s", "txtPowerDown", "FormParaSet_GB51_lblPowerDown", 36),
         list("print.density", "cmbDensity", "FormParaSet_GB51_lblDensity", 42, densities(10)),
         codepage("FormParaSet_GB51_lblCodepage", 45, ""),
         check("bt.always_visible", "chkAlwaysVisible", "FormParaSet_GB51_chkAlwaysVisible", 63, 0xAA, 0x55),
         list("paper.type", "cmbPaperType", "FormParaSet_GB51_lblPaperType", 66,
              keyed({{0, "_PaperType_Label"}, {1, "_PaperType_Receipt"}})),
         device});
}

// The name that auto connect enables (GB52 host name, GB53 device class name) at 39–53.
ParamRow autoConnectName(const char* name, const char* control, const char* label) {
    // Bytes 39 to 53 as 15 characters; the value is read and written only while auto connect is on
    // and cleared when it is off.
    ParamRow r = text(name, control, label, 39, 15, 15, 15);
    r.readWhen =
        r.writeWhen = [](const ValueMap& v, const FormContext&) { return AutoConnectName::enabled(v); };
    r.clearedWhen = [](const ValueMap& v, const FormContext&) { return !AutoConnectName::enabled(v); };
    return r;
}

ParamTable makeGb52() {
    // Auto connect is read before the name it enables.
    return finish(
        "T_frmParaSet_GB52", esc("", false),
        {list("serial.baud", "cmbBaudrate", "FormParaSet_GB52_lblBaudrate", 4, fiveSpeeds),
         btName("_BTName", 10, 10, 10, 9), btPin(20, 4, 4),
         gb5Seconds("power.sleep_s", "txtStandBy", "FormParaSet_GB52_lblStandBy", 26),
         gb5Seconds("power.off_s", "txtPowerDown", "FormParaSet_GB52_lblPowerDown", 28),
         check("bt.auto_connect", "chkAutoConnect", "FormParaSet_GB52_chkAutoConnect", 79, 0xFF, 0),
         autoConnectName("bt.host_name", "txtHostName", "FormParaSet_GB52_lblHostName"),
         check("bt.simple_pairing", "chkSimplePairing", "FormParaSet_GB52_chkSimplePairing", 105, 0xFF, 0)});
}

ParamTable makeGb53() {
    // GB53 uses the code pages of its own list and sets buttonsFollowGroup to false.
    BlockSequence s = esc("ORVA_GB5", true);
    s.buttonsFollowGroup = false;
    std::vector<ParamRow> rows;
    speedAndFlow(rows, true, 4);
    rows.push_back(list("ir.protocol", "cmbProtocol", "FormParaSet_GB53_lblProtocol", 6,
                        literal({{0, "RAW IR"}, {1, "VeyeeIR"}, {2, "SW40 compatible"}, {3, "IRComm"}})));
    // The IR speed shares the six-speed list and mapping with the serial speed.
    rows.push_back(
        list("ir.baud", "cmbIRBaudrate", "FormParaSet_GB53_lblIRBaudRate", 7, sixSpeeds, sixSpeedItem));
    rows.push_back(btName("_BTName", 10, 9, 10, 9));
    rows.push_back(btPin(20, 4, 4));
    rows.push_back(gb5Seconds("power.sleep_s", "txtStandBy", "FormParaSet_GB53_lblStandBy", 26));
    rows.push_back(gb5Seconds("power.off_s", "txtPowerDown", "FormParaSet_GB53_lblPowerDown", 28));
    rows.push_back(list("print.density", "cmbDensity", "FormParaSet_GB53_lblDensity", 34, densities(10)));
    rows.push_back(codepage("FormParaSet_GB53_lblCodepage", 37, "ORVA_GB5"));
    // GB53 ticks auto connect with 0x55 and unticks with 0xAA.
    rows.push_back(
        check("bt.auto_connect", "chkAutoConnect", "FormParaSet_GB53_chkAutoConnect", 38, 0x55, 0xAA));
    rows.push_back(autoConnectName("bt.device_class", "txtDeviceName", "FormParaSet_GB53_lblDeviceName"));
    rows.push_back(
        check("bt.always_visible", "chkAlwaysVisible", "FormParaSet_GB53_chkAlwaysVisible", 55, 0xAA, 0x55));
    rows.push_back(charset("FormParaSet_GB53_lblInternationalCharacter", 56));
    // Unlisted font codes show the first font, through fontItem.
    rows.push_back(list("text.english_font", "cmbEnglishFontMode", "FormParaSet_GB53_lblEnglishFontMode", 57,
                        allFonts, fontItem));
    frameRows(rows, 58, true);
    return finish("T_frmParaSet_GB53", s, std::move(rows));
}

// GB54 and GB55: the same layout but for the language mode, the font list and the simple-pairing byte.
ParamTable makeGb54or55(bool gb54) {
    // Only GB54 asks the printer for its font language, which feeds Gb54Fonts.
    BlockSequence s = esc("ORVA_GB5", true);
    s.fontQuery = gb54;
    std::vector<ParamRow> rows;
    speedAndFlow(rows, false, 4);
    if (gb54) {
        // The language mode at byte 9 exists only on GB54; it shows no item for unknown codes.
        ParamRow mode = showsNothingUnknown(list(
            "text.language_mode", "ComboBox1", "FormParaSet_GB54_lblLanguageMode", 9,
            keyed({{0, "FormParaSet_GB54_cmbLanguageMode1"}, {1, "FormParaSet_GB54_cmbLanguageMode2"}})));
        mode.readOnly = [](const FormContext& ctx) {
            return Gb54Fonts::languageModeEnabled(ctx) ? QString() : QStringLiteral("Lang_Pos_00010003_11");
        };
        rows.push_back(mode);
    }
    rows.push_back(btName("_BTName", 10, 16, 18, 16));
    rows.push_back(btPin(28, 4, 6));
    rows.push_back(gb5Seconds("power.sleep_s", "txtStandBy", "FormParaSet_GB54_lblStandBy", 34));
    rows.push_back(gb5Seconds("power.off_s", "txtPowerDown", "FormParaSet_GB54_lblPowerDown", 36));
    rows.push_back(list("print.density", "cmbDensity", "FormParaSet_GB54_lblDensity", 42, densities(10)));
    // The simple-pairing byte is 43 on GB54 and 83 on GB55.
    rows.push_back(check("bt.simple_pairing", "chkSimplePairing", "FormParaSet_GB54_chkSimplePairing",
                         gb54 ? 43 : 83, 1, 0));
    rows.push_back(codepage("FormParaSet_GB54_lblCodepage", 45, "ORVA_GB5"));
    ParamRow font = list("text.english_font", "cmbEnglishFontMode", "FormParaSet_GB54_lblEnglishFontMode", 65,
                         gb54 ? ItemsFn(Gb54Fonts::fonts) : allFonts, fontItem);
    if (gb54) font.emptyItemsWhy = Gb54Fonts::noFontsWhy;
    if (gb54)
        font.blockWrite = [](QByteArray& block, const WireValue& v, const FormContext&) {
            Gb54Fonts::writeFont(block, int(v.number));
        };
    rows.push_back(font);
    frameRows(rows, 66, false);
    // Only GB55 sets checksumSwitch on its sequence.
    if (!gb54) s.checksumSwitch = true;
    return finish(gb54 ? "T_frmParaSet_GB54" : "T_frmParaSet_GB55", s, std::move(rows));
}

ParamTable makeGb56() {
    // Standby in the range 1 to 99 is read as two bytes at byte 4.
    ParamRow sleep = number16("power.sleep_min", "txtStandBy", "FormParaSet_GB56_lblStandBy", 4, 1, 99, 2,
                              BlockFormChecks::CheckImportDigits);
    sleep.writeWidth = KeyWidth::Byte1; // read as 16-bit, written to byte 4 only
    ParamRow ip = base("net.ip", "txtIP1", "FormParaSet_GB56_lblIP", 77);
    ip.kind = ControlKind::Edit, ip.identity = true, ip.group = QStringLiteral("gpbOther");
    // The address is kept as twelve digit characters at bytes 77 to 88.
    ip.readWidth = ip.writeWidth = KeyWidth::Text, ip.readLength = ip.writeLength = 12;
    // Reads each of the twelve bytes as one character, without stopping at a zero byte.
    ip.blockRead = [](const QByteArray& block, const FormContext&) {
        QString raw;
        for (int i = 77; i < 89; ++i)
            raw += QChar(BlockRows::byteAt(block, i));
        return WireValue::ofText(raw);
    };
    ip.blockWrite = [](QByteArray& block, const WireValue& v, const FormContext&) {
        BlockRows::putText(block, 77, 12, v.text);
    };
    ip.showAs = [](const WireValue& v) { return DigitGroupIp::shown(v.text); };
    // Typed text goes through DigitGroupIp::stored; an invalid address leaves `error` set and
    // yields no value.
    ip.parseAs = [](const QString& typed, Status* error) -> std::optional<WireValue> {
        const auto digits = DigitGroupIp::stored(typed, error);
        if (!digits) return std::nullopt;
        return WireValue::ofText(*digits);
    };
    ParamRow menu = list("menu.language", "cmbMenuLanguage", "FormParaSet_GB56_lblMenuLanguage", 12,
                         literal({{0, "English"}, {1, "Chinese"}}));
    return finish(
        "T_frmParaSet_GB56", esc("", true),
        {sleep,
         number16("power.off_min", "txtPowerDown", "FormParaSet_GB56_lblPowerDown", 6, 10, 1000, 4,
                  BlockFormChecks::CheckImportDigits),
         list("print.density", "cmbDensity", "FormParaSet_GB56_lblDensity", 10, densities(5)), menu,
         list("paper.type", "cmbPaperType", "FormParaSet_GB56_lblPaperType", 14,
              literal({{0, "Fax"}, {1, "A4"}})),
         codepage("FormParaSet_GB56_lblCodepage", 38, ""), btName("_BTName", 44, 15, 16, 15), btPin(66, 4, 6),
         check("bt.pin_entry", "chkImportPassword", "FormParaSet_GB56_chkImportPassword", 75, 0, 1), ip});
}

OptionTable vnPapers(const FormContext& ctx) {
    // The VN10_Sercal listing gives six paper types in a different order from the default seven,
    // so the same stored value can mean different papers.
    if (ctx.listed(QStringLiteral("VN10_Sercal")))
        return keyed({{0, "_PaperType_Receipt"},
                      {1, "_PaperType_BlackMark_LB"},
                      {2, "_PaperType_BlackMark_LF"},
                      {3, "_PaperType_BlackMark_RB"},
                      {4, "_PaperType_BlackMark_RF"},
                      {5, "_PaperType_Label"}})(ctx);
    return keyed({{0, "_PaperType_Receipt"},
                  {1, "_PaperType_Label"},
                  {2, "_PaperType_BlackMark_RB"},
                  {3, "_PaperType_BlackMark_LB"},
                  {4, "_PaperType_BlackMark_Mid"},
                  {5, "_PaperType_BlackMark_LF"},
                  {6, "_PaperType_BlackMark_RF"}})(ctx);
}

ParamTable makeVn(bool vn15) {
    // VN15 takes the code pages of its own list, VN10 passes none; both accept blocks of 256 or
    // 512 bytes.
    BlockSequence s = esc(vn15 ? "ORVA" : "", true);
    s.size256or512 = true;
    // Only VN10 keeps the connection open when the debug read fails.
    s.staysOpenOnDebugReadFailure = !vn15;
    ParamRow mode = list("text.language_mode", "cmbLanguageMode", "FormParaSet_VN10_lblLanguageMode", 81,
                         keyed({{0, "FormParaSet_VN10_cmbLanguageMode1"},
                                {1, "FormParaSet_VN10_cmbLanguageMode2"},
                                {2, "FormParaSet_VN10_cmbLanguageMode3"}}));
    // The language mode spans bytes 81, 133 and the language byte, so it is read and written
    // through VnLanguage instead of the plain offset.
    mode.blockRead = [](const QByteArray& block, const FormContext& ctx) {
        return WireValue::of(VnLanguage::read(block, ctx));
    };
    mode.blockWrite = [](QByteArray& block, const WireValue& v, const FormContext& ctx) {
        VnLanguage::write(block, int(v.number), ctx);
    };
    ParamRow pairing =
        check("bt.simple_pairing", "chkSimplePairing", "FormParaSet_VN10_chkSimplePairing", 88, 1, 0);
    // Any non-zero byte shows the pairing box ticked, not only the on code 1.
    pairing.nonZeroIsOn = true;
    auto seconds = [](const char* n, const char* control, const char* label, int at, int min) {
        // Standby and power-off share a 16-bit edit up to 9999; standby starts at 10 and power-off
        // at 0.
        return number16(n, control, label, at, min, 9999, 5, BlockFormChecks::CheckImportNumber);
    };
    return finish(vn15 ? "T_frmParaSet_VN15" : "T_frmParaSet_VN10", s,
                  {btName("_BTName", 10, 16, 16, 10), btPin(28, 4, 4),
                   seconds("power.sleep_s", "txtStandBy", "FormParaSet_VN10_lblStandBy", 34, 10),
                   seconds("power.off_s", "txtPowerDown", "FormParaSet_VN10_lblPowerDown", 36, 0),
                   list("print.density", "cmbDensity", "FormParaSet_VN10_lblDensity", 42,
                        keyed({{0, "_Density1"}, {1, "_Density2"}, {2, "_Density3"}, {3, "_Density4"}})),
                   codepage("FormParaSet_VN10_lblCodepage", 45, vn15 ? "ORVA" : ""),
                   list("paper.type", "cmbPaperType", "FormParaSet_VN10_lblPaperType", 78, vnPapers), mode,
                   pairing});
}

// RK20: the PIN is 4 to 6 digits for the models of that fixed list, else exactly 4.
std::pair<int, int> rk20PinLengths(const FormContext& ctx) {
    // The model is wrapped in commas to match one whole entry of the comma-separated list, so a
    // model "A" does not match an entry "A1"; an empty model always gets exactly 4.
    const bool range = !ctx.model.isEmpty() && fixedLists().pinLength4to6.contains("," + ctx.model + ",");
    return range ? std::pair{4, 6} : std::pair{4, 4};
}

ParamTable makeRk20() {
    BlockSequence s;
    // RK20 uses the CPCL sequence, which creates and opens the connection.
    s.variant = Variant::Cpcl;
    s.createAndOpen = true;
    s.codepageList = QStringLiteral("KV-PX_RK20");
    s.languageGroup = true;
    // Six bytes each way and six characters, while pinLengths sets the allowed length by model.
    ParamRow pin = btPin(28, 6, 6);
    pin.pinLengths = rk20PinLengths;
    pin.maxChars = 6;
    pin.blockRead = [](const QByteArray& block, const FormContext& ctx) {
        // Reads only as many characters as the model's maximum PIN length, 4 or 6.
        return WireValue::ofText(BlockRows::textAt(block, 28, rk20PinLengths(ctx).second));
    };
    ParamRow density =
        list("print.density", "cmbDensity", "FormParaSet_RK20_lblDensity", 42, [](const FormContext& ctx) {
            OptionTable t =
                keyed({{0, "_Density1"}, {1, "_Density2"}, {2, "_Density3"}, {3, "_Density4"}})(ctx);
            // A fifth density, stored as 4, is offered only when "IPS4" is listed in the context.
            if (ctx.listed(QStringLiteral("IPS4")))
                t.add(4, ctx.textOf(QStringLiteral("FormParaSet_RK20_cmbDensity_Item5")));
            return t;
        });
    // A number at byte 212 shown in the range 0 to 100, always read-only by its readOnly reason.
    ParamRow pwm = base("print.label_pwm", "txtLabelPWM", "FormParaSet_RK20_lblLabelPWM", 212);
    pwm.kind = ControlKind::NumberEdit, pwm.minShown = 0, pwm.maxShown = 100, pwm.maxChars = 3;
    pwm.readOnly = [](const FormContext&) { return QStringLiteral("Lang_All_00010026_32"); };
    auto seconds = [](const char* n, const char* control, const char* label, int at, int min) {
        return number16(n, control, label, at, min, 9999, 5, BlockFormChecks::CheckImportNumber);
    };
    return finish("T_frmParaSet_RK20", s,
                  {btName("_BTName", 10, 16, 16, 16), pin,
                   seconds("power.sleep_s", "txtStandBy", "FormParaSet_RK20_lblStandBy", 34, 10),
                   seconds("power.off_s", "txtPowerDown", "FormParaSet_RK20_lblPowerDown", 36, 0), density,
                   codepage("FormParaSet_RK20_lblCodepage", 45, "KV-PX_RK20"),
                   charset("FormParaSet_RK20_lblInternationalCharacter", 64),
                   list("paper.type", "cmbPaperType", "Lang_All_00210093_11", 78,
                        keyed({{0, "FormParaSet_RK20_cmbPaperType_Item1"},
                               {1, "FormParaSet_RK20_cmbPaperType_Item2"},
                               {2, "FormParaSet_RK20_cmbPaperType_Item3"},
                               {3, "FormParaSet_RK20_cmbPaperType_Item4"},
                               {4, "FormParaSet_RK20_cmbPaperType_Item5"},
                               {5, "FormParaSet_RK20_cmbPaperType_Item6"}})),
                   supportedSimplePairing(), pwm});
}
} // namespace

namespace BlockForms {
// clang-format off
const ParamTable& px40() { static const ParamTable t = makePx40(); return t; }
// Each accessor builds its table on first call into a function-local static, which C++ initialises
// once even with concurrent callers; later calls return the same object.
const ParamTable& gb51() { static const ParamTable t = makeGb51(); return t; }
const ParamTable& gb52() { static const ParamTable t = makeGb52(); return t; }
const ParamTable& gb53() { static const ParamTable t = makeGb53(); return t; }
const ParamTable& gb54() { static const ParamTable t = makeGb54or55(true); return t; }
const ParamTable& gb55() { static const ParamTable t = makeGb54or55(false); return t; }
const ParamTable& gb56() { static const ParamTable t = makeGb56(); return t; }
const ParamTable& vn10() { static const ParamTable t = makeVn(false); return t; }
const ParamTable& vn15() { static const ParamTable t = makeVn(true); return t; }
const ParamTable& rk20() { static const ParamTable t = makeRk20(); return t; }
// clang-format on
} // namespace BlockForms

namespace {
std::vector<const ParamTable*> allBlockTables() {
    using namespace BlockForms;
    // Calling this builds every block table; the order is the one blockFormClasses reports.
    return {&vn10(), &vn15(), &gb51(), &gb52(), &gb53(), &gb54(), &gb55(), &gb56(), &rk20(), &px40()};
}
} // namespace

const ParamTable* blockFormTable(const QString& formClass) {
    // Linear search over the ten tables; an unknown class gives nullptr.
    for (const ParamTable* t : allBlockTables())
        if (t->formClass == formClass) return t;
    return nullptr;
}

QStringList blockFormClasses() {
    // One entry per block table, in the order of allBlockTables.
    QStringList out;
    for (const ParamTable* t : allBlockTables())
        out << t->formClass;
    return out;
}

const ParamTable* paramFormTable(const QString& formClass) {
    // A class known to both sets resolves to its key form table; the block table is only the
    // fallback.
    if (const ParamTable* t = keyFormTable(formClass)) return t;
    return blockFormTable(formClass);
}
