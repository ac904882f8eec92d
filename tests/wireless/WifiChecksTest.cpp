/*
 * Tests the validation of Wi-Fi dialog values before a write. A table applies one change to a
 * valid value set and expects either acceptance or a failure that names one control and one
 * message. ChecksApp writes a language file so each message comes out as short, recognisable text.
 * switchesOf builds a model's switches with a fixed permission lookup, and valid supplies values
 * that pass for the given mode. Separate tests cover the authentication switches, the UTF-8 length
 * rule of the full dialog and the basic dialog's own checks.
 */
#include "wireless/WifiChecks.h"
#include "catalogue/FixedLists.h"
#include "support/TestApp.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// Texts that make each message recognisable.
struct ChecksApp : TestApp {
    // The file must exist before any check runs, because the expected messages below are built
    // from these texts. For example, "Password 8-20" comes from "{0} {1}-{2}" filled with
    // "Password", 8 and 20, and "Bad gateway!" joins "Bad {0}", "gateway" and an exclamation text.
    ChecksApp() {
        writeFile(ctx.g.languageFile,
                  "[1033]\nLang_PSelect=Select\nLang_PInput=Enter\nLang_Word_Space=1_1\n"
                  "Lang_WifiState=state\nLang_WifiMode=mode\nLang_WifiName=name\n"
                  "Lang_WifiDHCP=dhcp\nLang_Word_Pwd=password\nLang_WifiPwdNeededChoice=needed\n"
                  "Lang_Word_InvalidIP=bad ip\nLang_Word_Exclamation=!\n"
                  "Lang_All_00010014_11=Select {0}\nLang_All_00210187_11=auth\n"
                  "Lang_All_00010021_11={0} {1}-{2}\nLang_All_00010018_11=Password\n"
                  "Lang_All_00010001_11=Bad {0}\nLang_All_00010003_11=!\n"
                  "Lang_Pos_00010081_12=gateway\n_E_ITW=too long\n"
                  "FormWifiSetting_EdgeBlank=edge blank\nFormWifiSetting_KeyCharErr=cannot take {0}\n");
    }
};

// Refreshes the model's capabilities, then builds the switches. The permission lookup answers
// apAuth for "0103250002", passwordNeeded for "0103230002" and 0 for any other name. The last
// argument 1 is the area; the key-exchange tests show that area 0 turns on unlock.
WifiSwitches switchesOf(const char* model, WifiDialogKind kind, int apAuth = 0, int passwordNeeded = 0) {
    ModelCapabilities caps;
    caps.refresh(model);
    return WifiSwitches::of(
        kind, model, caps,
        [=](const QString& n) { return n == "0103250002"   ? apAuth
                                       : n == "0103230002" ? passwordNeeded
                                                           : 0; },
        1);
}

// Every field is filled, so the standard dialog on KV-PX60 accepts these values in either mode.
// Each table case then changes only what it tests, so any failure can be traced to that change.
WifiValues valid(WifiMode mode) {
    WifiValues v;
    v.on = true;
    v.mode = mode;
    v.staName = QStringLiteral("Office");
    v.dhcp = false;
    v.staIp = QStringLiteral("192.168.1.10");
    v.staGateway = QStringLiteral("192.168.1.1");
    v.staPassword = QStringLiteral("secret12");
    v.apName = QStringLiteral("Shop");
    v.passwordNeeded = true;
    v.apIp = QStringLiteral("192.168.4.1");
    v.apAuth = 3;
    v.apPassword = QStringLiteral("apsecret");
    return v;
}

TEST(WifiChecks, FirstFailureNamesItsControlAndMessage) {
    ChecksApp app;
    const struct {
        const char* name;
        const char* model;
        WifiMode mode;
        std::function<void(WifiValues&)> change;
        const char* control; // empty: accepted
        const char* message;
    } cases[] = {
        {"valid station", "KV-PX60", WifiMode::Station, [](WifiValues&) {}, "", ""},
        {"valid access point", "KV-PX60", WifiMode::AccessPoint, [](WifiValues&) {}, "", ""},
        {"no state", "KV-PX60", WifiMode::Station, [](WifiValues& v) { v.on.reset(); }, "cmbWifiState",
         "Select_state"},
        {"off skips the rest", "KV-PX60", WifiMode::Station,
         [](WifiValues& v) {
             // With the state off, the cleared station name must not fail, so nothing after the
             // state may be checked.
             v.on = false;
             v.staName.clear();
         },
         "", ""},
        {"no mode", "KV-PX60", WifiMode::Station, [](WifiValues& v) { v.mode.reset(); }, "cmbWifiMode",
         "Select_mode"},
        {"blank station name", "KV-PX60", WifiMode::Station, [](WifiValues& v) { v.staName = "  "; },
         "txtWifiSTA_WifiName", "Enter_name"},
        {"station name of 27 on KV-RK25", "KV-RK25", WifiMode::Station,
         [](WifiValues& v) { v.staName = QString(27, 'a'); }, "txtWifiSTA_WifiName", "too long"},
        {"comma in a name", "KV-PX60", WifiMode::AccessPoint, [](WifiValues& v) { v.apName = "a,b"; },
         "txtWifiAP_WifiName", "cannot take \",\" (U+002c)"},
        {"non-ASCII letter in a name", "KV-PX60", WifiMode::AccessPoint,
         [](WifiValues& v) { v.apName = QString::fromUtf8("caf\u00e9"); }, "txtWifiAP_WifiName",
         "cannot take \"\u00e9\" (U+00e9)"},
        {"blank inside a name", "KV-PX60", WifiMode::Station, [](WifiValues& v) { v.staName = "My Net"; }, "",
         ""},
        {"blank after a name", "KV-PX60", WifiMode::Station, [](WifiValues& v) { v.staName = "Office "; },
         "txtWifiSTA_WifiName", "edge blank"},
        {"blank after a password", "KV-PX60", WifiMode::Station,
         [](WifiValues& v) { v.staPassword = "abcdefgh "; }, "edtWifiSTA_Pwd", "edge blank"},
        {"control in a password", "KV-PX60", WifiMode::Station,
         [](WifiValues& v) {
             // The literal is split because a hex escape would otherwise swallow the hex letters
             // "e" and "f" that follow it. The expected message shows the control character
             // escaped, with its code point.
             v.staPassword = "abcd\x1b"
                             "efgh";
         },
         "edtWifiSTA_Pwd", "cannot take \"\\x1b\" (U+001b)"},
        {"station address 300.1.1.1", "KV-PX60", WifiMode::Station,
         [](WifiValues& v) { v.staIp = "300.1.1.1"; }, "edtWifiSTA_Ip", "bad ip!"},
        {"station address ignored with DHCP", "KV-PX60", WifiMode::Station,
         [](WifiValues& v) {
             // With DHCP on, the station address is not checked, so even "x" passes.
             v.dhcp = true;
             v.staIp = "x";
         },
         "", ""},
        {"gateway 10.0.0", "KV-PX60", WifiMode::Station, [](WifiValues& v) { v.staGateway = "10.0.0"; },
         "edtWifiSTA_DefGateway", "Bad gateway!"},
        {"access-point broadcast address", "KV-PX60", WifiMode::AccessPoint,
         [](WifiValues& v) { v.apIp = "255.255.255.255"; }, "edtWifiAP_Ip", "bad ip!"},
        {"password of 7 on KV-PX60", "KV-PX60", WifiMode::Station,
         [](WifiValues& v) { v.staPassword = "1234567"; }, "edtWifiSTA_Pwd", "Password 8-20"},
        {"password of 7 on KV-RK25", "KV-RK25", WifiMode::Station,
         [](WifiValues& v) { v.staPassword = "1234567"; }, "", ""},
        {"password of 21", "KV-RK25", WifiMode::Station,
         [](WifiValues& v) { v.staPassword = QString(21, 'p'); }, "edtWifiSTA_Pwd", "Password 1-20"},
        {"no password needed", "KV-PX60", WifiMode::AccessPoint,
         [](WifiValues& v) {
             // With passwordNeeded false, the access-point password may stay empty.
             v.passwordNeeded = false;
             v.apPassword.clear();
         },
         "", ""},
        {"needed password missing", "KV-PX60", WifiMode::AccessPoint,
         [](WifiValues& v) { v.apPassword = " "; }, "edtWifiAP_Pwd", "Enter_password"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WifiValues v = valid(c.mode);
        c.change(v);
        // Every case uses the standard dialog, and only the model varies. On KV-PX60 a 7-character
        // password fails with the 8-20 range. On KV-RK25 it passes, a 21-character password fails
        // with the 1-20 range, and a 27-character name is too long.
        const auto f = checkWifiWrite(v, switchesOf(c.model, WifiDialogKind::Standard));
        // An empty control string means no failure is expected. ASSERT ends the test at the first
        // mismatch, so f is never dereferenced when it is empty.
        ASSERT_EQ(f.has_value(), *c.control != 0);
        if (f) {
            EXPECT_EQ(f->control, c.control);
            EXPECT_EQ(f->message, QString::fromUtf8(c.message));
        }
    }
}

TEST(WifiChecks, AuthenticationSwitchesDecideThePasswordAndTheList) {
    ChecksApp app;
    WifiValues v = valid(WifiMode::AccessPoint);
    v.passwordNeeded = true;
    v.apPassword.clear();
    // Here apAuth 0 with an empty password passes even though passwordNeeded is still true, with
    // the lookup answering 1 and 4.
    v.apAuth = 0;
    // Password needed switched off (written as 0); the open authentication needs no password.
    EXPECT_FALSE(checkWifiWrite(v, switchesOf("KV-PX60", WifiDialogKind::Standard, 1, 4)));
    // On KV-RK10 the access-point list has codes 0 and 3 only.
    v.apAuth = 2;
    // These are the same values, except the full dialog on KV-RK10 is used and apAuth is 2, which
    // is outside that model's list. The failure points at the authentication combo, and "Select
    // auth" is built from "Select {0}" and "auth".
    const auto f = checkWifiWrite(v, switchesOf("KV-RK10", WifiDialogKind::Full, 1, 4));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->control, "cmbWifiApWifiAuth");
    EXPECT_EQ(f->message, "Select auth");
}

TEST(WifiChecks, FullDialogStationNameIsUtf8WithinTheField) {
    ChecksApp app;
    // The full dialog drops the standard dialog's character rules, so commas and non-ASCII letters
    // pass. Instead, it limits the name by its UTF-8 byte length.
    const auto full = switchesOf("KV-RK10", WifiDialogKind::Full);
    WifiValues v = valid(WifiMode::Station);
    v.staName = QString::fromUtf8("咖啡店,Café"); // any character passes
    EXPECT_FALSE(checkWifiWrite(v, full));
    v.staName = QString(11, QChar(0x5496)); // 33 bytes: would be cut inside a character
    const auto f = checkWifiWrite(v, full);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->message, "too long");
}

TEST(WifiChecks, BasicDialogChecksTheAddressWhateverDhcpAndSaysShortPasswordsItsOwnWay) {
    ChecksApp app;
    WifiValues v = valid(WifiMode::Station);
    v.dhcp = true;
    // DHCP is on, yet the basic dialog still rejects a three-part address, unlike the standard
    // dialog's DHCP case.
    v.staIp = "10.0.0";
    auto f = checkWifiBasicWrite(v);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->control, "edtWifiSTA_Ip");
    v.staIp = "10.0.0.1";
    v.staPassword = "1234567";
    f = checkWifiBasicWrite(v);
    ASSERT_TRUE(f);
    // A 7-character password gets a fixed text that is not among the language file's entries.
    EXPECT_EQ(f->message, QString::fromUtf8("密码需要大于等于8位"));
    // Eight characters is the shortest password accepted.
    v.staPassword = "12345678";
    EXPECT_FALSE(checkWifiBasicWrite(v));
}

} // namespace
