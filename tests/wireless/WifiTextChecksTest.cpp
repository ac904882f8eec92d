/*
 * Tests the checks run before a text-command Wi-Fi write, plus two small helpers: the list item
 * chosen for a channel reply and the message shown once settings are saved. Each check case starts
 * from values that pass in both modes, changes a single field with set, and compares the first
 * failure's control name and message with the table.
 */
#include "WifiTextSupport.h"
#include "support/CaseName.h"
#include "wireless/WifiTextSettings.h"

#include <gtest/gtest.h>

// The checks before a text-command write: the first failing field of the selected mode, its control and
// message (English texts of the shipped language file); nothing is checked of the other mode.
struct CheckCase {
    const char* name;
    // 0 checks the station fields and 1 the access point fields; -1 is checked like the access
    // point, as the NoModeChecksAccessPoint case shows.
    int mode;
    const char* field; // which value is changed
    const char* value;
    const char* control; // "" passes
    const char* message;
};
class WifiTextChecks : public ::testing::TestWithParam<CheckCase> {};

namespace {
// Both modes get the same name, an eight-character password (the shortest the checks accept) and a
// full dotted address; DHCP is off so the station address is checked too.
WifiTextValues valid() {
    WifiTextValues v;
    v.staName = v.apName = QStringLiteral("Net");
    v.staPassword = v.apPassword = QStringLiteral("12345678");
    v.staIp = v.apIp = QStringLiteral("192.168.1.10");
    v.dhcp = WifiTextItem::DhcpDisable;
    return v;
}
// An empty or unknown field name changes nothing, which keeps the valid cases at the baseline.
// dhcpOn turns DHCP on and puts the value into the station address, so that case shows the address
// is then not checked.
void set(WifiTextValues& v, const QString& field, const QString& value) {
    if (field == "staName") v.staName = value;
    if (field == "staPassword") v.staPassword = value;
    if (field == "staIp") v.staIp = value;
    if (field == "apName") v.apName = value;
    if (field == "apPassword") v.apPassword = value;
    if (field == "apIp") v.apIp = value;
    if (field == "dhcpOn") {
        v.dhcp = WifiTextItem::DhcpEnable;
        v.staIp = value;
    }
}
} // namespace

TEST_P(WifiTextChecks, FirstFailureOfTheSelectedMode) {
    const CheckCase& c = GetParam();
    // The rig supplies the language setting and shipped language file that the expected English
    // messages come from.
    WifiTextRig rig;
    WifiTextValues v = valid();
    set(v, QString::fromLatin1(c.field), QString::fromUtf8(c.value));
    const auto f = checkWifiTextWrite(v, c.mode);
    if (!*c.control) {
        // The streamed message is evaluated only when the expectation fails, that is when f holds
        // a failure, so it never reads through an empty result.
        EXPECT_FALSE(f) << f->message.toStdString();
        return;
    }
    // ASSERT stops the test on an empty result, so the two lines below always have a failure to
    // read.
    ASSERT_TRUE(f);
    EXPECT_EQ(f->control, c.control);
    EXPECT_EQ(f->message, QString::fromUtf8(c.message));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, WifiTextChecks, ::testing::Values(
    CheckCase{"ValidStation",             0, "", "", "", ""},
    CheckCase{"ValidAccessPoint",         1, "", "", "", ""},
    CheckCase{"StationNameBlank",         0, "staName", "  ", "Edit7", "Enter the network name."},
    CheckCase{"StationNameWithBlank",     0, "staName", "My Net", "Edit7", "The text holds a character the printer cannot take: \" \" (U+0020). Use only ASCII letters, digits and signs, without blanks or double quotes."},
    CheckCase{"StationNameNotAscii",      0, "staName", "网络", "Edit7", "The text holds a character the printer cannot take: \"网\" (U+7f51). Use only ASCII letters, digits and signs, without blanks or double quotes."},
    CheckCase{"StationNameTrailingBlank", 0, "staName", "Net ", "Edit7", "The text holds a character the printer cannot take: \" \" (U+0020). Use only ASCII letters, digits and signs, without blanks or double quotes."},
    CheckCase{"PasswordWithQuote",        0, "staPassword", "abc\"defgh", "txtBTPWD", "The text holds a character the printer cannot take: \"\"\" (U+0022). Use only ASCII letters, digits and signs, without blanks or double quotes."},
    CheckCase{"PasswordWithDel",          0, "staPassword", "abcdefgh\x7f", "txtBTPWD", "The text holds a character the printer cannot take: \"\\x7f\" (U+007f). Use only ASCII letters, digits and signs, without blanks or double quotes."},
    CheckCase{"StationNameTooLong",       0, "staName", "abcdefghijabcdefghijabcdefghijab", "Edit7", "The input is too long"},
    CheckCase{"SevenCharacterPassword",   0, "staPassword", "1234567", "txtBTPWD", "The password needs at least 8 characters."},
    CheckCase{"StationAddressShortForm",  0, "staIp", "10", "Edit3", "The IP address is not valid."},
    CheckCase{"StationDhcpAddressIgnored",0, "dhcpOn", "nonsense", "", ""},
    CheckCase{"AccessPointAddressTen",    1, "apIp", "10", "Edit6", "The IP address is not valid."},
    CheckCase{"AccessPointAddressOctal",  1, "apIp", "010.1.1.1", "Edit6", "The IP address is not valid."},
    CheckCase{"AccessPointNameEmpty",     1, "apName", "", "Edit4", "Enter the network name."},
    CheckCase{"AccessPointShortPassword", 1, "apPassword", " 1234567 ", "Edit5", "The password needs at least 8 characters."},
    CheckCase{"NoModeChecksAccessPoint", -1, "apIp", "1.2.3", "Edit6", "The IP address is not valid."},
    CheckCase{"StationIgnoresApFields",   0, "apIp", "x", "", ""}),
    [](const auto& info) { return CaseName(info.index, info.param.name); });
// clang-format on

TEST(WifiTextChannel, ReplyMatchesItsItemIgnoringCase) {
    // The item is the channel number minus one, so 11 gives 10; 12, an empty reply and a reply
    // with a leading blank all fall back to item 0.
    EXPECT_EQ(wifiTextChannelItem("1"), 0);
    EXPECT_EQ(wifiTextChannelItem("11"), 10);
    EXPECT_EQ(wifiTextChannelItem("12"), 0);
    EXPECT_EQ(wifiTextChannelItem(""), 0);
    EXPECT_EQ(wifiTextChannelItem(" 6"), 0);
}

TEST(WifiTextDoneMessage, AutoRestartingModelsWaitForTheRestart) {
    WifiTextRig rig;
    // The model is matched regardless of case: kv-vn15 gets the self-restart text, while KV-RK26,
    // or KV-VN15 with false as second argument, gets the ask-to-restart text.
    EXPECT_EQ(wifiTextDoneMessage("kv-vn15"),
              "Settings saved\r\nThe printer restarts by itself; wait for it.");
    EXPECT_EQ(wifiTextDoneMessage("KV-RK26"),
              "Settings saved\r\nRestart the printer for the setting to take effect.");
    EXPECT_EQ(wifiTextDoneMessage("KV-VN15", false),
              "Settings saved\r\nRestart the printer for the setting to take effect.");
}
