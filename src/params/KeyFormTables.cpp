/*
 * Describes the PX45, KV-PX45, LW70, RK25 and PX60_2 parameter forms as ParamTables. Each row ties
 * a form control and its label to a printer key, a byte width, and an option list or
 * typed-character filter. Each table also carries the FormSequence that ParamRunner follows when
 * reading and writing. Option lists are ItemsFn callbacks evaluated against a FormContext, so the
 * model, permissions and capabilities choose the items every time a list is built. Each table is
 * built once, on first request, and keyFormTable finds it by form class. The Rk25 helpers read a
 * ValueMap to decide which rows take part, and Px60 maps the command-set value to the driver's
 * protocol type.
 */
#include "params/KeyFormTables.h"

#include "device/KeyProtocolShared.h"
#include "lang/Codepages.h"
#include "params/BlockFormChecks.h"

namespace {
namespace K = SharedKey;
// Keys these forms use that are not taken from SharedKey; a non-zero value at kBtState turns the
// RK25 Bluetooth rows on.
constexpr std::uint16_t kBtState = 138, kAppletKey = 115, kMultiLinkKey = 118, kServiceMaskKey = 119,
                        kSpeedKey = 202, kBlackMarkKey = 230, kPowerOnFeedKey = 234;
// Factor of every millimetre feed row below, passed to number() as the row's factor.
constexpr int kDotsPerMm = 8;
// Permission id read by codepageLocked; the code-page row can be written only when this permission
// is 1.
constexpr auto kCodepagePermission = "0142020002";

// --- value↔text tables

ItemsFn keyed(std::vector<std::pair<int, const char*>> pairs) {
    // The pairs are copied into the closure. Each call looks up their texts through ctx.textOf and
    // adds them in the given order, so the RK25 Bluetooth state lists enable (1) before disable
    // (0).
    return [pairs](const FormContext& ctx) {
        OptionTable t;
        for (const auto& [value, key] : pairs)
            t.add(value, ctx.textOf(QString::fromLatin1(key)));
        return t;
    };
}
// Numbers from..to step `step`, each stored × factor and shown as itself (plus a suffix key's text).
ItemsFn numbers(int from, int to, int step, std::function<int(const FormContext&)> factor = {},
                const char* suffixKey = nullptr) {
    // factor is called on every build and defaults to 1, and the loop includes `to` when the step
    // lands on it. Example: numbers(0, 6, 1, 60) holds 0, 60, …, 360, shown as "0"–"6". step must
    // be positive, or the loop never ends.
    return [=](const FormContext& ctx) {
        OptionTable t;
        const int f = factor ? factor(ctx) : 1;
        const QString suffix = suffixKey ? ctx.textOf(QString::fromLatin1(suffixKey)) : QString();
        for (int n = from; n <= to; n += step)
            t.add(n * f, QString::number(n) + suffix);
        return t;
    };
}
// Fixed two-item lists, rebuilt on each call: 0 is disable or close, 1 is enable or open.
OptionTable onOff(const FormContext& ctx) {
    return keyed({{0, "_Disable"}, {1, "_Enable"}})(ctx);
}
OptionTable closeOpen(const FormContext& ctx) {
    return keyed({{0, "Lang_Word_Close"}, {1, "Lang_Word_Open"}})(ctx);
}
// Density of the printer-object forms: 0–3 shown "0"–"3"; the ten-step models 0–9 shown "1"–"10".
OptionTable objectDensity(const FormContext& ctx) {
    OptionTable t;
    // density10 is searched for the model wrapped in commas, so only a whole entry matches. An
    // empty model always gets the four-step list.
    const bool ten = ctx.model.size() && fixedLists().density10.contains("," + ctx.model + ",");
    // Stored values always start at 0; only the ten-step list shifts the shown number up by one.
    for (int v = 0; v < (ten ? 10 : 4); ++v)
        t.add(v, QString::number(ten ? v + 1 : v));
    return t;
}
// The key code-page list: "N=N : description : name" shown after its "=".
OptionTable keyCodepages(const FormContext& ctx) {
    OptionTable t;
    for (const QString& entry : Codepages::KeyCodepageList(ctx.model)) {
        // The value is the number before the first "=" and the shown text is the rest: "5=5 : d :
        // n" gives value 5, shown as "5 : d : n".
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        t.add(entry.left(eq).toInt(), entry.mid(eq + 1));
    }
    return t;
}
QString codepageLocked(const FormContext& ctx) {
    // An empty result means editable. A non-empty message key makes the row read-only, and
    // ParamRunner::write skips such rows.
    return ctx.permissionOf(kCodepagePermission) == 1 ? QString()
                                                      : QStringLiteral("FormParaSet_CodepageLocked");
}
QString factoryOnly(const FormContext& ctx) {
    // Same convention: the row is editable only in factory mode.
    return ctx.factoryMode() ? QString() : QStringLiteral("Lang_All_00010026_32");
}

// --- row builders

ParamRow number(const char* name, const char* control, const char* label, std::uint16_t key, KeyWidth width,
                int factor, int min, int max, int maxChars) {
    // The label key doubles as the status key until withStatus replaces it. Reads and writes use
    // the same width, and typed keys pass BlockFormChecks::CheckImportNumber.
    ParamRow r;
    r.name = name, r.control = control, r.labelKey = label, r.statusKey = label, r.key = key;
    r.kind = ControlKind::NumberEdit;
    r.readWidth = r.writeWidth = width;
    r.factor = factor, r.minShown = min, r.maxShown = max, r.maxChars = maxChars;
    r.keyFilter = BlockFormChecks::CheckImportNumber;
    return r;
}
ParamRow list(const char* name, const char* control, const char* label, std::uint16_t key, ItemsFn items,
              bool named = true, KeyWidth width = KeyWidth::Byte1) {
    // By default this builds a named one-byte list; numeric lists such as sleep times pass named
    // false and their own width.
    ParamRow r;
    r.name = name, r.control = control, r.labelKey = label, r.statusKey = label, r.key = key;
    r.kind = ControlKind::List;
    r.readWidth = r.writeWidth = width;
    r.items = std::move(items);
    r.namedItems = named;
    return r;
}
ParamRow check(const char* name, const char* control, const char* label, std::uint16_t key) {
    ParamRow r;
    r.name = name, r.control = control, r.labelKey = label, r.statusKey = label, r.key = key;
    r.kind = ControlKind::Check;
    return r;
}
ParamRow text(const char* name, const char* control, const char* label, std::uint16_t key, int readLength,
              int writeLength, int maxChars, std::function<bool(char16_t)> filter) {
    // readLength and writeLength are the lengths ParamRunner passes to getText and setText; filter
    // is the row's typed-character test.
    ParamRow r;
    r.name = name, r.control = control, r.labelKey = label, r.statusKey = label, r.key = key;
    r.kind = ControlKind::Edit;
    r.readWidth = r.writeWidth = KeyWidth::Text;
    r.readLength = readLength, r.writeLength = writeLength, r.maxChars = maxChars;
    r.keyFilter = std::move(filter);
    return r;
}
ParamRow pinRow(const char* label, int readLength, int readMax, int writeLength) {
    // Every PIN row uses key K::BtPin, control txtBTPWD, four typed characters and the BTP
    // character check; only the label and lengths vary per form.
    ParamRow r = text("bt.pin", "txtBTPWD", label, K::BtPin, readLength, writeLength, 4,
                      BlockFormChecks::CheckImportBTP);
    // readMax is the getText byte limit, where 0 counts all bytes. pin lets ParamRunner read an
    // empty reply a second time when the sequence has pinRetry.
    r.readMax = readMax;
    r.pin = true;
    r.secret = true;
    return r;
}
ParamRow withStatus(ParamRow r, const char* statusKey) {
    // Takes and returns the row by value, so it can wrap a builder call inside a row list.
    r.statusKey = statusKey;
    return r;
}

// --- the PX45 forms

ParamTable buildPx45(bool kv) {
    ParamTable t;
    // The two PX45 tables differ in class name, model restriction, the write-area flag and the KV
    // code-page row.
    t.formClass = kv ? "TfrmParaSet_M_IK__Special_KV_PX45" : "T_frmParaSet_PX45";
    if (kv) t.exactModel = "KV-PX45";
    t.sequence.pinRetry = true;
    t.sequence.readErrorShown = false; // the status bar tells it
    t.sequence.areaOneForWrite = !kv;
    ParamRow paper =
        list("paper.type", "cmbPaperType", "Lang_All_00210093_11", K::PaperType,
             keyed({{0, "FormParaSet_PX45_cmbPaperType_Item1"}, {2, "FormParaSet_PX45_cmbPaperType_Item2"}}));
    paper.itemRule = ItemRule::NonZeroIsOther;
    // Items hold 0, 60, …, 360, shown as "0"–"6", so a stored 180 matches the item shown "3". The
    // Quotient rule and factor 60 are also set on the row itself.
    ParamRow powerOff = list("power.off_h", "ComboBox3", "FormParaSet_GB53_lblPowerDown", K::PowerOffTime,
                             numbers(0, 6, 1, [](const FormContext&) { return 60; }), false, KeyWidth::Byte4);
    powerOff.itemRule = ItemRule::Quotient;
    powerOff.factor = 60;
    // Seven sensor entries, valued 0–6 in the order of kSensorItems.
    std::vector<std::pair<int, const char*>> sensors;
    static const char* const kSensorItems[] = {
        "FormParaSet_PX45_cmbPhotoelectric_Item1", "FormParaSet_PX45_cmbPhotoelectric_Item2",
        "FormParaSet_PX45_cmbPhotoelectric_Item3", "FormParaSet_PX45_cmbPhotoelectric_Item4",
        "FormParaSet_PX45_cmbPhotoelectric_Item5", "FormParaSet_PX45_cmbPhotoelectric_Item6",
        "FormParaSet_PX45_cmbPhotoelectric_Item7"};
    for (int i = 0; i < 7; ++i)
        sensors.emplace_back(i, kSensorItems[i]);
    // ParamRunner::read walks the rows in this order. The sleep list holds 0, 10, …, 60 as
    // four-byte values, and both feed rows take 0–10 with two typed characters.
    t.rows = {
        withStatus(pinRow("_BTPWD", 4, 4, 4), "Lang_All_00210129_22"),
        check("bt.simple_pairing", "chkSimplePairing", "Lang_All_00210129_14", K::SimplePairing),
        paper,
        withStatus(list("print.density", "cmbDensity", "FormParaSet_PX45_lblDensity", K::Density,
                        keyed({{0, "_DensityA"}, {1, "_DensityB"}, {2, "_DensityC"}})),
                   "Lang_All_00210095_11"),
        withStatus(list("power.sleep_s", "cmbStandBy", "FormParaSet_PX45_lblStandBy", K::SleepTime,
                        numbers(0, 60, 10), false, KeyWidth::Byte4),
                   "Lang_All_00210132_11"),
        withStatus(powerOff, "Lang_All_00210119_12"),
        withStatus(number("feed.after_positioning_mm", "txtFeedAfterLocation",
                          "FormParaSet_PX45_lblFeedAfterLocation", K::FeedAfterPosition, KeyWidth::Byte2,
                          kDotsPerMm, 0, 10, 2),
                   "Lang_All_00210185_11"),
        withStatus(number("feed.first_page_mm", "txtFirstPageFeed", "FormParaSet_PX45_lblFirstPageFeed",
                          K::FirstPageDistance, KeyWidth::Byte2, kDotsPerMm, 0, 10, 2),
                   "Lang_All_00210184_11"),
        withStatus(list("paper.sensor", "ComboBox2", "FormParaSet_PX45_lblPhotoelectric", K::PhotoSensor,
                        keyed(sensors)),
                   "Lang_All_00210088_12"),
        withStatus(
            list("feed.after_cover", "ComboBox1", "FormParaSet_PX40_lblFeedType", K::FeedAfterCover, onOff),
            "Lang_All_00210137_11"),
    };
    // Only KV-PX45 gets the code-page row, and it is read-only unless the code-page permission is
    // 1.
    if (kv) {
        ParamRow cp = list("text.codepage", "cmbCodepage", "Lang_All_00210218_11", K::CodePage, keyCodepages);
        cp.readOnly = codepageLocked;
        t.rows.push_back(cp);
    }
    return t;
}

ParamTable buildLw70() {
    ParamTable t;
    t.formClass = "T_frmParaSet_LW70";
    // No drain before reading and no zone commands, so runWrite neither unlocks, saves nor resets.
    t.sequence.drainBeforeRead = false;
    t.sequence.zoneCommands = false;
    t.sequence.okSuffixKey = "_Msg_RestarPrinter";
    ParamRow name =
        text("bt.name", "txtBTName", "_BTName", K::BtName, 32, 32, 15, BlockFormChecks::CheckImportBTN);
    name.btName = true;
    name.identity = true;
    ParamRow density = list("print.density", "cmbDensity", "FormParaSet_GB56_lblDensity", K::Density,
                            numbers(1, 3, 1), false);
    density.writeWidth = KeyWidth::Byte4; // read in one byte, written in four
    // Takes 5–360, typed as up to four characters, with factor 1.
    ParamRow off = number("power.off_min", "txtPowerDown", "FormParaSet_GB56_lblPowerDown", K::PowerOffTime,
                          KeyWidth::Byte4, 1, 5, 360, 4);
    // The minus sign is refused on top of the numeric check, so only non-negative values can be
    // typed.
    off.keyFilter = [](char16_t c) { return c != '-' && BlockFormChecks::CheckImportNumber(c); };
    // The PIN is read as five bytes, all counted, and written as four.
    t.rows = {
        name, pinRow("_BTPWD", 5, 0, 4),
        check("bt.pin_entry", "chkImportPassword", "FormParaSet_GB56_chkImportPassword", K::SimplePairing),
        off, density};
    // Sending order, which puts the PIN before the name.
    t.writeOrder = {"bt.pin", "bt.name", "bt.pin_entry", "power.off_min", "print.density"};
    return t;
}

// --- the printer-object forms

FormSequence objectSequence() {
    // Shared by RK25 and PX60_2: the printer link, neither area-one flag, no restriction of the
    // save to listed models, a reset after a good save, and an ack wait where caps.ackSetKey is 2.
    FormSequence s;
    s.link = FormSequence::Link::Printer;
    s.areaOneForRead = s.areaOneForWrite = false;
    s.saveOnListedModels = false;
    s.reset = true;
    s.waitAckOnAckModels = true;
    return s;
}

// The key protocol-type list of the RK25 form.
OptionTable keyProtocolTypes(const FormContext& ctx) {
    OptionTable t;
    // Capability 1 gives a fixed two-item list. Otherwise each entry appears only where its
    // permission is 1, so the list can be empty.
    if (ctx.caps.keyProtocolTypeList == 1) {
        t.add(0, ctx.textOf("Lang_All_00010006_15"));
        t.add(1, ctx.textOf("Lang_All_00010006_14"));
        return t;
    }
    if (ctx.permissionOf("0142031002") == 1) t.add(0, ctx.textOf("Lang_All_00010006_12"));
    if (ctx.permissionOf("0142031006") == 1) t.add(1, ctx.textOf("Lang_All_00010006_16"));
    return t;
}

ParamTable buildRk25() {
    ParamTable t;
    t.formClass = "TfrmParaSet_RK25";
    t.sequence = objectSequence();
    // Every setkey is acknowledged; a failed acknowledged write of the Bluetooth state key still
    // counts as written (see ParamRunner::writeRow).
    t.sequence.ackEachSetKey = true;
    t.sequence.ackIgnoredKey = kBtState;
    // During a read these see only the values of earlier rows, which is why bt.state comes first
    // in the rows. During a write they see the known values overlaid with the new ones.
    const WhenFn btOn = [](const ValueMap& v, const FormContext&) { return Rk25::bluetoothOn(v); };
    const WhenFn btOnFactory = [](const ValueMap& v, const FormContext& c) {
        return Rk25::bluetoothOn(v) && c.factoryMode();
    };
    const WhenFn pinNeeded = [](const ValueMap& v, const FormContext&) {
        return Rk25::bluetoothOn(v) && Rk25::pinNeeded(v);
    };
    ParamRow state = list("bt.state", "cmbBTState", "Lang_All_00210129_24", kBtState,
                          keyed({{1, "_Enable"}, {0, "_Disable"}}));
    state.itemRule = ItemRule::NonZeroIsOther;
    ParamRow name =
        text("bt.name", "txtBTName", "Lang_All_00210129_12", K::BtName, 31, 31, 11, TOrvaVar::KeyPrintable);
    name.btName = true;
    name.identity = true;
    // Eight-byte service mask, typed as four hex characters and read-only outside factory mode.
    ParamRow mask = text("bt.service_mask", "edtSvcmask", "Lang_All_00210129_19", kServiceMaskKey, 8, 8, 4,
                         TOrvaVar::KeyHex);
    mask.padTo = 4;
    mask.readOnly = factoryOnly;
    // Value 0 makes Rk25::pinNeeded true; value 1 does not.
    ParamRow pairing = list("bt.simple_pairing", "cbbSimplePairing", "Lang_All_00210129_13", K::SimplePairing,
                            keyed({{0, "Lang_NeededY"}, {1, "Lang_NeededN"}}));
    ParamRow pin = pinRow("Lang_All_00210129_22", 31, 0, 31);
    ParamRow multi = list("bt.multi_link", "cbbMulticonn", "Lang_All_00210129_15", kMultiLinkKey, closeOpen);
    ParamRow applet = list("bt.applet", "cbbApplet", "Lang_All_00210129_17", kAppletKey, closeOpen);
    // All six Bluetooth rows are read and written only while bt.state is non-zero. The assignments
    // after this loop override that for the PIN, which also needs simple pairing at 0.
    for (ParamRow* r : {&name, &mask, &pairing, &pin, &multi, &applet})
        r->readWhen = r->writeWhen = btOn;
    pin.readWhen = pin.writeWhen = pinNeeded;
    // These three are read while Bluetooth is on but written only in factory mode, and their
    // readOnly check also makes write skip them outside it.
    for (ParamRow* r : {&mask, &multi, &applet}) {
        r->writeWhen = btOnFactory;
        r->readOnly = factoryOnly;
    }
    ParamRow blackMark =
        list("paper.black_mark_position", "cmbBlack_Position", "Lang_All_00210093_11", kBlackMarkKey,
             keyed({{0, "FormParaSet_PX45_cmbPaperType_Item4"}, {1, "FormParaSet_PX45_cmbPaperType_Item3"}}));
    // Always read, but written only when paper.type is 1.
    blackMark.writeWhen = [](const ValueMap& v, const FormContext&) { return Rk25::blackMarkPaper(v); };
    // Range -5 to 10, with three typed characters to leave room for the sign.
    ParamRow after = number("feed.after_positioning_mm", "txtFeedAfterLocation", "Lang_All_00210185_11",
                            K::FeedAfterPosition, KeyWidth::Byte2, kDotsPerMm, -5, 10, 3);
    after.rangeKey = "Lang_FeedAfterLocation_Range";
    ParamRow first = number("feed.first_page_mm", "txtFirstPageFeed", "Lang_All_00210184_11",
                            K::FirstPageDistance, KeyWidth::Byte2, kDotsPerMm, 0, 10, 2);
    first.rangeKey = "Lang_FirstPageFeed_Range";
    // Both feed rows are read as signed two-byte values, so a key value of 65496 becomes -40.
    after.isSigned = first.isSigned = true;
    ParamRow codepage =
        list("text.codepage", "cmbCodepage", "Lang_All_00210218_11", K::CodePage, keyCodepages);
    // Own series: read only when read() is asked to include it, and written in a session of its
    // own after the other rows.
    codepage.ownSeries = true;
    codepage.readOnly = codepageLocked;
    t.rows = {
        state,
        name,
        mask,
        pairing,
        pin,
        multi,
        applet,
        blackMark,
        list("paper.type", "cmbPaperType", "Lang_All_00210093_11", K::PaperType,
             keyed({{0, "_PaperType_Receipt"}, {1, "_PaperType_BlackMark"}, {2, "_PaperType_Label"}})),
        list("print.density", "cmbDensity", "FormParaSet_PX45_lblDensity", K::Density, objectDensity, false),
        list("feed.after_cover", "cmbFeed_after_cover_in", "FormParaSet_PX40_lblFeedType", K::FeedAfterCover,
             onOff),
        list("feed.after_power_on", "cmbFeed_after_power_on", "Lang_All_00210138_11", kPowerOnFeedKey, onOff),
        after,
        first,
        list("print.speed", "cbbPrintSpeed", "Lang_All_00210096_11", kSpeedKey, numbers(2, 3, 1), false),
        list("power.sleep_s", "cbbStandByTime", "Lang_All_00210132_12", K::SleepTime, numbers(0, 999, 1),
             false, KeyWidth::Byte4),
        list("power.off_min", "cbbPowerDownTime", "Lang_All_00210119_11", K::PowerOffTime, numbers(0, 999, 1),
             false, KeyWidth::Byte4),
        list("printer.command_set", "cmbProtocolType", "Lang_Word_ProtocolType", K::ProtocolType,
             keyProtocolTypes),
        codepage,
    };
    // Sending order, which differs from the row order; for example, paper.type goes before
    // paper.black_mark_position.
    t.writeOrder = {"bt.state",
                    "bt.name",
                    "bt.service_mask",
                    "bt.simple_pairing",
                    "bt.pin",
                    "bt.multi_link",
                    "bt.applet",
                    "paper.type",
                    "paper.black_mark_position",
                    "print.density",
                    "feed.after_cover",
                    "feed.after_power_on",
                    "feed.after_positioning_mm",
                    "feed.first_page_mm",
                    "print.speed",
                    "power.sleep_s",
                    "power.off_min",
                    "printer.command_set",
                    "text.codepage"};
    return t;
}

OptionTable px60Paper(const FormContext& ctx) {
    // With the first permission at 1, the list holds only value 2 when the second permission is
    // also 1, and is empty otherwise. Without it there are six types and no value 3.
    if (ctx.permissionOf("0121000050") == 1) {
        if (ctx.permissionOf("0121000052") == 1)
            return keyed({{2, "FormParaSet_PX45_cmbPaperType_Item2"}})(ctx);
        return {};
    }
    return keyed({{0, "FormParaSet_PX45_cmbPaperType_Item1"},
                  {1, "FormParaSet_PX40_cmbPaperType_Item3"},
                  {2, "FormParaSet_PX45_cmbPaperType_Item2"},
                  {4, "FormParaSet_PX45_cmbPaperType_Item3"},
                  {5, "FormParaSet_PX45_cmbPaperType_Item4"},
                  {6, "FormParaSet_PX45_cmbPaperType_Item5"}})(ctx);
}
int px60SleepFactor(const FormContext& ctx) {
    // Sleep items are stored × 60 unless this permission is 1, in which case they are stored as
    // themselves.
    return ctx.permissionOf("0127000051") == 1 ? 1 : 60;
}
OptionTable px60Sleep(const FormContext& ctx) {
    // The range is 0–60 or 0–90 by permission; with factor 60, the item shown "5" holds 300.
    return numbers(0, ctx.permissionOf("0127000053") == 1 ? 60 : 90, 1, px60SleepFactor)(ctx);
}
OptionTable px60PowerOff(const FormContext& ctx) {
    // Steps of 10 when the permission is 2, else 60, giving 0, 60, …, 360. Each item is followed
    // by the text of Lang_Word_Minutes.
    return numbers(0, 360, ctx.permissionOf("0128000051") == 2 ? 10 : 60, {}, "Lang_Word_Minutes")(ctx);
}
OptionTable px60Protocols(const FormContext& ctx) {
    OptionTable t;
    t.add(0, ctx.textOf("Lang_Word_ProtocolT_CPCL"));
    // The ESC entry (1) is left out for models listed in protocolStyleFirstOnly, matched as whole
    // comma-delimited entries.
    if (!fixedLists().protocolStyleFirstOnly.contains("," + ctx.model + ","))
        t.add(1, ctx.textOf("Lang_Word_ProtocolT_ESC"));
    return t;
}

ParamTable buildPx60() {
    ParamTable t;
    t.formClass = "TfrmParaSet_PX60_2";
    t.sequence = objectSequence();
    t.sequence.drainBeforeRead = false;
    // Before the reset, runWrite sleeps 200 ms instead of draining.
    t.sequence.pauseBeforeResetMs = 200;
    ParamRow sleep = list("power.sleep_min", "cmbSuspend_time", "FormParaSet_PX45_lblStandBy", K::SleepTime,
                          px60Sleep, false, KeyWidth::Byte4);
    sleep.factorOf = px60SleepFactor;
    t.rows = {
        list("paper.type", "cmbPaperType", "Lang_All_00210093_11", K::PaperType, px60Paper),
        list("print.density", "cmbDensity", "FormParaSet_PX45_lblDensity", K::Density, objectDensity, false),
        list("feed.after_cover", "cmbFeed_after_cover_in", "FormParaSet_PX40_lblFeedType", K::FeedAfterCover,
             onOff),
        sleep,
        list("power.off_min", "cmbPower_off_time", "FormParaSet_GB53_lblPowerDown", K::PowerOffTime,
             px60PowerOff, false, KeyWidth::Byte4),
        number("feed.after_positioning_mm", "txtFeedAfterLocation", "FormParaSet_PX45_lblFeedAfterLocation",
               K::FeedAfterPosition, KeyWidth::Byte2, kDotsPerMm, 0, 5, 2),
        number("feed.first_page_mm", "txtFirstPageFeed", "FormParaSet_PX45_lblFirstPageFeed",
               K::FirstPageDistance, KeyWidth::Byte2, kDotsPerMm, 0, 5, 2),
        list("printer.command_set", "cmbProtocolType", "Lang_Word_ProtocolType", K::ProtocolType,
             px60Protocols),
    };
    // These index the list above (the two feed rows), so reordering the rows must move these
    // indexes too.
    t.rows[5].rangeKey = "Lang_FeedAfterLocation_Range";
    t.rows[6].rangeKey = "Lang_FirstPageFeed_Range";
    return t;
}
} // namespace

namespace KeyForms {
const ParamTable& px45() {
    // Function-local statics: each table is built on the first call, and the returned reference
    // stays valid for the program's life.
    static const ParamTable t = buildPx45(false);
    return t;
}
const ParamTable& kvPx45() {
    static const ParamTable t = buildPx45(true);
    return t;
}
const ParamTable& lw70() {
    static const ParamTable t = buildLw70();
    return t;
}
const ParamTable& rk25() {
    static const ParamTable t = buildRk25();
    return t;
}
const ParamTable& px60() {
    static const ParamTable t = buildPx60();
    return t;
}
bool kvPx45Accepts(const QString& model) {
    return model == QLatin1String("KV-PX45");
}
} // namespace KeyForms

const ParamTable* keyFormTable(const QString& formClass) {
    // Returns the first table whose form class matches; an unknown class gives nullptr.
    for (const ParamTable* t :
         {&KeyForms::lw70(), &KeyForms::px45(), &KeyForms::px60(), &KeyForms::rk25(), &KeyForms::kvPx45()})
        if (t->formClass == formClass) return t;
    return nullptr;
}

QStringList keyFormClasses() {
    return {KeyForms::lw70().formClass, KeyForms::px45().formClass, KeyForms::px60().formClass,
            KeyForms::rk25().formClass, KeyForms::kvPx45().formClass};
}

namespace Rk25 {
namespace {
// A missing name or a text value yields `missing`, which sets each helper's default: Bluetooth
// off, PIN not needed, not black-mark paper.
qint64 numberOf(const ValueMap& values, const char* name, qint64 missing) {
    const auto it = values.find(QString::fromLatin1(name));
    return it == values.end() || it->second.isText ? missing : it->second.number;
}
} // namespace
bool bluetoothOn(const ValueMap& values) {
    return numberOf(values, "bt.state", 0) != 0;
}
bool pinNeeded(const ValueMap& values) {
    return numberOf(values, "bt.simple_pairing", 1) == 0;
}
bool blackMarkPaper(const ValueMap& values) {
    return numberOf(values, "paper.type", -1) == 1;
}
BluetoothFields bluetoothFields(bool on, bool factoryMode) {
    // When off, only the note key is set; every field stays locked and no value is preselected.
    BluetoothFields f;
    if (!on) {
        f.stateNoteKey = "Lang_All_00210011_11";
        return f;
    }
    f.stateNoteKey = "Lang_All_00210010_11";
    f.nameEditable = true;
    f.listsEnabled = true;
    f.simplePairingDefault = 1; // "Lang_NeededN"
    f.factoryListsEnabled = factoryMode;
    f.multiLinkDefault = f.appletDefault = 0; // "Lang_Word_Close"
    f.maskEditable = factoryMode;
    return f;
}
PinField pinField(int simplePairing) {
    if (simplePairing == 0) return {true, QStringLiteral("Lang_All_00210002_11")};
    return {false, QStringLiteral("Lang_All_00210003_11")};
}
} // namespace Rk25

namespace Px60 {
int protocolTypeOf(qint64 commandSet) {
    return commandSet == 0 ? 0 : 1;
}
} // namespace Px60
