/*
 * Builds the layout of each key form class: which rows each page shows, the buttons and extras
 * each form turns on, and a note function that gives the text beside a row. The notes are
 * name-to-text tables wrapped by notes(). Each text is either fixed or looked up in the current
 * language through the form context. keyFormLayout() builds every layout once, on its first call,
 * and returns a pointer into that static list, so the pointer stays valid for the rest of the run.
 */
#include "params/ui/KeyFormLayouts.h"

#include "params/KeyFormTables.h"

namespace {
constexpr auto kCodepagePermission = "0142020002";

QString inParens(const QString& text) {
    return QStringLiteral("(") + text + QStringLiteral(")");
}
// "(" + the key's text with "{0}" = n + ")": the RK25 length notes.
QString lengthNote(const FormContext& ctx, const char* key, int n) {
    // Example: a text "max {0} chars" with n = 11 gives "(max 11 chars)"; every "{0}" in the text
    // is replaced.
    return inParens(ctx.textOf(QString::fromLatin1(key)).replace(QLatin1String("{0}"), QString::number(n)));
}
QString factoryNote(const FormContext& ctx) {
    // The key depends on the context's factory mode at the moment the note is built, and it is
    // looked up in the current language each time.
    return ctx.textOf(ctx.factoryMode() ? QStringLiteral("Lang_All_00010024_11")
                                        : QStringLiteral("Lang_All_00010026_32"));
}
// Whether the code page can be changed on this printer.
QString codepageNote(const FormContext& ctx) {
    // The code page counts as changeable only when permissionOf returns 1 for kCodepagePermission;
    // any other value gives the locked text.
    return ctx.textOf(ctx.permissionOf(kCodepagePermission) == 1
                          ? QStringLiteral("FormParaSet_CodepageChangeable")
                          : QStringLiteral("FormParaSet_CodepageLocked"));
}

using NoteFn = std::function<QString(const QString&, const FormContext&)>;
// A note table: NAME → the note's text.
NoteFn notes(std::vector<std::pair<QString, std::function<QString(const FormContext&)>>> table) {
    // The lambda holds its own copy of the table, so the returned function outlives the argument.
    // Names are matched in table order, and a name that is not listed gives an empty note.
    return [table](const QString& name, const FormContext& ctx) {
        for (const auto& [n, text] : table)
            if (n == name) return text(ctx);
        return QString();
    };
}
std::function<QString(const FormContext&)> fixed(const char* text) {
    // Only the char pointer is kept, not the text; every caller here passes a string literal,
    // which lasts for the whole program.
    return [text](const FormContext&) { return QString::fromUtf8(text); };
}
std::function<QString(const FormContext&)> keyed(const char* key) {
    return [key](const FormContext& ctx) { return ctx.textOf(QString::fromLatin1(key)); };
}

// kv selects between the two PX45 classes. The kv class gets the debug-mode read button, inert
// code-page buttons and a visible second page holding the code page. The other class keeps that
// page hidden and empty.
KeyFormLayout px45(bool kv) {
    KeyFormLayout l;
    l.formClass = (kv ? KeyForms::kvPx45() : KeyForms::px45()).formClass;
    l.statusBar = true;
    l.clampOnExit = true;
    l.debugReadButton = kv;
    l.codepage = kv ? KeyFormLayout::CodepageButtons::Inert : KeyFormLayout::CodepageButtons::None;
    l.pages = {{"tabsUserParaA",
                "_ParaSet",
                {},
                {"bt.pin", "bt.simple_pairing", "paper.type", "print.density", "power.sleep_s", "power.off_h",
                 "feed.after_positioning_mm", "feed.first_page_mm", "paper.sensor", "feed.after_cover"}},
               {"tabsUserParaB", "_ParaSet", {}, kv ? QStringList{"text.codepage"} : QStringList{}, !kv}};
    l.note = notes({{"bt.pin", keyed("FormParaSet_PX45_lblBTPWDLen")},
                    {"power.sleep_s", fixed("S")},
                    {"power.off_h", fixed("H")},
                    {"feed.after_positioning_mm", fixed("(0-10)mm")},
                    {"feed.first_page_mm", fixed("(0-10)mm")},
                    {"text.codepage", codepageNote}});
    return l;
}

KeyFormLayout lw70() {
    KeyFormLayout l;
    l.formClass = KeyForms::lw70().formClass;
    l.clampOnExit = true;
    l.okAsWarning = true;
    // The power-off edit shows 10 before any read. The dialog takes the shown state after setting
    // this text, so it is written only if the user changes it.
    l.initialTexts = {{"power.off_min", "10"}};
    // Empty page name: the rows sit on the dialog itself, with no tabs and no group box.
    l.pages = {{{}, {}, {}, {"bt.name", "bt.pin", "bt.pin_entry", "power.off_min", "print.density"}}};
    l.note = notes({{"bt.name", keyed("FormParaSet_LW70_lblBTNameLen")},
                    {"bt.pin", keyed("FormParaSet_GB56_lblBTPWDLen")},
                    {"power.off_min", keyed("FormParaSet_LW70_lblPowerDownInfo")}});
    return l;
}

KeyFormLayout rk25() {
    KeyFormLayout l;
    l.formClass = KeyForms::rk25().formClass;
    l.buttons = KeyFormLayout::Buttons::ReadWrite;
    l.bluetoothStates = true;
    l.restoreButton = true;
    l.codepage = KeyFormLayout::CodepageButtons::Active;
    l.pages = {{"tabsUserParaA",
                "_ParaSet",
                "Lang_All_00210091_12",
                {"paper.type", "paper.black_mark_position", "print.density", "feed.after_cover",
                 "feed.after_power_on", "feed.after_positioning_mm", "feed.first_page_mm", "print.speed",
                 "power.sleep_s", "power.off_min", "printer.command_set", "text.codepage"}},
               {"tabsUserParaBt",
                "Lang_All_00210129_51",
                "Lang_All_00210129_51",
                {"bt.state", "bt.name", "bt.simple_pairing", "bt.pin", "bt.multi_link", "bt.applet",
                 "bt.service_mask"}}};
    // Each length note fixes its own n: 11 for the name, and 4 for both the PIN and the service
    // mask. The mask's note also appends the factory note in parentheses after a space.
    l.note =
        notes({{"bt.name", [](const FormContext& c) { return lengthNote(c, "Lang_All_00210063_11", 11); }},
               {"bt.pin", [](const FormContext& c) { return lengthNote(c, "Lang_All_00210063_12", 4); }},
               {"bt.service_mask",
                [](const FormContext& c) {
                    return lengthNote(c, "Lang_All_00210063_13", 4) + QStringLiteral(" ") +
                           inParens(factoryNote(c));
                }},
               {"bt.multi_link", factoryNote},
               {"bt.applet", factoryNote},
               {"print.speed", fixed("ips")},
               {"power.sleep_s", keyed("Lang_Pos_00010006_11")},
               {"power.off_min", keyed("Lang_Pos_00010006_11")},
               {"feed.after_positioning_mm", fixed("(-5~10)mm")},
               {"feed.first_page_mm", fixed("(0~10)mm")},
               {"text.codepage", codepageNote}});
    return l;
}

KeyFormLayout px60() {
    KeyFormLayout l;
    l.formClass = KeyForms::px60().formClass;
    l.buttons = KeyFormLayout::Buttons::ReadWrite;
    l.pages = {{{},
                {},
                {},
                {"paper.type", "print.density", "feed.after_cover", "power.sleep_min", "power.off_min",
                 "feed.after_positioning_mm", "feed.first_page_mm", "printer.command_set"}}};
    l.note = notes({{"power.sleep_min", fixed("M")},
                    {"feed.after_positioning_mm", fixed("(0-5)mm")},
                    {"feed.first_page_mm", fixed("(0-5)mm")}});
    return l;
}
} // namespace

const KeyFormLayout* keyFormLayout(const QString& formClass) {
    static const std::vector<KeyFormLayout> layouts{px45(false), px45(true), lw70(), rk25(), px60()};
    // The first entry whose formClass matches is returned; a class with no entry gives nullptr.
    for (const KeyFormLayout& l : layouts)
        if (l.formClass == formClass) return &l;
    return nullptr;
}
