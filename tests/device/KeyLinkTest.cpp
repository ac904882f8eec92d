/*
 * Tests the printer link's key reads and writes, acknowledged writes, status and value waits, and
 * quoted text commands. LinkRig joins a TDevNewPrt to the simulated printer through real
 * SdkLibrary objects, so each test can check three things: the exact bytes on the wire, the values
 * the printer stored, and the time slept on the virtual clock. KeyWaitTest puts a mock in the
 * library slot for language 1 and feeds its reads scripted pieces, so every read and pause in a
 * wait loop can be counted.
 */
#include "DeviceTestSupport.h"
#include "device/KeyProtocol.h"
#include "device/SdkLibrary.h"
#include "device/SdkResult.h"
#include "device/TDevNewPrt.h"

#include <deque>
#include <gtest/gtest.h>

using ::testing::_;
using ::testing::NiceMock;
using ::testing::Return;

namespace {
// fromHex skips characters that are not hex digits, so the spaces in the expected frames below
// only group the fields.
QByteArray hex(const char* text) {
    return QByteArray::fromHex(text);
}
// Opens each quoted text command on the wire, as the expected do and getval frames show.
const QByteArray kPrefix = hex("1B1C2620563120");

// The printer link bound to an in-process virtual printer of the given model over the real SDK layer.
struct LinkRig {
    // CreateDriver must run before Driver is used. The chosen language also decides which library
    // creates the printer handle, and that handle is what SetHandle binds to the driver.
    explicit LinkRig(const char* model = "KV-PX40", int language = 1) : env(model) {
        link.CreateDriver(language);
        sdkFor(language).PrinterCreator(&handle, model);
        link.Driver->SetHandle(handle);
        link.Driver->ModelName = model;
        link.PortDescriptor = "USB";
    }
    // 0 picks esc, 3 picks cpcl, and any other value picks tspl. The default language 1 therefore
    // uses tspl.
    SdkLibrary& sdkFor(int language) { return language == 0 ? esc : language == 3 ? cpcl : tspl; }
    // The bytes add up across commands, so a test that sends several commands compares the whole
    // sequence.
    QByteArray sent() const { return env.printer.received(); }
    KeyZone zone() const { return env.printer.state().keyZone; }
    void zone(const std::function<void(KeyZone&)>& change) {
        env.printer.update([&](SimState& s) { change(s.keyZone); });
    }

    // Members are built in declaration order, so env and the three libraries exist before link is
    // built from their addresses.
    SimApp env;
    SdkLibrary esc{PrinterSdk::Family::Esc}, tspl{PrinterSdk::Family::Tspl}, cpcl{PrinterSdk::Family::Cpcl};
    TDevNewPrt link{SdkSet{&esc, &tspl, &cpcl}};
    // Stays null until PrinterCreator fills it in the constructor.
    SdkHandle handle = nullptr;
};

// The frame is the prefix, the read command, CRLF, area 01, key 312 = 0x0138 sent low byte first
// as 38 01, and the size 01. The return value 1 is the number of bytes read.
TEST(KeyLink, GetKey1SendsTheFrameWaits50MsAndStoresTheValue) {
    LinkRig rig;
    rig.env.printer.setKeys({{312, hex("01")}});
    ASSERT_TRUE(rig.link.OpenOrReport());
    std::uint8_t value = 9;
    EXPECT_EQ(rig.link.GetKey1(1, 312, &value), 1);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(rig.sent(), hex("1B1C2620563120 6765746B6579 0D0A 01 3801 01"));
    EXPECT_EQ(rig.env.clock.totalSlept(), 50u);
}

// On any failure the output value stays untouched. A missing or short reply returns 0, while a
// dropped connection returns -1.
TEST(KeyLink, GetKeyResultsForNoReplyShortReplyAndFailedRead) {
    const struct {
        const char* name;
        VirtualPrinter::Fault fault;
        int param;
        int expected;
    } cases[] = {
        {"no reply", VirtualPrinter::Fault::NoReply, 0, 0},
        {"one byte of two", VirtualPrinter::Fault::PartialReply, 1, 0},
        {"connection dropped", VirtualPrinter::Fault::DropConnection, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LinkRig rig;
        ASSERT_TRUE(rig.link.OpenOrReport());
        rig.env.printer.setFault(c.fault, c.param);
        std::int16_t value = 1234;
        EXPECT_EQ(rig.link.GetKey2(1, 207, &value), c.expected);
        EXPECT_EQ(value, 1234); // unchanged
    }
}

// FFFF read as int16 is -1. 10270000 little-endian is 0x2710 = 10000. FEFFFFFF is -2. Area 0 reads
// the same way.
TEST(KeyLink, NumbersAreLittleEndianAndSigned) {
    LinkRig rig;
    rig.env.printer.setKeys({{207, hex("FFFF")}, {400, hex("10270000")}, {401, hex("FEFFFFFF")}});
    ASSERT_TRUE(rig.link.OpenOrReport());
    std::int16_t v2 = 0;
    std::int32_t v4 = 0;
    EXPECT_EQ(rig.link.GetKey2(1, 207, &v2), 2);
    EXPECT_EQ(v2, -1);
    EXPECT_EQ(rig.link.GetKey4(1, 400, &v4), 4);
    EXPECT_EQ(v4, 10000);
    EXPECT_EQ(rig.link.GetKey4(0, 401, &v4), 4);
    EXPECT_EQ(v4, -2);
}

// The SetKey2 frame is area 01, key 207 = 0xCF as CF00, size 02, then 80 = 0x50 as 5000. In the
// same way 3600 = 0x0E10 is stored as 100E0000. Numeric sets return 0, and SetKeyBlock returns
// true.
TEST(KeyLink, SetKeysWriteByteExactFramesAndThePrinterStoresThem) {
    LinkRig rig;
    ASSERT_TRUE(rig.link.OpenOrReport());
    EXPECT_EQ(rig.link.SetKey2(1, 207, 80), 0);
    EXPECT_EQ(rig.sent(), hex("1B1C2620563120 7365746B6579 0D0A 01 CF00 02 5000"));
    EXPECT_EQ(rig.link.SetKey1(0, 203, 5), 0);
    EXPECT_EQ(rig.link.SetKey4(1, 400, 3600), 0);
    EXPECT_TRUE(rig.link.SetKeyBlock(1, 129, hex("C0A80164")));
    const auto keys = rig.env.printer.state().keys;
    EXPECT_EQ(keys.at(207), hex("5000"));
    EXPECT_EQ(keys.at(203), hex("05"));
    EXPECT_EQ(keys.at(400), hex("100E0000"));
    EXPECT_EQ(keys.at(129), hex("C0A80164"));
    // The second write, SetKey1 with area 0, is recorded with area 0.
    EXPECT_EQ(rig.zone().writes.at(1).area, 0);
    EXPECT_EQ(rig.env.clock.totalSlept(), 0u); // unacknowledged writes do not wait
}

// OpenOrReport is never called, so every call meets a closed port and fails, and nothing is sent.
TEST(KeyLink, WritesFailWhenThePortIsClosed) {
    LinkRig rig;
    EXPECT_EQ(rig.link.SetKey1(1, 203, 5), -1);
    EXPECT_FALSE(rig.link.SetKeyText(1, 124, "x", 32));
    std::uint8_t v = 7;
    EXPECT_EQ(rig.link.GetKey1(1, 312, &v), -1);
    EXPECT_EQ(v, 7);
    EXPECT_EQ(rig.link.DoCommand("\"reset_printer\""), -1);
    EXPECT_TRUE(rig.sent().isEmpty());
}

// Key 124 is 7C00 and the size 32 is 0x20. The three text bytes are followed by 29 zeros to fill
// 32.
TEST(KeyLink, TextKeysAreZeroPaddedOnTheWireAndReadBackWhole) {
    LinkRig rig;
    ASSERT_TRUE(rig.link.OpenOrReport());
    EXPECT_TRUE(rig.link.SetKeyText(1, 124, "ABC", 32));
    EXPECT_EQ(rig.sent(), hex("1B1C2620563120 7365746B6579 0D0A 01 7C00 20") + "ABC" + QByteArray(29, '\0'));
    QString text;
    EXPECT_EQ(rig.link.GetKeyText(1, 124, 32, &text), 1);
    EXPECT_EQ(text, "ABC");
    // The text read is the only call here that pauses.
    EXPECT_EQ(rig.env.clock.totalSlept(), 100u);
    // The padding was read with the text: the next answer is the next key's.
    rig.env.printer.setKeys({{312, hex("01")}});
    std::uint8_t v = 0;
    EXPECT_EQ(rig.link.GetKey1(1, 312, &v), 1);
    EXPECT_EQ(v, 1);

    EXPECT_TRUE(rig.link.SetKeyTextUtf8(1, 116, QString::fromUtf8("打印机"), 32));
    EXPECT_EQ(rig.link.GetKeyTextUtf8(1, 116, 32, &text), 1);
    EXPECT_EQ(text, QString::fromUtf8("打印机"));
    EXPECT_TRUE(rig.link.SetKeyText(1, 122, "MyNet", 32, true));
    // The trailing true stores the text lower-cased, with the zero padding right after it.
    EXPECT_EQ(rig.env.printer.state().keys.at(122).left(6), QByteArray("mynet\0", 6));

    rig.env.printer.setFault(VirtualPrinter::Fault::NoReply);
    text = "kept";
    EXPECT_EQ(rig.link.GetKeyText(1, 124, 32, &text), 0);
    EXPECT_EQ(text, "kept");
}

// The virtual printer answers key 107 with six bytes. A four-byte reply, or a request for zero
// bytes, returns -1.
TEST(KeyLink, GetKeyBlockNeedsExactlyNBytes) {
    LinkRig rig;
    ASSERT_TRUE(rig.link.OpenOrReport());
    unsigned char mac[6] = {};
    EXPECT_EQ(rig.link.GetKeyBlock(1, 107, 6, mac), 1);
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(mac), 6), hex("001122334455"));
    rig.env.printer.setFault(VirtualPrinter::Fault::PartialReply, 4);
    EXPECT_EQ(rig.link.GetKeyBlock(1, 107, 6, mac), -1);
    EXPECT_EQ(rig.link.GetKeyBlock(1, 107, 0, mac), -1);
}

// Acknowledged writes against a model that acknowledges, with the printer's answer varied.
TEST(KeyLink, AcknowledgedSetkeyAcceptsStatusZeroAndFourOnly) {
    // The reply is the key echoed low byte first, then one status byte. That makes three bytes, as
    // 380104 in KeyWaitTest shows.
    const struct {
        const char* name;
        int status;
        int echoOffset;
        VirtualPrinter::Fault fault;
        int param;
        bool accepted;
    } cases[] = {
        {"status 0", 0, 0, VirtualPrinter::Fault::None, 0, true},
        {"status 4", 4, 0, VirtualPrinter::Fault::None, 0, true},
        {"status 1 rejects", 1, 0, VirtualPrinter::Fault::None, 0, false},
        {"wrong echo", 0, 1, VirtualPrinter::Fault::None, 0, false},
        {"two bytes of three", 0, 0, VirtualPrinter::Fault::PartialReply, 2, false},
        {"no reply", 0, 0, VirtualPrinter::Fault::NoReply, 0, false},
        {"late reply", 0, 0, VirtualPrinter::Fault::LateReply, 150, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // This model, on language 3, answers writes. Each case gets a fresh rig so faults and zone
        // settings do not carry over.
        LinkRig rig("KV-PX60", 3);
        rig.zone([&](KeyZone& z) {
            z.ackStatus = c.status;
            z.echoOffset = c.echoOffset;
        });
        rig.env.printer.setFault(c.fault, c.param);
        ASSERT_TRUE(rig.link.OpenOrReport());
        std::uint8_t status = 0xEE;
        EXPECT_EQ(rig.link.SetKey1Ack(1, 312, 1, &status), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(status, c.status);
        }
        // Accepted or not, every case sleeps exactly once, for 100 ms.
        EXPECT_EQ(rig.env.clock.totalSlept(), 100u);
        EXPECT_EQ(rig.env.clock.sleepCount(), 1);
    }
}

TEST(KeyLink, AcknowledgedTextAndBlockWrites) {
    LinkRig rig("KV-PX60", 3);
    ASSERT_TRUE(rig.link.OpenOrReport());
    EXPECT_TRUE(rig.link.SetKey2Ack(1, 207, 80));
    EXPECT_TRUE(rig.link.SetKey4Ack(1, 401, 60));
    EXPECT_TRUE(rig.link.SetKeyTextAck(1, 125, "secret12", 32));
    EXPECT_TRUE(rig.link.SetKeyBlockAck(1, 133, hex("C0A80101")));
    EXPECT_EQ(rig.env.printer.state().keys.at(125).left(8), "secret12");
}

// The save command is answered with one byte, and WaitStatus collects it. The wire then holds the
// three do frames in call order.
TEST(KeyLink, SaveAnswersAStatusByteForTheStatusWait) {
    LinkRig rig("KV-PX60", 3);
    rig.zone([](KeyZone& z) { z.saveStatusByte = 0x30; });
    ASSERT_TRUE(rig.link.OpenOrReport());
    EXPECT_EQ(rig.link.UnlockParams(), 0);
    EXPECT_EQ(rig.link.SaveParams(), 0);
    std::uint8_t status = 0;
    EXPECT_TRUE(rig.link.WaitStatus(&status));
    EXPECT_EQ(status, 0x30);
    EXPECT_EQ(rig.link.ResetPrinter(), 0);
    EXPECT_EQ(rig.sent(), kPrefix + "do \"unlock_para\"\r\n" + kPrefix + "do \"save_param_zone\"\r\n" +
                              kPrefix + "do \"reset_printer\"\r\n");
    EXPECT_EQ(rig.zone().doCommands, QStringList({"unlock_para", "save_param_zone", "reset_printer"}));
}

// The waits counted on a library double that hands out the reply in given pieces.
class KeyWaitTest : public ::testing::Test {
protected:
    // Language 1 selects the middle slot, so the driver's reads reach the mock. Both read kinds go
    // through take. Plain reads pass -1, which means no end byte, and reads with an end byte write
    // at buf + offset.
    void SetUp() override {
        link.CreateDriver(1);
        link.Driver->SetHandle(fakeHandle(5));
        ON_CALL(sdk, ReadData(_, _, _, _))
            .WillByDefault([this](SdkHandle, unsigned char* buf, int cap, int* count) {
                return take(buf, cap, -1, count);
            });
        ON_CALL(sdk, ReadDataEOF(_, _, _, _, _, _, _))
            .WillByDefault([this](SdkHandle, unsigned char* buf, int offset, int cap, unsigned char,
                                  unsigned char end,
                                  int* count) { return take(buf + offset, cap, end, count); });
    }
    // One read takes the next piece, up to the capacity and the end byte; what it leaves stays for the
    // next read, as on a stream.
    int take(unsigned char* buf, int cap, int endByte, int* count) {
        // An empty script yields an empty piece with count 0 and a success return, which is how
        // the waits see "nothing yet". For example, the piece 380104 read with cap 2 gives 3801,
        // and 04 is put back at the front for the next read.
        ++reads;
        QByteArray piece = pieces.empty() ? QByteArray() : pieces.front();
        if (!pieces.empty()) pieces.pop_front();
        qsizetype n = std::min<qsizetype>(cap, piece.size());
        if (endByte >= 0) {
            const qsizetype end = piece.indexOf(char(endByte));
            if (end >= 0 && end < n) n = end + 1;
        }
        if (n < piece.size()) pieces.push_front(piece.mid(n));
        std::copy_n(piece.cbegin(), n, buf);
        *count = int(n);
        return 0;
    }
    SimApp env;
    // NiceMock accepts calls that no test expects without warnings. Only sdk is read from here.
    NiceMock<MockSdk> esc{PrinterSdk::Family::Esc}, sdk, cpcl{PrinterSdk::Family::Cpcl};
    TDevNewPrt link{SdkSet{&esc, &sdk, &cpcl}};
    std::deque<QByteArray> pieces;
    int reads = 0;
};

// The sleep is 50 ms between reads and none before the first, so six reads cost 250 ms. The reply
// 390100 echoes key 313, not 312, and is refused after one read. Four bytes over two reads are
// refused once the second read lands.
TEST_F(KeyWaitTest, AckWaitReadsUpToSixTimesFiftyMillisecondsApart) {
    const struct {
        const char* name;
        std::deque<QByteArray> pieces;
        bool accepted;
        int reads;
    } cases[] = {
        {"all at once", {hex("380104")}, true, 1},
        {"one byte per read", {hex("38"), hex("01"), hex("00")}, true, 3},
        {"after five empty reads", {{}, {}, {}, {}, {}, hex("380100")}, true, 6},
        {"two bytes in six reads", {hex("38"), {}, hex("01")}, false, 6},
        {"four bytes", {hex("3801"), hex("0000")}, false, 2},
        {"nothing", {}, false, 6},
        {"other key", {hex("390100")}, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pieces = c.pieces;
        reads = 0;
        const std::uint64_t before = env.clock.totalSlept();
        EXPECT_EQ(link.WaitAck(312), c.accepted);
        EXPECT_EQ(reads, c.reads);
        EXPECT_EQ(env.clock.totalSlept() - before, std::uint64_t(50 * (c.reads - 1)));
    }
}

// The status taken is the first byte of the last piece. Silence through six reads fails, and so do
// two bytes where one is expected.
TEST_F(KeyWaitTest, StatusWaitNeedsExactlyOneByte) {
    const struct {
        std::deque<QByteArray> pieces;
        bool ok;
        int reads;
    } cases[] = {
        {{hex("00")}, true, 2}, {{{}, {}, hex("07")}, true, 3}, {{}, false, 6}, {{hex("0000")}, false, 2}};
    for (const auto& c : cases) {
        pieces = c.pieces;
        reads = 0;
        std::uint8_t status = 0xEE;
        EXPECT_EQ(link.WaitStatus(&status), c.ok);
        EXPECT_EQ(reads, c.reads);
        if (c.ok) {
            EXPECT_EQ(status, std::uint8_t(c.pieces.back()[0]));
        }
    }
}

// With nothing ever arriving, there is one read, a 50 ms pause, then a retry every 10 ms across
// the window. Normal mode gives 1 + 2000 / 10 = 201 reads in 2050 ms. Debug mode gives 601 reads
// in 6050 ms.
TEST_F(KeyWaitTest, GetValRetriesEveryTenMillisecondsForTwoSecondsOrSixInDebugMode) {
    for (bool debug : {false, true}) {
        SCOPED_TRACE(debug);
        env.ctx.g.debugMode = debug;
        pieces.clear();
        reads = 0;
        const std::uint32_t start = env.clock.tickCount();
        EXPECT_EQ(link.GetVal(""), "");
        const int window = debug ? 6000 : 2000;
        EXPECT_EQ(reads, 1 + window / 10);
        EXPECT_EQ(env.clock.tickCount() - start, std::uint32_t(50 + window));
    }
}

TEST_F(KeyWaitTest, GetValEndsAtTheFirstReadThatBringsBytes) {
    pieces = {{}, {}, QByteArray("1.0\0\0", 5)};
    const std::uint32_t start = env.clock.tickCount();
    EXPECT_EQ(link.GetVal(""), "1.0");
    EXPECT_EQ(reads, 3 + 2); // and, without a pause, its padding and one read that finds nothing more
    // The 70 ms is the first 50 ms plus two 10 ms retries for the two empty pieces.
    EXPECT_EQ(env.clock.tickCount() - start, 70u);
    EXPECT_CALL(sdk, ReadDataEOF(_, _, _, _, _, _, _)).WillOnce(Return(SdkResult::Disconnected));
    EXPECT_EQ(link.GetVal(""), ""); // a failed read ends the wait at once
}

// The port opens, the write fails, and the port is still closed exactly once, leaving IsOpen at 0.
TEST_F(KeyWaitTest, AFailedWriteStillClosesThePort) {
    EXPECT_CALL(sdk, PortOpen(_, _)).WillOnce(Return(0));
    EXPECT_CALL(sdk, WriteData(_, _, _)).WillOnce(Return(SdkResult::WriteFailed));
    EXPECT_CALL(sdk, PortClose(_)).Times(1);
    EXPECT_EQ(link.ResetPrinter(true), -1);
    EXPECT_EQ(link.IsOpen, 0);
}

// Zero bytes in a value are dropped, so A\0B gives AB. A reply delayed 300 ms still lands within
// the retry window.
TEST(KeyLink, GetValSendsTheQuotedNameAndJoinsTheNonZeroBytes) {
    LinkRig rig;
    rig.zone([](KeyZone& z) {
        z.values["wifi_version"] = "1.0";
        z.values["odd"] = QByteArray("A\0B", 3);
    });
    ASSERT_TRUE(rig.link.OpenOrReport());
    EXPECT_EQ(rig.link.GetVal("\"wifi_version\""), "1.0");
    EXPECT_EQ(rig.sent(), kPrefix + "getval \"wifi_version\"\r\n");
    EXPECT_EQ(rig.link.GetVal("\"odd\""), "AB");
    rig.env.printer.setFault(VirtualPrinter::Fault::LateReply, 300);
    EXPECT_EQ(rig.link.GetVal("\"wifi_version\""), "1.0"); // arrives within the retry window
    EXPECT_EQ(rig.link.GetVal("wifi_version"), "");        // unquoted: refused, nothing sent
}

// The true argument opens the port around the command and closes it again, so the printer ends up
// disconnected. With the port busy, each failed open shows its own message box.
TEST(KeyLink, OpenAndCloseAroundACommandOnEveryPath) {
    LinkRig rig;
    EXPECT_EQ(rig.link.ResetPrinter(true), 0);
    EXPECT_EQ(rig.link.IsOpen, 0);
    EXPECT_FALSE(rig.env.printer.connected());
    EXPECT_EQ(rig.sent(), kPrefix + "do \"reset_printer\"\r\n");

    rig.env.printer.setFault(VirtualPrinter::Fault::BusyPort);
    EXPECT_EQ(rig.link.DoCommand("\"reset_printer\"", true), -1);
    EXPECT_FALSE(rig.link.SelfTest(true));
    ASSERT_EQ(rig.env.prompts.boxes.size(), 2u);
    EXPECT_EQ(rig.env.prompts.boxes[0].text, "Open failed:3");
}

TEST(KeyLink, ResetsAndSelfTestFollowTheProtocolType) {
    const struct {
        const char* name;
        const char* model;
        int protocolType;
        int btPermission;
        std::function<bool(TDevNewPrt&)> op;
        QByteArray wire;
    } cases[] = {
        {"self-test, utility style", "KV-PX40", 0, 0, [](TDevNewPrt& l) { return l.SelfTest(true); },
         "! UTILITIES\r\nR-SELFPRINT\r\nPRINT\r\n"},
        {"self-test, ESC style", "KV-PX40", 1, 0, [](TDevNewPrt& l) { return l.SelfTest(true); },
         hex("1D2841020000 02")},
        {"Wi-Fi reset, utility style", "KV-PX40", 0, 0, [](TDevNewPrt& l) { return l.ResetWifi(true); },
         "! UTILITIES\r\nR-REST_WIFI\r\nPRINT\r\n"},
        {"Wi-Fi reset, ESC style", "KV-PX40", 1, 0, [](TDevNewPrt& l) { return l.ResetWifi(true); },
         kPrefix + "do \"reset_wifi\"\r\n"},
        {"Wi-Fi reset, model by text command", "KV-RK25", 0, 0,
         [](TDevNewPrt& l) { return l.ResetWifi(true); }, kPrefix + "do \"reset_wifi\"\r\n"},
        {"Wi-Fi reset command", "KV-PX40", 0, 0, [](TDevNewPrt& l) { return l.ResetWifiCommand(true); },
         kPrefix + "do \"reset_wifi\"\r\n"},
        {"Bluetooth reset, utility style", "KV-PX40", 0, 0,
         [](TDevNewPrt& l) { return l.ResetBluetooth(true); }, "! UTILITIES\r\nR-REST_BT\r\nPRINT\r\n"},
        {"Bluetooth reset, ESC style", "KV-PX40", 1, 0, [](TDevNewPrt& l) { return l.ResetBluetooth(true); },
         kPrefix + "do \"bt_para_reset\"\r\n"},
        {"Bluetooth reset, permission 2", "KV-PX40", 0, 2,
         [](TDevNewPrt& l) { return l.ResetBluetooth(true); }, kPrefix + "do \"bt_para_reset\"\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The handle is always created as KV-PX40. Only ModelName changes per case, and it changes
        // which frame the reset picks.
        LinkRig rig("KV-PX40");
        rig.link.Driver->ModelName = c.model;
        rig.link.Driver->ProtocolType = c.protocolType;
        // The permission source answers c.btPermission for that one name and 0 for every other
        // name. In these cases, 2 switches the Bluetooth reset to the do command.
        rig.link.setPermissionSource(
            [&](const QString& n) { return n == "0102090001" ? c.btPermission : 0; });
        EXPECT_TRUE(c.op(rig.link));
        EXPECT_EQ(rig.sent(), c.wire); // one frame, nothing else
    }
}

// The port is already open, so SelfTest is called without the open flag. Under both protocol types
// the stale queued reply is drained and one self-test is recorded.
TEST(KeyLink, SelfTestIsRecordedAndPendingInputDrained) {
    for (int protocolType : {0, 1}) {
        LinkRig rig;
        rig.link.Driver->ProtocolType = protocolType;
        ASSERT_TRUE(rig.link.OpenOrReport());
        rig.env.printer.queueReply("stale");
        EXPECT_TRUE(rig.link.SelfTest());
        EXPECT_EQ(rig.zone().selfTests, 1);
        EXPECT_FALSE(rig.env.printer.hasPendingOutput());
    }
}

// Tracing needs both KeyTrace and debug mode. Each traced read or write shows one box with the
// frame in hex, the key and the value.
TEST(KeyLink, KeyTraceShowsTheFrameInDebugModeOnly) {
    LinkRig rig;
    rig.env.printer.setKeys({{312, hex("01")}});
    ASSERT_TRUE(rig.link.OpenOrReport());
    std::uint8_t v = 0;
    rig.link.KeyTrace = true;
    rig.link.GetKey1(1, 312, &v);
    EXPECT_TRUE(rig.env.prompts.boxes.empty());
    rig.env.ctx.g.debugMode = true;
    rig.link.GetKey1(1, 312, &v);
    rig.link.SetKey1(1, 312, 0);
    ASSERT_EQ(rig.env.prompts.boxes.size(), 2u);
    EXPECT_EQ(rig.env.prompts.boxes[0].text,
              "Test - CmdHexStr____x:1B 1C 26 20 56 31 20 67 65 74 6B 65 79 0D 0A 01 38 01 01  ,,"
              "IKey(FromPara):312,Hex(0~16~17):3801 ,,Value(FromDev):1");
    EXPECT_TRUE(rig.env.prompts.boxes[1].text.endsWith("Hex(0~16~17):3801 ,,Value(0~19)(ToDev):0"));
    rig.link.KeyTrace = false;
    rig.link.GetKey1(1, 312, &v);
    EXPECT_EQ(rig.env.prompts.boxes.size(), 2u);
}
} // namespace
