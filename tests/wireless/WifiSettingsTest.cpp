/*
 * Checks the pure translations behind the Wi-Fi settings dialog. These are mode to numeric code
 * and back, dotted address text to four bytes and back, and which dialog switches WifiSwitches::of
 * turns on for a dialog kind, model, capabilities and permission lookup.
 */
#include "wireless/WifiSettings.h"
#include "catalogue/FixedLists.h"

#include <gtest/gtest.h>

namespace {

TEST(WifiSettings, ModeCodesBothWays) {
    // The flag swaps the codes: Station is 1 and AccessPoint 2 without it, and the other way round
    // with it; modeOf undoes this and gives no value for codes outside 1 and 2.
    EXPECT_EQ(modeCode(WifiMode::Station, false), 1);
    EXPECT_EQ(modeCode(WifiMode::AccessPoint, false), 2);
    EXPECT_EQ(modeCode(WifiMode::Station, true), 2);
    EXPECT_EQ(modeCode(WifiMode::AccessPoint, true), 1);
    EXPECT_EQ(modeOf(2, true), WifiMode::Station);
    EXPECT_EQ(modeOf(2, false), WifiMode::AccessPoint);
    EXPECT_FALSE(modeOf(3, false).has_value());
    EXPECT_FALSE(modeOf(0, true).has_value());
}

TEST(WifiSettings, AddressesAreFourNumbersUpTo255) {
    // Surrounding blanks are accepted. With true the bytes follow the dotted order and with false
    // they come reversed, while any malformed, signed or over-255 part yields an empty array.
    EXPECT_EQ(addressBytes("192.168.1.10", true), QByteArray::fromHex("C0A8010A"));
    EXPECT_EQ(addressBytes(" 192.168.1.10 ", false), QByteArray::fromHex("0A01A8C0"));
    for (const char* bad :
         {"300.1.1.1", "10.0.0", "1.2.3.4.5", "1.2..4", "a.b.c.d", "1.2.3.-4", "1.2.3.+4"}) {
        SCOPED_TRACE(bad);
        EXPECT_TRUE(addressBytes(bad, true).isEmpty());
    }
    EXPECT_EQ(addressText(QByteArray::fromHex("0A01A8C0"), false), "192.168.1.10");
}

TEST(WifiSettings, SwitchesFollowModelAndPermissions) {
    ModelCapabilities rk25, px60;
    rk25.refresh("KV-RK25");
    px60.refresh("KV-PX60");
    const auto none = [](const QString&) { return 0; };
    const auto rk = WifiSwitches::of(WifiDialogKind::Standard, "KV-RK25", rk25, none, 1);
    EXPECT_EQ(rk.nameMax, 26);
    EXPECT_EQ(rk.passwordMin, 1);
    EXPECT_TRUE(rk.gateway);
    EXPECT_FALSE(rk.ack);
    const auto all = [](const QString& n) { return n == "0103130002" || n == "0103230002" ? 4 : 1; };
    const auto px = WifiSwitches::of(WifiDialogKind::Full, "KV-PX60", px60, all, 1);
    EXPECT_EQ(px.passwordMin, 8);
    EXPECT_TRUE(px.ack && px.save && px.staIpReadOnly && px.passwordNeededFixed && px.apAuth);
    EXPECT_TRUE(px.readStaAuth);
    EXPECT_FALSE(px.writeStaAuth); // the full dialog's write box starts unticked
    // Even with the same capabilities and permission lookup as px, the Basic kind turns every one
    // of these switches off.
    const auto basic = WifiSwitches::of(WifiDialogKind::Basic, "KV-RK10", px60, all, 0);
    EXPECT_FALSE(basic.swapModes || basic.dottedAddresses || basic.unlock || basic.apAuth);
}

} // namespace
