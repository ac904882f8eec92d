/*
 * Runs the shared-connection key and text-command helpers against an in-process virtual printer
 * whose received bytes, stored keys and values, clock and prompts the tests inspect. A fixture
 * installs its own SharedConnection as the process-wide one and restores the previous one
 * afterwards. The tests pin return codes, LastResult, the bytes sent, the time slept and which
 * helpers open and release the port themselves. Other helpers leave the port open or use a port
 * the caller opened.
 */
#include "DeviceTestSupport.h"
#include "device/CommandHelpers.h"
#include "device/KeyProtocolShared.h"
#include "device/SdkLibrary.h"
#include "device/SdkResult.h"
#include "device/SharedConnection.h"

#include <gtest/gtest.h>

namespace {
QByteArray hex(const char* text) {
    return QByteArray::fromHex(text);
}
// The byte prefix every text command built here begins with, joined to the expected command text.
const QByteArray kPrefix = hex("1B1C2620563120");

// The shared connection of the process replaced by one over an in-process virtual printer.
class SharedKeyTest : public ::testing::Test {
protected:
    // The SharedConnection is installed before LibCreate so that the free Lib and Cmd helpers,
    // which find the connection through the installed pointer, reach this fixture's conn. The
    // previous pointer is kept for the destructor.
    explicit SharedKeyTest(const char* model = "KV-PX40") : env(model) {
        previous = installSharedConnection(&conn);
        env.ctx.g.current.language = 1;
        env.ctx.g.current.port = "USB";
        conn.LibCreate(model);
    }
    // Puts back the earlier connection, so no later test keeps a pointer to conn after the fixture
    // destroys it.
    ~SharedKeyTest() override { installSharedConnection(previous); }
    // Every byte the virtual printer has received since its record was last cleared.
    QByteArray sent() const { return env.printer.received(); }
    // Released: the port closed and the printer object destroyed.
    bool released() const { return !env.printer.connected() && !conn.LibHandle(); }
    // Opens the port the way the forms do; on failure it shows a prompt box, which tests count in
    // env.prompts.
    bool open() { return conn.LibOpenOrReport(); }
    // Writes a language file whose section holds the error texts that ReadPrintLength fills in, so
    // the expected messages are readable words.
    void writeLanguage() {
        env.writeFile(env.ctx.g.languageFile, "[1033]\n_MSG_Title_Error=Error\n_Err_OpenPort=Open failed\n"
                                              "_Err_ReadData=Read failed\n");
    }

    SimApp env;
    // Declared before conn, so the three libraries are built before conn receives their addresses.
    SdkLibrary esc{PrinterSdk::Family::Esc}, tspl{PrinterSdk::Family::Tspl}, cpcl{PrinterSdk::Family::Cpcl};
    SharedConnection conn{SdkSet{&esc, &tspl, &cpcl}};
    SharedConnection* previous = nullptr;
};

// LibGetKey1, 2 and 4 open the port, exchange one frame and release it, returning the byte count
// on success. A missing reply gives 0, a dropped connection gives -1, and a busy port gives 0 with
// one prompt box. The output value is left untouched on failure, as v1 keeping 7 shows.
TEST_F(SharedKeyTest, GetKeyOpensExchangesAndReleasesOnEveryPath) {
    env.printer.setKeys({{312, hex("01")}, {207, hex("5000")}, {400, hex("58020000")}});
    std::uint8_t v1 = 0;
    EXPECT_EQ(LibGetKey1(1, 312, &v1), 1);
    EXPECT_EQ(v1, 1);
    EXPECT_EQ(sent(), hex("1B1C2620563120 6765746B6579 0D0A 01 3801 01"));
    EXPECT_TRUE(released());
    // One getkey exchange pauses 50 ms on the test clock.
    EXPECT_EQ(env.clock.totalSlept(), 50u);
    std::int16_t v2 = 0;
    std::int32_t v4 = 0;
    EXPECT_EQ(LibGetKey2(1, 207, &v2), 2);
    EXPECT_EQ(v2, 80);
    EXPECT_EQ(LibGetKey4(1, 400, &v4), 4);
    // Stored key bytes are read low byte first: 58 02 00 00 is 0x258, which is 600.
    EXPECT_EQ(v4, 600);
    EXPECT_TRUE(released());

    env.printer.setFault(VirtualPrinter::Fault::NoReply);
    v1 = 7;
    EXPECT_EQ(LibGetKey1(1, 312, &v1), 0);
    EXPECT_EQ(v1, 7);
    EXPECT_TRUE(released());

    env.printer.setFault(VirtualPrinter::Fault::DropConnection);
    EXPECT_EQ(LibGetKey1(1, 312, &v1), -1);
    EXPECT_TRUE(released());

    env.printer.setFault(VirtualPrinter::Fault::BusyPort);
    env.printer.clearRecord();
    EXPECT_EQ(LibGetKey1(1, 312, &v1), 0); // no exchange; the open failure was shown
    EXPECT_TRUE(sent().isEmpty());
    ASSERT_EQ(env.prompts.boxes.size(), 1u);
    EXPECT_EQ(env.prompts.boxes[0].text, "Open failed:3");
}

// On a port the test opened, setkeys return 0 and leave the port open. BtName's key is 0x68 (104)
// and its length byte 0x20 is the 32-byte width.
TEST_F(SharedKeyTest, SetKeysOverTheOpenPort) {
    ASSERT_TRUE(open());
    EXPECT_EQ(LibSetKeyText(1, SharedKey::BtName, "ABC", 32, true), 0);
    EXPECT_EQ(sent(), hex("1B1C2620563120 7365746B6579 0D0A 01 6800 20") + "abc" + QByteArray(29, '\0'));
    EXPECT_EQ(LibSetKey1(0, SharedKey::Density, 4), 0);
    EXPECT_EQ(LibSetKey2(1, SharedKey::FirstPageDistance, 80), 0);
    EXPECT_EQ(LibSetKey4(1, SharedKey::SleepTime, 1200), 0);
    const auto keys = env.printer.state().keys;
    EXPECT_EQ(keys.at(203), hex("04"));
    EXPECT_EQ(keys.at(207), hex("5000"));
    // 1200 is 0x4B0, stored low byte first as B0 04 00 00.
    EXPECT_EQ(keys.at(400), hex("B0040000"));
    conn.LibRelease();
    // After release the setkey fails with -1 rather than opening the port itself.
    EXPECT_EQ(LibSetKey1(1, SharedKey::Density, 4), -1); // closed port
}

TEST_F(SharedKeyTest, TextGetkeys) {
    ASSERT_TRUE(open());
    EXPECT_EQ(LibGetKeyText(1, SharedKey::BtName, 31), "Printer_BT");
    env.printer.clearRecord();
    // The first flag sends the request and the second reads the reply, so this call only sends and
    // receives nothing.
    KeyTextReply r = LibGetKeyTextSplit(true, false, 1, SharedKey::BtPin, 32, 0, 32);
    EXPECT_EQ(sent(), hex("1B1C2620563120 6765746B6579 0D0A 01 6900 20"));
    EXPECT_EQ(r.received, 0);
    const std::uint64_t slept = env.clock.totalSlept();
    // A read-only call gets the reply to the request sent above. The last argument caps the
    // returned text at 3 bytes while received still counts all 32.
    r = LibGetKeyTextSplit(false, true, 1, SharedKey::BtPin, 32, 0, 3);
    EXPECT_EQ(env.clock.totalSlept() - slept, 50u); // a non-positive wait is 50 ms
    EXPECT_EQ(r.received, 32);
    EXPECT_EQ(r.text, "000"); // only the first max bytes
    EXPECT_EQ(r.readResult, 0);
    conn.LibRelease();
    // With the port released the read fails: readResult is nonzero and the text is empty.
    r = LibGetKeyTextSplit(false, true, 1, SharedKey::BtPin, 32, 80, 32);
    EXPECT_NE(r.readResult, 0);
    EXPECT_EQ(r.text, "");
    EXPECT_EQ(LibGetKeyText(1, SharedKey::BtName, 31), "");
}

// The mode argument must be 2. Any other value returns at once: -1, done false, nothing sent, no
// prompt, and the connection is not released.
TEST_F(SharedKeyTest, ModeOtherThanTwoDoesNothing) {
    bool done = true;
    EXPECT_EQ(LibDoCommand(1, SharedCommand::ResetPrinter, true, &done), -1);
    EXPECT_FALSE(done);
    EXPECT_FALSE(LibWaitStatus(0, true));
    LibDrainInput(3, true);
    EXPECT_TRUE(sent().isEmpty());
    EXPECT_TRUE(env.prompts.boxes.empty());
    EXPECT_NE(conn.LibHandle(), nullptr); // not even released
}

TEST_F(SharedKeyTest, DoCommandWaitStatusAndDrainBetweenOpenAndRelease) {
    bool done = false;
    // In mode 2 the command opens the port, sends and releases, setting done.
    EXPECT_EQ(LibDoCommand(2, SharedCommand::ResetPrinter, true, &done), 0);
    EXPECT_TRUE(done);
    EXPECT_EQ(sent(), kPrefix + "do \"reset_printer\"\r\n");
    EXPECT_TRUE(released());

    ASSERT_TRUE(open());
    env.printer.queueReply(hex("00"));
    std::uint8_t status = 0xEE;
    // LibWaitStatus reads one status byte on the open port; false as the second argument leaves
    // the port open for the drain below.
    EXPECT_TRUE(LibWaitStatus(2, false, &status));
    EXPECT_EQ(status, 0);
    env.printer.queueReply("pending");
    // The drain reads away the queued bytes, so nothing remains pending, and with true it releases
    // the port.
    LibDrainInput(2, true);
    EXPECT_FALSE(env.printer.hasPendingOutput());
    EXPECT_TRUE(released());

    const std::uint64_t slept = env.clock.totalSlept();
    // With no reply it tries six reads with a 50 ms pause between them, which makes 250 ms, then
    // reports false and releases.
    EXPECT_FALSE(LibWaitStatus(2, true)); // nothing comes: six reads, five pauses
    EXPECT_EQ(env.clock.totalSlept() - slept, 250u);
    EXPECT_TRUE(released());

    env.printer.setFault(VirtualPrinter::Fault::BusyPort);
    EXPECT_EQ(LibDoCommand(2, SharedCommand::ResetPrinter, true, &done), -1);
    EXPECT_FALSE(done);
}

// --- Command-set helpers

TEST_F(SharedKeyTest, CmdDoSendsTheQuotedNameAndReleases) {
    // CmdDo opens, sends the already-quoted name, records 0 in LastResult and releases. An open
    // failure gives -1, SdkResult::OpenFailed and one prompt box.
    EXPECT_EQ(CmdDo("\"paper_learn\""), 0);
    EXPECT_EQ(sent(), kPrefix + "do \"paper_learn\"\r\n");
    EXPECT_EQ(conn.LastResult, 0);
    EXPECT_TRUE(released());
    EXPECT_EQ(env.printer.state().keyZone.doCommands, QStringList{"paper_learn"});

    env.printer.setFault(VirtualPrinter::Fault::BusyPort);
    EXPECT_EQ(CmdDo("\"paper_learn\""), -1);
    EXPECT_EQ(conn.LastResult, SdkResult::OpenFailed);
    EXPECT_EQ(env.prompts.boxes.size(), 1u);
}

TEST_F(SharedKeyTest, CmdDoVariants) {
    // With false CmdDoOptional uses the current port and fails when none is open; with true it
    // opens and then releases the port itself.
    EXPECT_EQ(CmdDoOptional("\"reset_printer\"", false), -1); // the port is not open
    EXPECT_EQ(CmdDoOptional("\"reset_printer\"", true), 0);
    EXPECT_TRUE(released());
    ASSERT_TRUE(open());
    EXPECT_EQ(CmdDoOpen("\"wifi_enter_ota\""), 0);
    conn.LibRelease();
    env.printer.clearRecord();
    // CmdDoArgs opens the port when needed and leaves it open. A quote in an argument makes the
    // builder refuse, so nothing is sent and LastResult is BadArgument.
    EXPECT_EQ(CmdDoArgs("\"download\"", "fonts", "E_A.ttf"), 0);
    EXPECT_EQ(sent(), kPrefix + "do \"download\" fonts \"E_A.ttf\"\r\n");
    EXPECT_TRUE(env.printer.connected()); // stays open for the caller
    EXPECT_EQ(CmdDoArgs("\"download\"", "fonts", "E_\"A"), -1);
    EXPECT_EQ(conn.LastResult, SdkResult::BadArgument);
}

TEST_F(SharedKeyTest, SetValLowerCasesOrNotAndRefusesBrokenValues) {
    ASSERT_TRUE(open());
    // CmdSetVal sends the value lower-cased and CmdSetValAsIs sends it unchanged, both on the port
    // opened above.
    EXPECT_EQ(CmdSetVal("\"wifi_name\"", "ABC"), 0);
    EXPECT_EQ(CmdSetValAsIs("\"wifi_password\"", "ABC"), 0);
    EXPECT_EQ(sent(), kPrefix + "setval \"wifi_name\" \"abc\"\r\n" + kPrefix +
                          "setval \"wifi_password\" \"ABC\"\r\n");
    env.printer.clearRecord();
    // A value that would end the line and start another command is refused before sending: -1,
    // BadArgument, and no bytes reach the printer.
    EXPECT_EQ(CmdSetValAsIs("\"wifi_name\"", "x\"\r\ndo \"factory_default"), -1);
    EXPECT_EQ(conn.LastResult, SdkResult::BadArgument);
    EXPECT_TRUE(sent().isEmpty());
    // These builders only return the command text; they send nothing.
    EXPECT_EQ(SetValText("\"wifi_name\"", "ABC", true), kPrefix + "setval \"wifi_name\" \"abc\"\r\n");
    EXPECT_EQ(DoText("\"print\""), kPrefix + "do \"print\"\r\n");
    EXPECT_EQ(ClsLine(), "CLS\r\n");
    EXPECT_EQ(PrintLine(), "PRINT\r\n");
}

TEST_F(SharedKeyTest, SetValReadDiscardsTheReply) {
    ASSERT_TRUE(open());
    env.printer.replyOn("setval", QByteArray("OK\0", 3));
    const std::uint64_t slept = env.clock.totalSlept();
    // After sending, the reading variant pauses 30 ms, then reads for 50 ms and discards the
    // reply, so no output is left for the next request.
    EXPECT_EQ(CmdSetValRead("\"wifi_ip\"", "10.0.0.9"), 0);
    EXPECT_EQ(env.clock.totalSlept() - slept, 30u + 50u);
    EXPECT_FALSE(env.printer.hasPendingOutput());
    EXPECT_EQ(CmdSetValAsIsRead("\"wifi_name\"", "Net"), 0);
    EXPECT_EQ(env.printer.state().keyZone.values.at("wifi_name"), "Net");
}

TEST_F(SharedKeyTest, GetValReplies) {
    // Seeds stored values with zero bytes to check how getval replies are cleaned.
    env.printer.update([](SimState& s) {
        s.keyZone.values["abc"] = QByteArray("ABC\0", 4);
        s.keyZone.values["ab"] = QByteArray("A\0B", 3);
    });
    ASSERT_TRUE(open());
    EXPECT_EQ(CmdGetVal("\"abc\""), "ABC");
    // Zero bytes are dropped from the reply, including an inner one, so A 00 B reads as AB.
    EXPECT_EQ(CmdGetVal("\"ab\""), "AB");
    EXPECT_EQ(CmdGetValPause("\"wifi_version\"", 200), "1.0.3");
    env.printer.clearRecord();
    env.printer.queueReply("late");
    // An empty name sends nothing but still reads, so a reply left pending from earlier is
    // returned.
    EXPECT_EQ(CmdGetVal(QString()), "late"); // no name: nothing sent, the pending reply read
    EXPECT_TRUE(sent().isEmpty());
    // An unknown name and a released port both give an empty string; only the port failure sets a
    // nonzero LastResult.
    EXPECT_EQ(CmdGetVal("\"no_such_value\""), "");
    conn.LibRelease();
    EXPECT_EQ(CmdGetVal("\"abc\""), "");
    EXPECT_NE(conn.LastResult, 0);
}

TEST_F(SharedKeyTest, GetValBytes) {
    unsigned char buf[8] = {};
    // CmdGetValBytes opens the port itself, copies the reply bytes and returns their count, then
    // releases the port; with no reply or a busy port it returns 0.
    EXPECT_EQ(CmdGetValBytes("\"pack_length\"", buf, 4), 4);
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(buf), 4), QByteArray("\x00\x10\x00\x00", 4)); // 4096
    EXPECT_TRUE(released());
    env.printer.setFault(VirtualPrinter::Fault::NoReply);
    EXPECT_EQ(CmdGetValBytes("\"pack_length\"", buf, 4), 0);
    EXPECT_TRUE(released());
    env.printer.setFault(VirtualPrinter::Fault::BusyPort);
    EXPECT_EQ(CmdGetValBytes("\"pack_length\"", buf, 4), 0);
}

// The length is the maintenance counter divided by 8000, with the fraction dropped: 7999 gives 0,
// and 4294967295 / 8000 = 536870.9 gives 536870. The first argument makes ReadPrintLength open the
// port, send the fixed request and close it again.
TEST_F(SharedKeyTest, ReadPrintLengthDividesTheCounterBy8000) {
    const struct {
        std::uint32_t counter;
        const char* length;
    } cases[] = {{32000, "4"}, {8000, "1"}, {7999, "0"}, {0xFFFFFFFFu, "536870"}};
    for (const auto& c : cases) {
        env.printer.update([&](SimState& s) { s.keyZone.maintenanceCounter = c.counter; });
        env.printer.clearRecord();
        QString length, error;
        EXPECT_TRUE(ReadPrintLength(true, &length, &error)) << error.toStdString();
        EXPECT_EQ(length, c.length);
        EXPECT_EQ(sent(), hex("1D6732001400"));
        EXPECT_FALSE(env.printer.connected()); // closed again
    }
}

TEST_F(SharedKeyTest, ReadPrintLengthFailures) {
    writeLanguage();
    QString length, error;
    // A reply cut short after 2 bytes fails the read: the length falls back to "0" and the error
    // comes from the language file.
    env.printer.setFault(VirtualPrinter::Fault::PartialReply, 2);
    EXPECT_FALSE(ReadPrintLength(true, &length, &error));
    EXPECT_EQ(length, "0");
    EXPECT_EQ(error, "Read failed");
    EXPECT_FALSE(env.printer.connected());

    // Without opening, the write fails and the error carries the numeric result code.
    EXPECT_FALSE(ReadPrintLength(false, &length, &error)); // not open: the write fails
    EXPECT_EQ(error, "Error Code:" + QString::number(SdkResult::NotOpen));

    env.printer.setFault(VirtualPrinter::Fault::BusyPort);
    // The open failure becomes the error text instead of a prompt box, leaving display to the
    // caller.
    EXPECT_FALSE(ReadPrintLength(true, &length, &error));
    EXPECT_EQ(error, "Open failed:3");
    EXPECT_TRUE(env.prompts.boxes.empty()); // the caller shows it
}
} // namespace
