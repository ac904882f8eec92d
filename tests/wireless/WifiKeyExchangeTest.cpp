#include "wireless/WifiKeyExchange.h"
#include "catalogue/FixedLists.h"
#include "device/SdkLibrary.h"
#include "device/TDevNewPrt.h"
#include "support/SimApp.h"

#include <gtest/gtest.h>

namespace {
QByteArray hex(const char* text) {
    return QByteArray::fromHex(text);
}
// The binary setkey frame as the printer reads it: prefix, "setkey", CR LF, area 1, key (low, high),
// length, value.
QByteArray setkey(const char* keyLowHigh, const QByteArray& value) {
    return hex("1B1C2620563120 7365746B6579 0D0A 01") + hex(keyLowHigh) + char(value.size()) + value;
}
QByteArray textField(const char* text) {
    QByteArray field(text);
    return field + QByteArray(32 - field.size(), '\0');
}
QByteArray doLine(const char* name) {
    return hex("1B1C2620563120") + "do \"" + name + "\"\r\n";
}

// The printer link of a model bound to the in-process virtual printer of that model (CPCL driver).
struct WifiRig {
    explicit WifiRig(const char* model) : env(model) {
        link.CreateDriver(3);
        cpcl.PrinterCreator(&handle, model);
        link.Driver->SetHandle(handle);
        link.Driver->ModelName = model;
        caps.refresh(model);
    }
    WifiSwitches switches(WifiDialogKind kind, std::map<QString, int> permissions = {}) const {
        return WifiSwitches::of(
            kind, env.printer.state().profile.name, caps,
            [permissions](const QString& n) { return permissions.count(n) ? permissions.at(n) : 0; }, 1);
    }
    QByteArray key(int k) const {
        const auto keys = env.printer.state().keys;
        return keys.count(k) ? keys.at(k) : QByteArray();
    }
    SimApp env;
    SdkLibrary esc{PrinterSdk::Family::Esc}, tspl{PrinterSdk::Family::Tspl}, cpcl{PrinterSdk::Family::Cpcl};
    TDevNewPrt link{SdkSet{&esc, &tspl, &cpcl}};
    SdkHandle handle = nullptr;
    ModelCapabilities caps;
};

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
        const auto kind = std::string(c.model) == "KV-RK10" ? WifiDialogKind::Full : WifiDialogKind::Standard;
        EXPECT_TRUE(WifiKeyExchange::write(rig.link, 1, rig.switches(kind), v).ok);
        EXPECT_EQ(rig.key(120), hex(c.stateByte));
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
    EXPECT_EQ(rig.env.printer.received(),
              setkey("7800", hex("00")) + doLine("save_param_zone") + doLine("reset_printer"));
}

TEST(WifiKeyWrite, UnlockOnlyInTheFactoryArea) {
    WifiRig rig("KV-PX60");
    const auto factory = WifiSwitches::of(
        WifiDialogKind::Standard, "KV-PX60", rig.caps, [](const QString&) { return 0; }, 0);
    EXPECT_TRUE(factory.unlock);
    EXPECT_FALSE(rig.switches(WifiDialogKind::Standard).unlock);
}

TEST(WifiKeyWrite, ARefusedAcknowledgementFailsTheWriteButTheSequenceGoesOn) {
    WifiRig rig("KV-PX60");
    rig.env.printer.update([](SimState& s) { s.keyZone.ackStatus = 1; });
    const Status s = WifiKeyExchange::write(rig.link, 1, rig.switches(WifiDialogKind::Standard), station());
    EXPECT_FALSE(s.ok);
    EXPECT_EQ(s.key, "_ParaSet_Fail");
    EXPECT_TRUE(rig.env.printer.received().endsWith(doLine("reset_printer")));
    EXPECT_EQ(rig.env.printer.state().keyZone.writes.size(), 6u);
}

TEST(WifiKeyWrite, BasicDialogStopsAtTheFirstRefusalAndReportsTheOutcome) {
    WifiRig ok("KV-RK25");
    ok.env.printer.update([](SimState& s) { s.keyZone.ackSetKey = true; });
    const Status done = WifiKeyExchange::writeBasic(ok.link, 1, station());
    EXPECT_TRUE(done.ok);
    EXPECT_EQ(done.key, "_ParaSet_OK");
    EXPECT_EQ(ok.key(129), hex("0A01A8C0")); // always reversed
    EXPECT_TRUE(ok.env.printer.received().endsWith(doLine("save_param_zone") + doLine("reset_printer")));

    WifiRig refused("KV-RK25");
    refused.env.printer.update([](SimState& s) {
        s.keyZone.ackSetKey = true;
        s.keyZone.ackStatus = 1;
    });
    const Status fail = WifiKeyExchange::writeBasic(refused.link, 1, station());
    EXPECT_EQ(fail.key, "_ParaSet_Fail");
    EXPECT_EQ(refused.env.printer.received(), setkey("7800", hex("01"))); // nothing after the refusal
}

TEST(WifiKeyRead, AddressesModesAndOneByteKeysAreDecodedPerModel) {
    WifiRig rig("KV-PX60");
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
    EXPECT_EQ(v.mode, WifiMode::Station);
    EXPECT_EQ(v.staName, QString::fromUtf8("Café"));
    EXPECT_EQ(v.staIp, "192.168.1.10");
    EXPECT_EQ(v.apIp, "10.0.0.1");
    EXPECT_EQ(v.passwordNeeded, true);
}

TEST(WifiKeyRead, AMissingTextKeyEndsTheReadWithTheReadError) {
    WifiRig rig("KV-PX60");
    rig.env.printer.setKeys({{120, hex("01")}, {124, "Office"}, {130, hex("01")}});
    rig.env.printer.update([](SimState& s) { s.keyZone.defaults.erase(125); });
    WifiValues v;
    const Status s = WifiKeyExchange::read(rig.link, 1, rig.switches(WifiDialogKind::Standard), &v);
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
