/*
 * Runs WifiTextExchange's read, write, restore and port switch against the virtual printer of a
 * WifiTextRig, with the printer's answer to the confirmation request arranged beforehand by
 * answer. Results are checked in four ways: status keys, the setval, getval and do lists recorded
 * in the printer's key zone, the raw received bytes, and sleep time and pump counts of the virtual
 * clock. After each exchange the shared connection is expected to be released and the printer
 * disconnected.
 */
#include "wireless/WifiTextExchange.h"
#include "WifiTextSupport.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

namespace {
using WifiTextExchange::Confirmation;

// Builds one command exactly as sent: a fixed byte prefix, the command text and CR LF, for
// comparing with the printer's received bytes.
QByteArray line(const QByteArray& text) {
    return QByteArray::fromHex("1B1C2620563120") + text + "\r\n";
}

// How the printer answers "wifi_read_params" / "wifi_update_params".
enum class Answer { Ok, Ng, Silent, Late1500, Late2500 };
// Ok leaves the printer confirming normally. Ng and Silent set key-zone flags so it refuses or
// stays quiet, and the Late cases delay the reply by 1500 or 2500 ms, past one or two 1000 ms
// tries.
void answer(WifiTextRig& rig, Answer a) {
    switch (a) {
    case Answer::Ok:
        break;
    case Answer::Ng:
        rig.printer.update([](SimState& s) { s.keyZone.confirmNg = true; });
        break;
    case Answer::Silent:
        rig.printer.update([](SimState& s) { s.keyZone.confirmSilent = true; });
        break;
    case Answer::Late1500:
        rig.printer.addFault(VirtualPrinter::Fault::LateReply, 1500);
        break;
    case Answer::Late2500:
        rig.printer.addFault(VirtualPrinter::Fault::LateReply, 2500);
        break;
    }
}

// The station address is filled even with DHCP on, so the write cases can show it is left out
// then.
WifiTextValues station(bool dhcp) {
    WifiTextValues v;
    v.staName = QStringLiteral("MyNet");
    v.staPassword = QStringLiteral("PassWord1");
    v.dhcp = dhcp ? WifiTextItem::DhcpEnable : WifiTextItem::DhcpDisable;
    v.staIp = QStringLiteral("192.168.1.10");
    return v;
}
WifiTextValues accessPoint() {
    WifiTextValues v;
    v.apName = QStringLiteral("Shop_AP");
    v.apPassword = QStringLiteral("Secret#99");
    v.apIp = QStringLiteral("10.0.0.1");
    // Channel is a list item; the write sends it as 11, one more than the item.
    v.channel = 10;
    return v;
}
} // namespace

// The confirmation wait: each try is 1000 ms pumped in 100 ms steps and one read. The outcome of each
// dialog when the printer confirms, refuses, stays silent or answers late.
struct ConfirmCase {
    const char* name;
    WifiTextDialog dialog;
    Answer answer;
    bool write;      // else read
    const char* key; // failure key; "" success
    // Set when a read went on without a confirmation; among the cases only the silent Mobile read
    // sets it.
    bool unconfirmed;
    int waitedMs; // time spent in the confirmation wait
};
class WifiTextConfirmation : public ::testing::TestWithParam<ConfirmCase> {};

TEST_P(WifiTextConfirmation, OutcomeAndTimeSpent) {
    const ConfirmCase& c = GetParam();
    WifiTextRig rig;
    answer(rig, c.answer);
    rig.setValue("wifi_name", "Before");
    const std::uint64_t before = rig.clock.totalSlept();
    const int pumpsBefore = rig.clock.pumpCount();
    Status s;
    // Stays default-constructed for writes, so every write case expects unconfirmed to be false.
    WifiTextExchange::ReadOutcome r;
    if (c.write) {
        s = WifiTextExchange::write(c.dialog, station(true), WifiTextItem::Station);
    } else {
        r = WifiTextExchange::read(c.dialog);
        s = r.status;
    }
    // Success means exactly an empty failure key.
    EXPECT_EQ(s.ok, QByteArray(c.key).isEmpty());
    EXPECT_EQ(s.key, QString::fromLatin1(c.key));
    EXPECT_EQ(r.unconfirmed, c.unconfirmed);
    // setvals cost 80 ms each (30 + 50), getvals 50 ms: the rest is the confirmation.
    const int exchangeMs = c.write ? 4 * 80 : (s.ok ? 8 * 50 : 0);
    EXPECT_EQ(int(rig.clock.totalSlept() - before) - exchangeMs, c.waitedMs);
    // Each 100 ms step pumps once, so a 6000 ms wait means 60 pumps.
    EXPECT_EQ(rig.clock.pumpCount() - pumpsBefore, c.waitedMs / 100);
    // A refused read changes nothing; any other read shows the printer's values.
    if (!c.write) {
        EXPECT_EQ(r.values.staName, s.ok ? "Before" : "");
    }
    // Whatever the outcome, the exchange leaves no hold open and the printer disconnected.
    EXPECT_FALSE(rig.shared.HeldOpen);
    EXPECT_FALSE(rig.printer.connected());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, WifiTextConfirmation, ::testing::Values(
    ConfirmCase{"MobileWriteConfirmed",       WifiTextDialog::Mobile, Answer::Ok,       true,  "",              false, 1000},
    ConfirmCase{"MobileWriteRefused",         WifiTextDialog::Mobile, Answer::Ng,       true,  "FormWifiSetting_MsgRefused", false, 1000},
    ConfirmCase{"MobileWriteSilentSixTries",  WifiTextDialog::Mobile, Answer::Silent,   true,  "_Err_ReadData", false, 6000},
    ConfirmCase{"MobileWriteLateSecondTry",   WifiTextDialog::Mobile, Answer::Late1500, true,  "",              false, 2000},
    ConfirmCase{"Vn15WriteSilentTwoTriesOk",  WifiTextDialog::KvVn15, Answer::Silent,   true,  "",              false, 2000},
    ConfirmCase{"Vn15WriteTooLateStillOk",    WifiTextDialog::KvVn15, Answer::Late2500, true,  "",              false, 2000},
    ConfirmCase{"Vn15WriteRefused",           WifiTextDialog::KvVn15, Answer::Ng,       true,  "FormWifiSetting_MsgRefused", false, 1000},
    ConfirmCase{"MobileReadRefused",          WifiTextDialog::Mobile, Answer::Ng,       false, "_Err_ReadData", false, 1000},
    ConfirmCase{"MobileReadSilentWarnsReads", WifiTextDialog::Mobile, Answer::Silent,   false, "",              true,  6000},
    ConfirmCase{"Vn15ReadSilentReadsQuietly", WifiTextDialog::KvVn15, Answer::Silent,   false, "",              false, 2000},
    ConfirmCase{"Vn15ReadConfirmed",          WifiTextDialog::KvVn15, Answer::Ok,       false, "",              false, 1000}),
    [](const auto& info) { return CaseName(info.index, info.param.name); });
// clang-format on

TEST(WifiTextConfirmationReply, OnlyOkAndNgEndTheWait) {
    WifiTextRig rig;
    // waitConfirmation is called directly here, so the test opens the hold itself and ends it at
    // the close.
    ASSERT_TRUE(rig.shared.LibHoldOpen());
    // A reply that is neither OK nor NG does not end the wait, so the single try returns None.
    rig.printer.queueReply("??");
    EXPECT_EQ(WifiTextExchange::waitConfirmation(1), Confirmation::None);
    // NG followed by a NUL byte still counts as a refusal.
    rig.printer.queueReply(QByteArray("NG\0", 3));
    EXPECT_EQ(WifiTextExchange::waitConfirmation(3), Confirmation::Ng);
    // The NG reply was used up, so both tries now find nothing.
    EXPECT_EQ(WifiTextExchange::waitConfirmation(2), Confirmation::None);
    rig.shared.LibEndHold();
}

// Each write sends the selected mode's fields in the dialog's order: names and passwords as typed,
// the rest lower-cased; the station address only without DHCP.
struct WriteCase {
    const char* name;
    WifiTextValues values;
    int mode;
    // Expected name=value pairs in send order: mode, password, name, then DHCP and address for the
    // station, or channel and address for the access point.
    QStringList setVals;
};
class WifiTextWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(WifiTextWrite, SendsTheModesFieldsInOrder) {
    const WriteCase& c = GetParam();
    WifiTextRig rig;
    // The rig's printer confirms unless told otherwise, so the write succeeds and the recorded
    // lists are complete.
    ASSERT_TRUE(WifiTextExchange::write(WifiTextDialog::Mobile, c.values, c.mode));
    EXPECT_EQ(rig.zone().setVals, c.setVals);
    // A single update command follows all the setvals.
    EXPECT_EQ(rig.zone().doCommands, QStringList{"wifi_update_params"});
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, WifiTextWrite, ::testing::Values(
    WriteCase{"StationWithDhcp", station(true), WifiTextItem::Station,
              {"wifi_mode=1", "wifi_password=PassWord1", "wifi_name=MyNet", "wifi_dhcp=enable"}},
    WriteCase{"StationFixedAddress", station(false), WifiTextItem::Station,
              {"wifi_mode=1", "wifi_password=PassWord1", "wifi_name=MyNet", "wifi_dhcp=disable",
               "wifi_ip=192.168.1.10"}},
    WriteCase{"AccessPoint", accessPoint(), WifiTextItem::AccessPoint,
              {"wifi_mode=2", "wifi_password=Secret#99", "wifi_name=Shop_AP", "wifi_ap_channel=11",
               "wifi_ip=10.0.0.1"}},
    WriteCase{"NoModeSelectedIsTheAccessPoint", accessPoint(), -1,
              {"wifi_mode=2", "wifi_password=Secret#99", "wifi_name=Shop_AP", "wifi_ap_channel=11",
               "wifi_ip=10.0.0.1"}}),
    [](const auto& info) { return CaseName(info.index, info.param.name); });
// clang-format on

TEST(WifiTextWriteBytes, SetvalLinesAsThePrinterReadsThem) {
    WifiTextRig rig;
    ASSERT_TRUE(WifiTextExchange::write(WifiTextDialog::KvVn15, station(false), WifiTextItem::Station));
    // Each setval carries a quoted name and a quoted value inside the line framing, and the do
    // command comes last after the five setvals.
    EXPECT_EQ(rig.printer.received(),
              line("setval \"wifi_mode\" \"1\"") + line("setval \"wifi_password\" \"PassWord1\"") +
                  line("setval \"wifi_name\" \"MyNet\"") + line("setval \"wifi_dhcp\" \"disable\"") +
                  line("setval \"wifi_ip\" \"192.168.1.10\"") + line("do \"wifi_update_params\""));
}

// A read fills the station fields and copies them to the access point; list items come from numbers.
struct ReadCase {
    const char* name;
    QByteArray mode, dhcp, channel;
    // No value where the printer's word or empty reply matches no list number: station, on and an
    // empty mode leave the list unset.
    std::optional<int> modeItem, dhcpItem;
    // The channel number minus one; 12 has no item and gives 0.
    int channelItem;
};
class WifiTextRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(WifiTextRead, FillsTheDialogsValues) {
    const ReadCase& c = GetParam();
    WifiTextRig rig;
    rig.setValue("wifi_mode", c.mode);
    rig.setValue("wifi_dhcp", c.dhcp);
    rig.setValue("wifi_ap_channel", c.channel);
    const auto r = WifiTextExchange::read(WifiTextDialog::Mobile);
    ASSERT_TRUE(r.status);
    EXPECT_EQ(r.values.version, "1.0.3");
    EXPECT_EQ(r.values.mac, "00:11:22:33:44:66");
    EXPECT_EQ(r.values.mode, c.modeItem);
    EXPECT_EQ(r.values.dhcp, c.dhcpItem);
    EXPECT_EQ(r.values.channel, c.channelItem);
    EXPECT_EQ(r.values.staName, "Office");
    // The access point name and password mirror the station's as read.
    EXPECT_EQ(r.values.apName, "Office");
    EXPECT_EQ(r.values.apPassword, r.values.staPassword);
    EXPECT_EQ(r.values.apIp, "192.168.1.100");
    // Each of the eight values is requested once, in this order.
    EXPECT_EQ(rig.zone().getVals, QStringList({"wifi_version", "wifi_mac", "wifi_mode", "wifi_name",
                                               "wifi_password", "wifi_dhcp", "wifi_ip", "wifi_ap_channel"}));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, WifiTextRead, ::testing::Values(
    ReadCase{"StationWithDhcp", "1", "0", "6", 0, 0, 5},
    ReadCase{"AccessPointFixedAddress", "2", "1", "11", 1, 1, 10},
    ReadCase{"ChannelTwelveSelectsTheFirst", "2", "1", "12", 1, 1, 0},
    ReadCase{"WordsLeaveTheListsAlone", "station", "on", "6", std::nullopt, std::nullopt, 5},
    ReadCase{"EmptyModeLeavesTheList", "", "0", "6", std::nullopt, 0, 5}),
    [](const auto& info) { return CaseName(info.index, info.param.name); });
// clang-format on

TEST(WifiTextRestore, FactoryValuesComeBackAndFailuresAreNoSuccess) {
    WifiTextRig rig;
    // Writing first changes the name, so the restore below is seen to bring back the factory name
    // and station mode.
    ASSERT_TRUE(WifiTextExchange::write(WifiTextDialog::KvVn15, accessPoint(), WifiTextItem::AccessPoint));
    EXPECT_EQ(rig.value("wifi_name"), "Shop_AP");
    ASSERT_TRUE(WifiTextExchange::restore());
    EXPECT_EQ(rig.value("wifi_name"), "Office");
    EXPECT_EQ(rig.value("wifi_mode"), "1");
    EXPECT_FALSE(rig.printer.connected());

    // With the port busy, the restore cannot open it and reports _Err_OpenPort instead of success.
    rig.printer.addFault(VirtualPrinter::Fault::BusyPort);
    const Status s = WifiTextExchange::restore();
    EXPECT_FALSE(s.ok);
    EXPECT_EQ(s.key, "_Err_OpenPort");
}

TEST(WifiTextPort, SwitchesWithoutWaitingAndReportsAFailedOpen) {
    WifiTextRig rig;
    ASSERT_TRUE(WifiTextExchange::switchPort(false));
    ASSERT_TRUE(WifiTextExchange::switchPort(true));
    EXPECT_EQ(rig.zone().setVals, QStringList({"wifi_port=disable", "wifi_port=enable"}));
    EXPECT_EQ(rig.zone().doCommands, QStringList({"wifi_update_params", "wifi_update_params"}));
    // No pump at all: the port switch skips the confirmation wait.
    EXPECT_EQ(rig.clock.pumpCount(), 0);

    rig.printer.addFault(VirtualPrinter::Fault::BusyPort);
    const Status s = WifiTextExchange::switchPort(true);
    EXPECT_FALSE(s.ok);
    // A failed open must not report the success key _ParaSet_OK.
    EXPECT_NE(s.key, "_ParaSet_OK");
}
