/*
 * Builds the fixed list of block form layouts, one per form class, from small helpers that put
 * together group lists and notes. Note texts are stored as functions of a FormContext, so each is
 * computed anew from the current texts, permissions and capabilities whenever a form applies its
 * language. blockFormLayout builds the list on its first call and hands out pointers into it by
 * class name.
 */
#include "params/ui/BlockFormLayouts.h"

#include "params/BlockFormTables.h"

namespace {
// Permission keys given to FormContext::permissionOf: the PX40 PIN note adds its extra text when
// the first answers 2, the simple-pairing note when the second answers 1.
constexpr auto kPinPermission = "0102020001";
constexpr auto kPairingNotePermission = "0102010001";

using TextFn = std::function<QString(const FormContext&)>;
using Group = BlockFormLayout::Group;
using Note = BlockFormLayout::Note;

// The lambda keeps the pointer, not a copy, so the text must outlive the layouts, as string
// literals do.
TextFn fixed(const char* text) {
    return [text](const FormContext&) { return QString::fromUtf8(text); };
}
// The key is captured by value and looked up at call time, so the note follows a language change.
TextFn keyed(const QString& key) {
    return [key](const FormContext& ctx) { return ctx.textOf(key); };
}
// Example: "x" becomes " (x)", appended right after a note's text.
QString inParens(const QString& text) {
    return QStringLiteral(" (") + text + QStringLiteral(")");
}
// The simple-pairing note of PX40 and RK20: whether the model offers it.
QString pairingNote(const FormContext& ctx) {
    // A simplePairing capability of 2 picks one text; any other value, 0 included, picks the
    // other.
    QString note = ctx.textOf(ctx.caps.simplePairing == 2 ? QStringLiteral("Lang_Pos_00010004_11")
                                                          : QStringLiteral("Lang_Pos_00010003_11"));
    if (ctx.permissionOf(QLatin1String(kPairingNotePermission)) == 1)
        note += inParens(ctx.textOf(QStringLiteral("Lang_All_00010026_32")));
    return note;
}
// The Bluetooth group, then the serial and infrared groups where the form has them, the language group
// (which "OnlyChinese" hides) and the other settings.
std::vector<Group> groups(const char* comKey, const char* irKey, bool language) {
    // Bluetooth always comes first and the other settings last; e.g. groups("K", nullptr, false)
    // gives gpbBT, gpbCOM with caption "K", then gpbOther.
    std::vector<Group> out{{"gpbBT", "_BTSet"}};
    if (comKey) out.push_back({"gpbCOM", comKey});
    if (irKey) out.push_back({"gpbIR", irKey});
    if (language) out.push_back({"gpbLanguage", "_LanguageSet"});
    out.push_back({"gpbOther", "_Other"});
    return out;
}
// The name and PIN notes of a form family.
std::vector<Note> btNotes(const QString& nameKey, const QString& pinKey) {
    return {{"bt.name", "lblBTNameLen", false, keyed(nameKey)},
            {"bt.pin", "lblBTPWDLen", false, keyed(pinKey)}};
}
// The GB5 time notes.
std::vector<Note> secondsNotes() {
    return {{"power.sleep_s", "lblStandByUnit", false, fixed("(0-65535)S")},
            {"power.off_s", "lblPowerDownUnit", false, fixed("(0-65535)S")}};
}
std::vector<Note> operator+(std::vector<Note> a, const std::vector<Note>& b) {
    // Takes the left list by value and appends the right one, keeping both orders, so note lists
    // chain with +.
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

BlockFormLayout px40() {
    BlockFormLayout l;
    l.formClass = QStringLiteral("T_frmParaSet_PX40");
    // Unlike groups(), PX40 puts the other settings before the language group and has no serial or
    // infrared group.
    l.groups = {{"gpbBT", "_BTSet"}, {"gpbOther", "_Other"}, {"gpbLanguage", "_LanguageSet"}};
    l.nameErrorKey = QStringLiteral("FormParaSet_PX40_MSGBadBTName");
    l.readOnlyLookRows = {QStringLiteral("bt.name")};
    l.simplePairingQuery = true;
    l.reportNameByte = true;
    // The first three notes are grey read-only edits rather than labels.
    l.notes = {{"bt.name", "txtSupport_BTName", true,
                [](const FormContext& c) {
                    return c.textOf("FormParaSet_PX40_lblBTNameLen") +
                           inParens(c.textOf("Lang_All_00010026_32"));
                }},
               {"bt.pin", "txtSupport_BTPWD", true,
                [](const FormContext& c) {
                    QString note = c.textOf("FormParaSet_PX40_lblBTPWDLen");
                    if (c.permissionOf(QLatin1String(kPinPermission)) == 2)
                        note += inParens(c.textOf("Lang_Pos_00010004_12"));
                    return note;
                }},
               {"bt.simple_pairing", "txtSupport_SimplePairing", true, pairingNote},
               {"power.sleep_s", "lblStandByUnit", false, fixed("S")},
               {"power.off_h", "lblPowerDownUnit", false, fixed("H")},
               {"feed.first_page_mm", "lblFirstPageFeedUnit", false, fixed("(0-10)mm")},
               {"feed.after_positioning_mm", "lblFeedAfterLocationUnit", false, fixed("(0-10)mm")}};
    return l;
}

BlockFormLayout gb(const char* formClass, const char* family, const char* comKey, const char* irKey,
                   bool language) {
    BlockFormLayout l;
    l.formClass = QString::fromLatin1(formClass);
    l.groups = groups(comKey, irKey, language);
    // Example: family "GB52" gives the keys "FormParaSet_GB52_lblBTNameLen" and
    // "FormParaSet_GB52_lblBTPWDLen".
    const QString f = QStringLiteral("FormParaSet_") + QString::fromLatin1(family);
    // Every layout built by this helper shows the seconds notes for sleep and power-off.
    l.notes = btNotes(f + "_lblBTNameLen", f + "_lblBTPWDLen") + secondsNotes();
    return l;
}

BlockFormLayout gb51() {
    // GB51 uses GB53's serial caption and keeps the language group.
    BlockFormLayout l = gb("T_frmParaSet_GB51", "GB51", "FormParaSet_GB53_gpbCOM", nullptr, true);
    // The device class name keeps four characters, and its note says so.
    l.notes.push_back({"bt.device_class", "lblDeviceNameLen", false,
                       keyed(QStringLiteral("FormParaSet_GB51_lblDeviceNameLen"))});
    return l;
}
BlockFormLayout gb52() {
    // GB52 has no language group.
    BlockFormLayout l = gb("T_frmParaSet_GB52", "GB52", "FormParaSet_GB53_gpbCOM", nullptr, false);
    l.notes.push_back(
        {"bt.host_name", "lblHostNameLen", false, keyed(QStringLiteral("FormParaSet_GB52_lblHostNameLen"))});
    return l;
}
BlockFormLayout gb53() {
    BlockFormLayout l =
        gb("T_frmParaSet_GB53", "GB53", "FormParaSet_GB53_gpbCOM", "FormParaSet_GB53_gpbIR", true);
    l.notes.push_back({"bt.device_class", "lblDeviceNameLen", false,
                       keyed(QStringLiteral("FormParaSet_GB53_lblDeviceNameLen"))});
    return l;
}
BlockFormLayout gb54or55(const char* formClass) {
    // GB54 and GB55 differ only in class name; both take the GB54 texts and serial caption.
    return gb(formClass, "GB54", "FormParaSet_GB54_gpbCOM", nullptr, true);
}
BlockFormLayout gb56() {
    BlockFormLayout l;
    l.formClass = QStringLiteral("T_frmParaSet_GB56");
    l.groups = groups(nullptr, nullptr, true);
    // GB56 is the only layout here with an IP row.
    l.ipRow = QStringLiteral("net.ip");
    l.notes = btNotes(QStringLiteral("FormParaSet_GB56_lblBTNameLen"),
                      QStringLiteral("FormParaSet_GB56_lblBTPWDLen")) +
              std::vector<Note>{{"power.sleep_min", "lblStandByUnit", false, fixed("(1-99)Minutes")},
                                {"power.off_min", "lblPowerDownUnit", false, fixed("(10-1000)Minutes")}};
    return l;
}
std::vector<Note> vnTimeNotes() {
    return {{"power.sleep_s", "lblSleep", false, keyed(QStringLiteral("FormParaSet_VN10_lblSleep"))},
            {"power.off_s", "lblPowerOff", false, keyed(QStringLiteral("FormParaSet_VN10_lblPowerOff"))}};
}
BlockFormLayout vn(const char* formClass) {
    BlockFormLayout l;
    l.formClass = QString::fromLatin1(formClass);
    // VN10 and VN15 share every text key, all under VN10.
    l.groups = groups(nullptr, nullptr, true);
    l.notes = btNotes(QStringLiteral("FormParaSet_VN10_lblBTNameLen"),
                      QStringLiteral("FormParaSet_VN10_lblBTPWDLen")) +
              vnTimeNotes();
    return l;
}
BlockFormLayout rk20() {
    BlockFormLayout l;
    l.formClass = QStringLiteral("T_frmParaSet_RK20");
    l.groups = groups(nullptr, nullptr, true);
    // The note keeps a pointer to the table's PIN row and asks it for the allowed lengths each
    // time the text is built.
    const ParamRow* pin = BlockForms::rk20().row(QStringLiteral("bt.pin"));
    l.notes =
        std::vector<Note>{
            {"bt.name", "lblBTNameLen", false, keyed(QStringLiteral("FormParaSet_RK20_lblBTNameLen"))},
            {"bt.pin", "lblBTPWDLen", false,
             [pin](const FormContext& c) {
                 const auto [min, max] = pin->pinLengths(c);
                 // Equal bounds fill "{0}", e.g. 4 and 4 give one number; otherwise "{1}" and
                 // "{2}" take the minimum and maximum, e.g. 4 and 6.
                 if (min == max) return c.textOf("Lang_All_00210063_12").replace("{0}", QString::number(min));
                 return c.textOf("Lang_All_00210063_53")
                     .replace("{1}", QString::number(min))
                     .replace("{2}", QString::number(max));
             }},
            {"bt.simple_pairing", "lblSimplePairingNote", false, pairingNote},
            {"print.label_pwm", "lblLabelPWMRange", false, fixed("(0-100)")}} +
        vnTimeNotes();
    return l;
}
} // namespace

const BlockFormLayout* blockFormLayout(const QString& formClass) {
    // Built once on the first call and kept until the program ends, so the returned pointers stay
    // valid.
    static const std::vector<BlockFormLayout> layouts{
        vn("T_frmParaSet_VN10"),       vn("T_frmParaSet_VN15"),       gb51(), gb52(), gb53(),
        gb54or55("T_frmParaSet_GB54"), gb54or55("T_frmParaSet_GB55"), gb56(), rk20(), px40()};
    // Linear search by exact class name; the first match wins.
    for (const BlockFormLayout& l : layouts)
        if (l.formClass == formClass) return &l;
    return nullptr;
}
