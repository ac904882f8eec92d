/*
 * Drives BluetoothExchange write, read and restore over a TDevNewPrt link bound to one model's
 * in-process virtual printer. Each test checks the bytes the printer received, the keys it holds
 * afterwards and the Status returned. BtRig builds the link and derives BtSwitches from the
 * printer's profile name, the model capabilities and an area. The write tests cover frames per
 * model and state, unlock only in area 0, and failures that still let the save and reset go out.
 * The read tests cover which missing answers fail. The restore tests show that the protocol type
 * or the permission chooses between a text command and a utility block.
 */
#include "wireless/BluetoothExchange.h"
#include "catalogue/FixedLists.h"
#include "device/SdkLibrary.h"
#include "device/TDevNewPrt.h"
#include "support/CaseName.h"
#include "support/KeyFrames.h"
#include "support/SimApp.h"

#include <gtest/gtest.h>

namespace {
// The expected utility block is a header line, the command name and PRINT, each ending in CRLF. It
// is the restore frame when neither the protocol type nor the permission selects the text command.
QByteArray utility(const char* name) {
    return QByteArray("! UTILITIES\r\n") + name + "\r\nPRINT\r\n";
}

// The printer link of a model bound to the in-process virtual printer of that model (CPCL driver).
struct BtRig {
    // The driver must exist before the handle is bound to it. The capabilities are refreshed for
    // the same model so that switches() reflects it.
    explicit BtRig(const char* model) : env(model) {
        link.CreateDriver(3);
        cpcl.PrinterCreator(&handle, model);
        link.Driver->SetHandle(handle);
        link.Driver->ModelName = model;
        caps.refresh(model);
    }
    // Area 1 is the default; the unlock test shows that area 0 sets unlock on KV-PX60 where area 1
    // does not.
    BtSwitches switches(std::uint8_t area = 1) const {
        return BtSwitches::of(env.printer.state().profile.name, caps, area);
    }
    // Gives an empty array when the printer holds no value for the key, so a cleared name and a
    // missing name both read as empty.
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

// The name carries blanks on both sides, and the expected frames hold textField("Till 3"), so the
// write trims it.
BtValues enabled(bool simplePairing) {
    BtValues v;
    v.on = true;
    v.name = QStringLiteral(" Till 3 ");
    v.pin = QStringLiteral("4321");
    v.simplePairing = simplePairing;
    v.applet = true;
    v.multiLink = false;
    return v;
}

// On KV-RK10 on is 1 and off is 0; on every other model the codes are reversed. Each row is
// checked in both directions.
TEST(BluetoothSimplePairing, CodesFollowTheModelBothWays) {
    const struct {
        bool rk10;
        bool on;
        std::uint8_t code;
    } cases[] = {{true, true, 1}, {true, false, 0}, {false, true, 0}, {false, false, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.rk10 ? "KV-RK10 " : "other ") + (c.on ? "on" : "off"));
        EXPECT_EQ(simplePairingCode(c.on, c.rk10), c.code);
        EXPECT_EQ(simplePairingOn(c.code, c.rk10), c.on);
    }
    // Only the model's "on" code reads as on.
    EXPECT_FALSE(simplePairingOn(5, true));
    EXPECT_FALSE(simplePairingOn(5, false));
}

struct WriteCase {
    const char* name;
    const char* model;
    bool on;
    QByteArray frames; // what the printer receives, acknowledgements aside
};

// Parameterised over WriteCase; the instantiation's lambda turns each case's name into the test
// name.
class BluetoothWrite : public testing::TestWithParam<WriteCase> {};

TEST_P(BluetoothWrite, SendsTheFramesOfTheModelAndState) {
    const WriteCase& c = GetParam();
    BtRig rig(c.model);
    // Starts from the fully enabled set and only flips the state, so an off write shows that every
    // key but the state is left out.
    BtValues v = enabled(true);
    v.on = c.on;
    const Status s = BluetoothExchange::write(rig.link, 1, rig.switches(), v);
    EXPECT_TRUE(s.ok) << s.key.toStdString();
    // Compared as hex strings so that a mismatch prints readable bytes.
    EXPECT_EQ(rig.env.printer.received().toHex().toStdString(), c.frames.toHex().toStdString());
    // The write closes the link before it returns, on success as well.
    EXPECT_FALSE(rig.link.IsOpen);
}

// Six keys in a fixed order, with only the simple-pairing byte varying: KV-RK10 gets 01 because
// its code for on is 1, the others get 00.
QByteArray onFrames(const char* simplePairing) {
    return setkey("8A00", hex("01")) + setkey("7400", textField("Till 3")) + setkey("6900", "4321") +
           setkey("6A00", hex(simplePairing)) + setkey("7300", hex("01")) + setkey("7600", hex("00"));
}
// Every write ends with this pair, whether it is off, on or failed.
const QByteArray kSaveReset = doLine("save_param_zone") + doLine("reset_printer");

INSTANTIATE_TEST_SUITE_P(
    ModelsAndStates, BluetoothWrite,
    testing::Values(WriteCase{"PX60_on", "KV-PX60", true, onFrames("00") + kSaveReset},
                    WriteCase{"RK10_on", "KV-RK10", true, onFrames("01") + kSaveReset},
                    WriteCase{"PX60_off", "KV-PX60", false, setkey("8A00", hex("00")) + kSaveReset},
                    WriteCase{"RK10_off", "KV-RK10", false, setkey("8A00", hex("00")) + kSaveReset},
                    // A model that neither acknowledges nor answers the save still gets the save.
                    WriteCase{"PX40_on", "KV-PX40", true, onFrames("00") + kSaveReset}),
    [](const testing::TestParamInfo<WriteCase>& i) { return std::string(i.param.name); });

// Reads the keys back rather than the bytes: the trimmed name, the pin and the KV-RK10 code 01 for
// simple pairing, then the save and reset as commands in that order.
TEST(BluetoothWriteOutcome, TheValuesLandInThePrinter) {
    BtRig rig("KV-RK10");
    ASSERT_TRUE(BluetoothExchange::write(rig.link, 1, rig.switches(), enabled(true)).ok);
    EXPECT_EQ(rig.key(116), textField("Till 3"));
    EXPECT_EQ(rig.key(105), QByteArray("4321"));
    EXPECT_EQ(rig.key(106), hex("01"));
    const KeyZone zone = rig.env.printer.state().keyZone;
    EXPECT_EQ(zone.doCommands, QStringList({"save_param_zone", "reset_printer"}));
}

// Unlock is given only for area 0, and its line is the very first thing the printer receives.
TEST(BluetoothWriteOutcome, UnlockOnlyInTheFactoryAreaOfAListedModel) {
    BtRig rig("KV-PX60");
    EXPECT_FALSE(rig.switches(1).unlock);
    const BtSwitches factory = rig.switches(0);
    ASSERT_TRUE(factory.unlock);
    ASSERT_TRUE(BluetoothExchange::write(rig.link, 0, factory, enabled(false)).ok);
    EXPECT_TRUE(rig.env.printer.received().startsWith(doLine("unlock_para")));
}

// Failures on the way never stop the sequence: the save and the reset still go out, the outcome says so.
TEST(BluetoothWriteOutcome, RefusalsAndDropsFailTheWriteButTheSequenceRunsOut) {
    // failed tells whether the Status must fail. A refused acknowledgement or a wrong echo fails
    // with _ParaSet_Fail, while a missing save status does not.
    const struct {
        const char* name;
        void (*fault)(KeyZone&);
        bool failed;
    } cases[] = {
        {"refused acknowledgement", [](KeyZone& z) { z.ackStatus = 1; }, true},
        {"wrong echo", [](KeyZone& z) { z.echoOffset = 1; }, true},
        {"no save status", [](KeyZone& z) { z.saveStatus = false; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BtRig rig("KV-PX60");
        rig.env.printer.update([&](SimState& s) { c.fault(s.keyZone); });
        const Status s = BluetoothExchange::write(rig.link, 1, rig.switches(), enabled(true));
        EXPECT_EQ(s.ok, !c.failed);
        EXPECT_EQ(s.key, c.failed ? "_ParaSet_Fail" : "");
        EXPECT_TRUE(rig.env.printer.received().endsWith(kSaveReset));
        // Six writes means every key of the write went out, none skipped after the first failure.
        EXPECT_EQ(rig.env.printer.state().keyZone.writes.size(), 6u);
    }
}

TEST(BluetoothWriteOutcome, ADropMidWriteIsReportedNotSilent) {
    BtRig rig("KV-PX60");
    // The printer drops the link after two setkeys; the write must report _ParaSet_Fail rather
    // than return quietly.
    rig.env.printer.update([](SimState& s) { s.keyZone.hangUpAfterSetKeys = 2; });
    const Status s = BluetoothExchange::write(rig.link, 1, rig.switches(), enabled(true));
    EXPECT_EQ(s.key, "_ParaSet_Fail");
    EXPECT_FALSE(rig.link.IsOpen);
}

struct ReadCase {
    const char* name;
    void (*fault)(KeyZone&);
    bool ok;
};

class BluetoothReadFailure : public testing::TestWithParam<ReadCase> {};

// Only a silent state byte still reads as success. A silent simple-pairing, applet, multi-link or
// name key, or an empty pin, fails with _Err_ReadData. The link is closed on either outcome.
TEST_P(BluetoothReadFailure, FollowsTheReadRules) {
    const ReadCase& c = GetParam();
    BtRig rig("KV-PX60");
    rig.env.printer.update([&](SimState& s) { c.fault(s.keyZone); });
    BtValues v;
    const Status s = BluetoothExchange::read(rig.link, 1, rig.switches(), &v);
    EXPECT_EQ(s.ok, c.ok);
    EXPECT_EQ(s.key, c.ok ? "" : "_Err_ReadData");
    EXPECT_FALSE(rig.link.IsOpen);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BluetoothReadFailure,
    testing::Values(ReadCase{"NoStateByteIsNoFailure", [](KeyZone& z) { z.silentKeys.insert(138); }, true},
                    ReadCase{"NoSimplePairingByte", [](KeyZone& z) { z.silentKeys.insert(106); }, false},
                    ReadCase{"NoAppletByte", [](KeyZone& z) { z.silentKeys.insert(115); }, false},
                    ReadCase{"NoMultiLinkByte", [](KeyZone& z) { z.silentKeys.insert(118); }, false},
                    ReadCase{"NoName", [](KeyZone& z) { z.silentKeys.insert(116); }, false},
                    ReadCase{"EmptyPin", [](KeyZone& z) { z.defaults[105] = QByteArray(); }, false}),
    [](const testing::TestParamInfo<ReadCase>& i) { return std::string(i.param.name); });

// KV-RK10 decodes 01 as simple pairing on, and multi-link 05 as true; KV-PX60 then decodes 00 as
// on. The same v is reused, so only simplePairing is checked after the second read.
TEST(BluetoothRead, DecodesTheModelsCodes) {
    BtRig rig("KV-RK10");
    rig.env.printer.setKeys({{138, hex("01")},
                             {116, "Till 3"},
                             {105, "4321"},
                             {106, hex("01")},
                             {115, hex("07")},
                             {118, hex("05")}});
    BtValues v;
    ASSERT_TRUE(BluetoothExchange::read(rig.link, 1, rig.switches(), &v).ok);
    EXPECT_EQ(v.on, true);
    EXPECT_EQ(v.name, "Till 3");
    EXPECT_EQ(v.pin, "4321");
    EXPECT_EQ(v.simplePairing, true);
    EXPECT_EQ(v.applet, true);
    EXPECT_EQ(v.multiLink, true); // any value but 0

    BtRig other("KV-PX60");
    other.env.printer.setKeys({{106, hex("00")}});
    ASSERT_TRUE(BluetoothExchange::read(other.link, 1, other.switches(), &v).ok);
    EXPECT_EQ(v.simplePairing, true); // 0 is "on" outside the KV-RK10
}

// The read still succeeds, but the state stays unset rather than defaulting to false.
TEST(BluetoothRead, NoStateByteLeavesTheStateUnknown) {
    BtRig rig("KV-PX60");
    rig.env.printer.update([](SimState& s) { s.keyZone.silentKeys.insert(138); });
    BtValues v;
    ASSERT_TRUE(BluetoothExchange::read(rig.link, 1, rig.switches(), &v).ok);
    EXPECT_FALSE(v.on.has_value());
}

// Protocol type 1 or permission 2 selects the bt_para_reset text command; otherwise the utility
// block is sent. Each case ends with reset_printer, clears the renamed name and counts exactly one
// Bluetooth reset.
TEST(BluetoothRestore, TakesTheTextCommandOrTheUtilityBlockAndBringsBackTheFactoryValues) {
    const struct {
        const char* name;
        int protocolType;
        int permission;
        QByteArray reset;
    } cases[] = {
        {"ESC style", 1, 0, doLine("bt_para_reset")},
        {"permission 2", 0, 2, doLine("bt_para_reset")},
        {"utility block", 0, 0, utility("R-REST_BT")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BtRig rig("KV-PX60");
        rig.env.printer.setKeys({{116, textField("Renamed")}});
        rig.link.Driver->ProtocolType = c.protocolType;
        const int permission = c.permission;
        // The source ignores the name it is given and returns the case's permission; it is set
        // before restore is called.
        rig.link.setPermissionSource([permission](const QString&) { return permission; });
        ASSERT_TRUE(BluetoothExchange::restore(rig.link).ok);
        EXPECT_EQ(rig.env.printer.received(), c.reset + doLine("reset_printer"));
        EXPECT_TRUE(rig.key(116).isEmpty()); // back to the factory name
        EXPECT_EQ(rig.env.printer.state().keyZone.btResets, 1);
    }
}

TEST(BluetoothRestore, AnUnopenablePortSendsNothing) {
    BtRig rig("KV-PX60");
    // A busy port means restore fails before sending, so the reset count stays 0.
    rig.env.printer.addFault(VirtualPrinter::Fault::BusyPort);
    EXPECT_FALSE(BluetoothExchange::restore(rig.link).ok);
    EXPECT_EQ(rig.env.printer.state().keyZone.btResets, 0);
}

} // namespace
