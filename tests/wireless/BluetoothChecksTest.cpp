/*
 * Checks that checkBtWrite names the control and message of the first Bluetooth value that fails,
 * or reports nothing when all pass. Each case starts from one valid set, changes one thing and
 * compares the failure's control exactly and its message by a fragment. The cases show that a
 * state of off skips every other check, and that the name is trimmed before its length is checked.
 * They also show that the pin must be four digits, and that the applet and multi-link values are
 * never checked.
 */
#include "support/TestApp.h"
#include "wireless/BluetoothSettings.h"

#include <gtest/gtest.h>

namespace {

// The checks in English, as the shipped language file words them.
struct ChecksApp : TestApp {
    // The message fragments in the table are matched against this file's wording, so the copy and
    // the language id must be set before any check runs.
    ChecksApp() {
        copyShipped("UtilityForMobileLanguage.ini");
        ctx.g.uiLanguageId = QStringLiteral("1033");
    }
};

// Passes every check, so each case's failure comes from its own change alone.
BtValues valid() {
    BtValues v;
    v.on = true;
    v.name = QStringLiteral("Till 3");
    v.pin = QStringLiteral("4321");
    v.simplePairing = false;
    return v;
}

TEST(BluetoothChecks, TheFirstFailureNamesItsControl) {
    ChecksApp env;
    // The message is a fragment the failure's text must contain, not the whole text, so small
    // wording changes in the language file do not break the table.
    const struct {
        const char* name;
        void (*change)(BtValues&);
        const char* control; // empty: passes
        const char* message;
    } cases[] = {
        {"valid", [](BtValues&) {}, "", ""},
        {"no state", [](BtValues& v) { v.on.reset(); }, "cmbBtState", "Bluetooth state"},
        {"off checks nothing else",
         [](BtValues& v) {
             // Default values leave the name, pin and pairing unset; passing anyway shows that off
             // stops the checks.
             v = BtValues();
             v.on = false;
         },
         "", ""},
        {"blank name", [](BtValues& v) { v.name = QStringLiteral("   "); }, "edtBtName", "Bluetooth name"},
        {"name of 31", [](BtValues& v) { v.name = QString(31, QLatin1Char('a')); }, "edtBtName", "too long"},
        {"name of 30 padded", [](BtValues& v) { v.name = QString(30, QLatin1Char('a')) + "  "; }, "", ""},
        {"pin of 3", [](BtValues& v) { v.pin = QStringLiteral("432"); }, "edtBtPwd", "must have 4 digits!"},
        {"pasted letters", [](BtValues& v) { v.pin = QStringLiteral("43a1"); }, "edtBtPwd", "4 digits"},
        {"no simple pairing", [](BtValues& v) { v.simplePairing.reset(); }, "cmbBtSimplePairing", "Simple"},
        {"applet and links not checked",
         [](BtValues& v) {
             // Clearing both still passes, so neither is part of the write check.
             v.applet.reset();
             v.multiLink.reset();
         },
         "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BtValues v = valid();
        c.change(v);
        const auto f = checkBtWrite(v);
        // An empty control string ends the case with the no-failure check; otherwise the failure
        // must exist before it is dereferenced.
        if (!*c.control) {
            EXPECT_FALSE(f.has_value());
            continue;
        }
        ASSERT_TRUE(f.has_value());
        EXPECT_EQ(f->control, c.control);
        // Prints the whole message on a mismatch, since only a fragment is compared.
        EXPECT_TRUE(f->message.contains(QLatin1String(c.message))) << f->message.toStdString();
    }
}

} // namespace
