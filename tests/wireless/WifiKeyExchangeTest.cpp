/*
 * Drives the Wi-Fi key exchange against an in-process virtual printer and checks the exact frames
 * it receives. WifiRig binds a CPCL driver link to a simulated printer of one model and builds
 * switches from a permission map. station supplies fixed station values. Write tests compare the
 * received setkey and do frames, their order, and the model-dependent mode codes and address byte
 * order. Read tests seed keys and check how they are decoded. Further tables cover recorded frames
 * and restore, and the file ends with hang-ups and the driver's own records.
 */
#include "wireless/WifiKeyExchange.h"
#include "catalogue/FixedLists.h"
#include "device/SdkLibrary.h"
#include "device/TDevNewPrt.h"
#include "support/KeyFrames.h"
#include "support/SimApp.h"

#include <gtest/gtest.h>

namespace {

// The printer link of a model bound to the in-process virtual printer of that model (CPCL driver).
struct WifiRig {
    // Order matters here. The driver must exist before the CPCL library creates the handle bound
    // to the simulated printer and the handle is set on it. The capabilities are refreshed for the
    // same model the switches are later built for.
    explicit WifiRig(const char* model) : env(model) {
        link.CreateDriver(3);
        cpcl.PrinterCreator(&handle, model);
        link.Driver->SetHandle(handle);
        link.Driver->ModelName = model;
        caps.refresh(model);
    }
    // The model name comes from the simulated printer's profile. Names missing from permissions
    // answer 0, and the area is 1, so unlock stays off.
    WifiSwitches switches(WifiDialogKind kind, std::map<QString, int> permissions = {}) const {
        return WifiSwitches::of(
            kind, env.printer.state().profile.name, caps,
            [permissions](const QString& n) { return permissions.count(n) ? permissions.at(n) : 0; }, 1);
    }
    // Returns the stored bytes of key k, or an empty array when the printer holds none, so a
    // missing key compares equal to an empty value.
    QByteArray key(int k) const {
        const auto keys = env.printer.state().keys;
        return keys.count(k) ? keys.at(k) : QByteArray();
    }
    SimApp env;
    SdkLibrary esc{PrinterSdk::Family::Esc}, tspl{PrinterSdk::Family::Tspl}, cpcl{PrinterSdk::Family::Cpcl};
    // The link is declared after the three libraries it points to, so they are constructed first;
    // members initialise in declaration order.
    TDevNewPrt link{SdkSet{&esc, &tspl, &cpcl}};
    SdkHandle handle = nullptr;
    ModelCapabilities caps;
};

// Gives station values with a fixed address. Access-point fields stay unset unless a test fills
// them.
WifiValues station(const char* ip = "192.168.1.10") {
    WifiValues v;
    v.on = true;
    v.mode = WifiMode::Station;
    v.staName = QStringLiteral("Office");
    v.dhcp = false;
    v.staIp = QString::fromLatin1(ip);
    v.staGateway = QStringLiteral("192.168.1.1");
    v.staPassword = QStringLiteral("secret12");
    return v;
}

TEST(WifiKeyWrite, StandardStationWithoutDhcpOnAnAcknowledgingSavingModel) {
    WifiRig rig("KV-PX60");
    const Status s = WifiKeyExchange::write(rig.link, 1, rig.switches(WifiDialogKind::Standard), station());
    EXPECT_TRUE(s.ok) << s.key.toStdString();
    EXPECT_EQ(rig.env.printer.received(), setkey("7800", hex("01")) + setkey("7C00", textField("Office")) +
                                              setkey("8200", hex("00")) + setkey("8100", hex("0A01A8C0")) +
                                              setkey("8500", hex("0101A8C0")) +
                                              setkey("7D00", textField("secret12")) +
                                              doLine("save_param_zone") + doLine("reset_printer"));
    // The write closes the link once it is done.
    EXPECT_FALSE(rig.link.IsOpen);
}

TEST(WifiKeyWrite, ModeCodesAndAddressOrderFollowTheModel) {
    const struct {
        const char* model;
        WifiMode mode;
        const char* stateByte;
        const char* address; // as stored for 192.168.1.10
    } cases[] = {
        {"KV-RK10", WifiMode::Station, "02", "C0A8010A"},
        {"KV-RK10", WifiMode::AccessPoint, "01", "C0A8010A"},
        {"KV-PX60", WifiMode::Station, "01", "0A01A8C0"},
        {"KV-PX60", WifiMode::AccessPoint, "02", "0A01A8C0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.model) + (c.mode == WifiMode::Station ? " station" : " access point"));
        WifiRig rig(c.model);
        WifiValues v = station();
        v.mode = c.mode;
        v.apName = QStringLiteral("Shop");
        v.apIp = QStringLiteral("192.168.1.10");
        v.passwordNeeded = true;
        v.apPassword = QStringLiteral("apsecret");
        // KV-RK10 is written through the full dialog, and KV-PX60 through the standard one.
        const auto kind = std::string(c.model) == "KV-RK10" ? WifiDialogKind::Full : WifiDialogKind::Standard;
        EXPECT_TRUE(WifiKeyExchange::write(rig.link, 1, rig.switches(kind), v).ok);
        // Key 120 carries the mode code, which the two models swap: a station is 02 on KV-RK10 but
        // 01 on KV-PX60.
        EXPECT_EQ(rig.key(120), hex(c.stateByte));
        // The station address goes to key 129 and the access-point address to key 128. KV-RK10
        // keeps the order C0A8010A, while KV-PX60 reverses it.
        EXPECT_EQ(rig.key(c.mode == WifiMode::Station ? 129 : 128), hex(c.address));
    }
}

TEST(WifiKeyWrite, AccessPointKeyOneTwentyOneIsWrittenTwiceWhenTheAuthenticationIsSwitchedOn) {
    WifiRig rig("KV-PX60");
    WifiValues v;
    v.on = true;
    v.mode = WifiMode::AccessPoint;
    v.apName = QStringLiteral("Shop");
    v.passwordNeeded = false;
    v.apIp = QStringLiteral("10.0.0.1");
    v.apAuth = 3;
    v.apPassword = QStringLiteral("apsecret");
    const auto s = rig.switches(WifiDialogKind::Standard, {{"0103250002", 1}});
    ASSERT_TRUE(WifiKeyExchange::write(rig.link, 1, s, v).ok);
    EXPECT_EQ(rig.env.printer.received(), setkey("7800", hex("02")) + setkey("7A00", textField("Shop")) +
                                              setkey("7900", hex("00")) + setkey("8000", hex("0100000A")) +
                                              setkey("7900", hex("03")) +
                                              setkey("7B00", textField("apsecret")) +
                                              doLine("save_param_zone") + doLine("reset_printer"));
}

TEST(WifiKeyWrite, WifiOffWritesTheStateOnlyThenSavesAndResets) {
    WifiRig rig("KV-PX60");
    WifiValues v = station();
    v.on = false;
    ASSERT_TRUE(WifiKeyExchange::write(rig.link, 1, rig.switches(WifiDialogKind::Standard), v).ok);
    // With Wi-Fi off, only the state 00 goes out before save and reset, and the station fields are
    // ignored.
    EXPECT_EQ(rig.env.printer.received(),
              setkey("7800", hex("00")) + doLine("save_param_zone") + doLine("reset_printer"));
}

TEST(WifiKeyWrite, UnlockOnlyInTheFactoryArea) {
    WifiRig rig("KV-PX60");
    // This uses area 0, against the rig's area 1. Only area 0 sets unlock, which adds unlock_para
    // in the frames table below.
    const auto factory = WifiSwitches::of(
        WifiDialogKind::Standard, "KV-PX60", rig.caps, [](const QString&) { return 0; }, 0);
    EXPECT_TRUE(factory.unlock);
    EXPECT_FALSE(rig.switches(WifiDialogKind::Standard).unlock);
}

TEST(WifiKeyWrite, ARefusedAcknowledgementFailsTheWriteButTheSequenceGoesOn) {
    WifiRig rig("KV-PX60");
    // With ackStatus 1 the printer refuses the setkey acknowledgements.
    rig.env.printer.update([](SimState& s) { s.keyZone.ackStatus = 1; });
    const Status s = WifiKeyExchange::write(rig.link, 1, rig.switches(WifiDialogKind::Standard), station());
    EXPECT_FALSE(s.ok);
    EXPECT_EQ(s.key, "_ParaSet_Fail");
    EXPECT_TRUE(rig.env.printer.received().endsWith(doLine("reset_printer")));
    // All six setkeys of the station write still went out and the reset followed. The standard
    // write remembers the refusal but does not stop.
    EXPECT_EQ(rig.env.printer.state().keyZone.writes.size(), 6u);
}

TEST(WifiKeyWrite, BasicDialogStopsAtTheFirstRefusalAndReportsTheOutcome) {
    WifiRig ok("KV-RK25");
    // writeBasic takes no switches and reports _ParaSet_OK when every step succeeds.
    const Status done = WifiKeyExchange::writeBasic(ok.link, 1, station());
    EXPECT_TRUE(done.ok);
    EXPECT_EQ(done.key, "_ParaSet_OK");
    EXPECT_EQ(ok.key(129), hex("0A01A8C0")); // always reversed
    EXPECT_TRUE(ok.env.printer.received().endsWith(doLine("save_param_zone") + doLine("reset_printer")));

    WifiRig refused("KV-RK25");
    // The same refusal the standard write rides over ends the basic write after its first setkey.
    refused.env.printer.update([](SimState& s) { s.keyZone.ackStatus = 1; });
    const Status fail = WifiKeyExchange::writeBasic(refused.link, 1, station());
    EXPECT_EQ(fail.key, "_ParaSet_Fail");
    EXPECT_EQ(refused.env.printer.received(), setkey("7800", hex("01"))); // nothing after the refusal
}

TEST(WifiKeyRead, AddressesModesAndOneByteKeysAreDecodedPerModel) {
    WifiRig rig("KV-PX60");
    // Keys are seeded as the model stores them: addresses byte-reversed, one-byte codes, and plain
    // texts.
    rig.env.printer.setKeys({{120, hex("01")},
                             {124, "Office"},
                             {130, hex("00")},
                             {129, hex("0A01A8C0")},
                             {133, hex("0101A8C0")},
                             {125, "secret12"},
                             {122, "Shop"},
                             {121, hex("04")},
                             {128, hex("0100000A")},
                             {123, "apsecret"}});
    WifiValues v;
    // Key 121, seeded as 04, is decoded twice below: once as passwordNeeded and once as apAuth.
    const auto s = rig.switches(WifiDialogKind::Standard, {{"0103250002", 1}});
    ASSERT_TRUE(WifiKeyExchange::read(rig.link, 1, s, &v).ok);
    EXPECT_EQ(v.mode, WifiMode::Station);
    EXPECT_EQ(v.on, true);
    EXPECT_EQ(v.staName, "Office");
    EXPECT_EQ(v.dhcp, false);
    EXPECT_EQ(v.staIp, "192.168.1.10");
    EXPECT_EQ(v.staGateway, "192.168.1.1");
    EXPECT_EQ(v.staPassword, "secret12");
    EXPECT_EQ(v.passwordNeeded, false); // 4 is not 1
    EXPECT_EQ(v.apAuth, 3);             // any code but 0 reads as 3
    EXPECT_EQ(v.apIp, "10.0.0.1");
    EXPECT_EQ(v.apPassword, "apsecret");
    EXPECT_FALSE(rig.link.IsOpen);
}

TEST(WifiKeyRead, FullDialogOnKvRk10ReadsMacVersionAndTheSwappedMode) {
    WifiRig rig("KV-RK10");
    // Key 113 holds eight bytes. The MAC shown uses the first six, joined with colons, and the two
    // trailing zero bytes are dropped.
    rig.env.printer.setKeys({{113, hex("A1B2C3D4E5F60000")},
                             {120, hex("02")},
                             {124, "Café"},
                             {130, hex("01")},
                             {129, hex("C0A8010A")},
                             {125, "secret12"},
                             {122, "Shop"},
                             {121, hex("01")},
                             {128, hex("0A000001")},
                             {123, "apsecret"}});
    WifiValues v;
    ASSERT_TRUE(WifiKeyExchange::read(rig.link, 1, rig.switches(WifiDialogKind::Full), &v).ok);
    EXPECT_EQ(v.mac, "A1:B2:C3:D4:E5:F6");
    // On KV-RK10 the value 02 in key 120 reads as Station, the reverse of KV-PX60.
    EXPECT_EQ(v.mode, WifiMode::Station);
    EXPECT_EQ(v.staName, QString::fromUtf8("Café"));
    EXPECT_EQ(v.staIp, "192.168.1.10");
    EXPECT_EQ(v.apIp, "10.0.0.1");
    // Key 121 = 01 reads as passwordNeeded true.
    EXPECT_EQ(v.passwordNeeded, true);
}

TEST(WifiKeyRead, AMissingTextKeyEndsTheReadWithTheReadError) {
    WifiRig rig("KV-PX60");
    rig.env.printer.setKeys({{120, hex("01")}, {124, "Office"}, {130, hex("01")}});
    // Erasing 125 from the defaults leaves the station password key with no value to answer.
    rig.env.printer.update([](SimState& s) { s.keyZone.defaults.erase(125); });
    WifiValues v;
    const Status s = WifiKeyExchange::read(rig.link, 1, rig.switches(WifiDialogKind::Standard), &v);
    // The read stops at that key with _Err_ReadData. It keeps the fields decoded so far and still
    // closes the link.
    EXPECT_EQ(s.key, "_Err_ReadData");
    EXPECT_EQ(v.staName, "Office"); // read so far
    EXPECT_FALSE(rig.link.IsOpen);
}

TEST(WifiKeyRead, AOneByteKeyWithoutReplyStaysUnknown) {
    WifiRig rig("KV-PX60");
    rig.env.printer.setKeys({{124, "Office"},
                             {130, hex("01")},
                             {129, hex("0A01A8C0")},
                             {133, hex("0101A8C0")},
                             {125, "secret12"},
                             {122, "Shop"},
                             {128, hex("0100000A")},
                             {123, "apsecret"}});
    // Keys 120 and 121 are neither seeded nor defaulted. The read still succeeds, but on, mode and
    // passwordNeeded stay empty instead of taking a guessed value.
    rig.env.printer.update([](SimState& s) {
        s.keyZone.defaults.erase(120);
        s.keyZone.defaults.erase(121);
    });
    WifiValues v;
    ASSERT_TRUE(WifiKeyExchange::read(rig.link, 1, rig.switches(WifiDialogKind::Standard), &v).ok);
    EXPECT_FALSE(v.on.has_value());
    EXPECT_FALSE(v.mode.has_value());
    EXPECT_FALSE(v.passwordNeeded.has_value());
}

} // namespace

namespace {
// The printer's record of a write as one line: each setkey "key=value" (texts without their zero
// padding, numbers and addresses in hex), then the do commands.
QString record(const VirtualPrinter& printer) {
    QStringList parts;
    const SimState s = printer.state();
    for (const auto& w : s.keyZone.writes) {
        // A 32-byte value is taken as a zero-padded text field, and any other length as raw bytes
        // shown in upper-case hex.
        const bool text = w.value.size() == 32;
        QByteArray v = w.value;
        // The text is cut at the first zero byte, or all 32 bytes are kept when there is none.
        if (text) v.truncate(v.indexOf('\0') < 0 ? v.size() : v.indexOf('\0'));
        // Keys print as decimal numbers, so setkey "7800" shows up here as 120=....
        parts << QStringLiteral("%1=%2").arg(w.key).arg(QString::fromLatin1(text ? v : v.toHex().toUpper()));
    }
    for (const QString& d : s.keyZone.doCommands)
        parts << d;
    return parts.join(' ');
}

// area is passed straight to WifiSwitches::of, and frames is the exact record line expected.
struct FramesCase {
    const char* name;
    const char* model;
    WifiDialogKind kind;
    bool on;
    WifiMode mode;
    bool dhcp;
    int area;
    const char* frames;
};

class WifiWriteFrames : public testing::TestWithParam<FramesCase> {};
} // namespace

// Each write's frames by model, state, mode and DHCP, as the virtual printer recorded them.
TEST_P(WifiWriteFrames, AsRecorded) {
    const FramesCase& c = GetParam();
    WifiRig rig(c.model);
    WifiValues v = station();
    v.on = c.on;
    v.mode = c.mode;
    v.dhcp = c.dhcp;
    v.apName = QStringLiteral("Shop");
    v.passwordNeeded = true;
    v.apIp = QStringLiteral("192.168.4.1");
    v.apPassword = QStringLiteral("apsecret");
    // The lookup answers 0 for every name, so the second key-121 write seen with permission 1
    // never appears.
    const auto s = WifiSwitches::of(
        c.kind, c.model, rig.caps, [](const QString&) { return 0; }, std::uint8_t(c.area));
    // The basic dialog ignores the switches and goes through writeBasic.
    const Status st = c.kind == WifiDialogKind::Basic ? WifiKeyExchange::writeBasic(rig.link, 1, v)
                                                      : WifiKeyExchange::write(rig.link, 1, s, v);
    EXPECT_TRUE(st.ok) << st.key.toStdString();
    // The rows show several model rules. KV-PX60 in area 0 adds unlock_para before the save. DHCP
    // drops keys 129 and 133. KV-RK26 sends no gateway and no save_param_zone.
    EXPECT_EQ(record(rig.env.printer), QString::fromLatin1(c.frames));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(WifiKeyWrite, WifiWriteFrames, testing::Values(
    FramesCase{"Px60StationFixedAddress", "KV-PX60", WifiDialogKind::Standard, true, WifiMode::Station, false, 1,
               "120=01 124=Office 130=00 129=0A01A8C0 133=0101A8C0 125=secret12 save_param_zone reset_printer"},
    FramesCase{"Px60StationDhcpFactoryArea", "KV-PX60", WifiDialogKind::Standard, true, WifiMode::Station, true, 0,
               "120=01 124=Office 130=01 125=secret12 unlock_para save_param_zone reset_printer"},
    FramesCase{"Px60AccessPoint", "KV-PX60", WifiDialogKind::Standard, true, WifiMode::AccessPoint, true, 1,
               "120=02 122=Shop 121=01 128=0104A8C0 123=apsecret save_param_zone reset_printer"},
    FramesCase{"Px60Off", "KV-PX60", WifiDialogKind::Standard, false, WifiMode::Station, true, 1,
               "120=00 save_param_zone reset_printer"},
    FramesCase{"Rk10StationFixedAddress", "KV-RK10", WifiDialogKind::Full, true, WifiMode::Station, false, 1,
               "120=02 124=Office 130=00 129=C0A8010A 125=secret12 save_param_zone reset_printer"},
    FramesCase{"Rk10AccessPoint", "KV-RK10", WifiDialogKind::Full, true, WifiMode::AccessPoint, true, 1,
               "120=01 122=Shop 121=01 128=C0A80401 123=apsecret save_param_zone reset_printer"},
    FramesCase{"Rk25BasicStationFixedAddress", "KV-RK25", WifiDialogKind::Basic, true, WifiMode::Station, false, 1,
               "120=01 124=Office 130=00 129=0A01A8C0 125=secret12 save_param_zone reset_printer"},
    FramesCase{"Rk25BasicStationDhcp", "KV-RK25", WifiDialogKind::Basic, true, WifiMode::Station, true, 0,
               "120=01 124=Office 130=01 125=secret12 save_param_zone reset_printer"},
    FramesCase{"Rk25BasicAccessPoint", "KV-RK25", WifiDialogKind::Basic, true, WifiMode::AccessPoint, true, 1,
               "120=02 122=Shop 121=01 128=0104A8C0 123=apsecret save_param_zone reset_printer"},
    FramesCase{"Rk25BasicOff", "KV-RK25", WifiDialogKind::Basic, false, WifiMode::Station, true, 1,
               "120=00 save_param_zone reset_printer"},
    FramesCase{"Rk26StandardStationNoGatewayNoSave", "KV-RK26", WifiDialogKind::Standard, true, WifiMode::Station,
               false, 0, "120=01 124=Office 130=00 129=0A01A8C0 125=secret12 reset_printer"}),
    [](const testing::TestParamInfo<FramesCase>& info) { return std::string(info.param.name); });
// clang-format on

// The restore goes the model's way (text command or CPCL utility block; always the command in the basic
// dialog), brings the module's factory values back, and is refused without a byte in the "do" style
// for the listed models.
TEST(WifiKeyRestore, ByModelAndStyle) {
    const struct {
        const char* name;
        const char* model;
        WifiDialogKind kind;
        int protocolType;
        bool escListed;
        const char* doCommands;
        const char* utility;
    } cases[] = {
        {"utility block", "KV-PX60", WifiDialogKind::Standard, 0, true, "reset_printer", "R-REST_WIFI"},
        {"do style", "KV-PX60", WifiDialogKind::Standard, 1, false, "reset_wifi reset_printer", ""},
        {"text-command model", "KV-RK25", WifiDialogKind::Standard, 0, false, "reset_wifi reset_printer", ""},
        {"basic dialog", "KV-RK25", WifiDialogKind::Basic, 1, true, "reset_wifi reset_printer", ""},
        {"refused", "KV-RK10", WifiDialogKind::Full, 1, true, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WifiRig rig(c.model);
        // ProtocolType 1 selects the "do" style. Together with escListed and the dialog kind, it
        // decides between the reset_wifi command, the R-REST_WIFI utility block, and refusal.
        rig.link.Driver->ProtocolType = c.protocolType;
        // Key 124 is changed and key 203 is set, so the test can see the restore reset one and
        // leave the other alone.
        rig.env.printer.setKeys({{124, "Changed"}, {203, "\x05"}});
        const Status s = WifiKeyExchange::restore(rig.link, c.kind, c.escListed);
        const SimState st = rig.env.printer.state();
        EXPECT_EQ(st.keyZone.doCommands.join(' '), c.doCommands);
        EXPECT_EQ(st.keyZone.utilities.join(' '), c.utility);
        if (std::string(c.name) == "refused") {
            // When the restore is refused, nothing reaches the printer, and the key returned names
            // the message to show instead.
            EXPECT_EQ(s.key, "_Msg_WifiRestoreByEsc");
            EXPECT_TRUE(rig.env.printer.received().isEmpty());
            EXPECT_EQ(rig.key(124), "Changed");
        } else {
            EXPECT_TRUE(s.ok);
            EXPECT_TRUE(rig.key(124).isEmpty()); // back to the factory value
            EXPECT_EQ(rig.key(203), "\x05");     // other keys keep theirs
        }
    }
}

// A printer that hangs up in the middle of a write: the write fails and says so.
TEST(WifiKeyWrite, APrinterThatHangsUpFailsTheWrite) {
    WifiRig standard("KV-PX60");
    // With hangUpAfterSetKeys 2, the printer drops the link after two setkeys.
    standard.env.printer.update([](SimState& s) { s.keyZone.hangUpAfterSetKeys = 2; });
    EXPECT_EQ(
        WifiKeyExchange::write(standard.link, 1, standard.switches(WifiDialogKind::Standard), station()).key,
        "_ParaSet_Fail");
    WifiRig basic("KV-RK25");
    basic.env.printer.update([](SimState& s) { s.keyZone.hangUpAfterSetKeys = 2; });
    EXPECT_EQ(WifiKeyExchange::writeBasic(basic.link, 1, station()).key, "_ParaSet_Fail");
    // The basic write stops at the hang-up, so exactly two setkeys are recorded.
    EXPECT_EQ(basic.env.printer.state().keyZone.writes.size(), 2u);
}

// The driver keeps what was read and what was collected for writing, addresses in the model's order.
TEST(WifiKeyRecords, ReadAndWriteRecordsOfTheDriver) {
    WifiRig rig("KV-PX60");
    ASSERT_TRUE(WifiKeyExchange::write(rig.link, 1, rig.switches(WifiDialogKind::Standard), station()).ok);
    // WifiWrite holds what the write collected: ModeCode 1 for a KV-PX60 station, with the address
    // already byte-reversed.
    const TDevData& w = rig.link.Driver->WifiWrite;
    EXPECT_EQ(w.ModeCode, 1);
    EXPECT_EQ(w.StaIp, hex("0A01A8C0"));
    EXPECT_EQ(w.StaPassword, "secret12");
    WifiValues v;
    ASSERT_TRUE(WifiKeyExchange::read(rig.link, 1, rig.switches(WifiDialogKind::Standard), &v).ok);
    // WifiRead keeps the values as read, with the gateway still in stored byte order and DHCP as
    // 0.
    const TDevData& r = rig.link.Driver->WifiRead;
    EXPECT_EQ(r.StaName, "Office");
    EXPECT_EQ(r.StaGateway, hex("0101A8C0"));
    EXPECT_EQ(r.StaDhcp, 0);
}
