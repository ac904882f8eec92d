/*
 * Tests that drive a VirtualPrinter, mostly on the KV-PX60 profile, with literal frames: binary
 * getkey/setkey behind a fixed prefix, quoted text commands after the same prefix, CPCL utility
 * blocks and GS commands. The fixture connects in SetUp, feeds bytes through deliver and reads the
 * queued answer with fetch. Assertions then check the reply bytes, the recorded commands and the
 * key zone in the printer's state. Values set through update, such as the ack status, echo offset,
 * save status byte, confirmNg or maintenance counter, change how later frames are answered, so
 * each test sets them before sending.
 */
#include "ModelProfile.h"
#include "StateFile.h"
#include "VirtualPrinter.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The virtual printer's key protocol, fed with literal bytes (never with the tool's encoder).
namespace {
// QByteArray::fromHex skips characters that are not hex digits, so the spaces in the literals
// below only group a frame's fields.
QByteArray hex(const char* text) {
    return QByteArray::fromHex(text);
}
// Every binary and text command starts with these bytes; a text command's words follow them
// directly.
const QByteArray kPrefix = hex("1B1C2620563120");

class KeyHandlerTest : public ::testing::Test {
protected:
    // An ASSERT in SetUp ends the test, so no test body runs against a printer that refused the
    // connection.
    void SetUp() override { ASSERT_TRUE(printer.acceptConnection()); }
    void send(const QByteArray& bytes) {
        printer.deliver(reinterpret_cast<const unsigned char*>(bytes.constData()), std::size_t(bytes.size()));
    }
    // Byte by byte, as a slow line delivers it.
    void sendInPieces(const QByteArray& bytes) {
        for (char c : bytes)
            send(QByteArray(1, c));
    }
    // One fetch into a 600-byte buffer, so a longer reply would be cut; nothing queued gives an
    // empty array.
    QByteArray reply() {
        unsigned char buf[600];
        const std::size_t n = printer.fetch(buf, sizeof buf, -1);
        return QByteArray(reinterpret_cast<char*>(buf), qsizetype(n));
    }
    KeyZone zone() const { return printer.state().keyZone; }
    // Built before SetUp runs; findProfile's result is dereferenced without a check, so the
    // profile must exist.
    VirtualPrinter printer{*findProfile("KV-PX60")};
};

// The frame is prefix, "getkey", CRLF, one byte, a little-endian key number and a length byte; 38
// 01 is key 0x0138 = 312, which matches the recorded "getkey 312", and 7C 00 is key 124.
TEST_F(KeyHandlerTest, GetkeyAnswersTheAskedLengthEvenWhenTheFrameComesInPieces) {
    sendInPieces(hex("1B1C2620563120 6765746B6579 0D0A 01 3801 01"));
    EXPECT_EQ(reply(), hex("01"));                            // the PX60 speaks the ESC style
    send(hex("1B1C2620563120 6765746B6579 0D0A 01 7C00 20")); // text key 124 in a 32-byte field
    EXPECT_EQ(reply(), QByteArray("Office") + QByteArray(26, '\0'));
    send(hex("1B1C2620563120 6765746B6579 0D0A 01 9001 02")); // 4-byte key asked with 2
    EXPECT_EQ(reply(), hex("5802"));
    send(hex("1B1C2620563120 6765746B6579 0D0A 01 FFFF 01")); // unknown key: silence
    EXPECT_EQ(reply(), QByteArray());
    ASSERT_FALSE(printer.commands().empty());
    EXPECT_EQ(printer.commands().front().kind, "getkey 312");
}

// The ack is CF followed by the status as two bytes, and the echo offset is added to the first
// byte, so offset 1 gives D0. Key CF 00 is 207, and status 1 leaves it unstored.
TEST_F(KeyHandlerTest, SetkeyStoresAndAcknowledgesWithTheConfiguredStatus) {
    const struct {
        int status;
        int echoOffset;
        QByteArray ack;
        bool stored;
    } cases[] = {{0, 0, hex("CF0000"), true},
                 {4, 0, hex("CF0004"), true},
                 {1, 0, hex("CF0001"), false},
                 {0, 1, hex("D00000"), true}};
    for (const auto& c : cases) {
        // Keys are cleared before each case so that the stored check reflects only that case's
        // frame.
        printer.setKeys({});
        printer.update([&](SimState& s) {
            s.keyZone.ackStatus = c.status;
            s.keyZone.echoOffset = c.echoOffset;
        });
        send(hex("1B1C2620563120 7365746B6579 0D0A 00 CF00 02 5000"));
        EXPECT_EQ(reply(), c.ack);
        EXPECT_EQ(printer.state().keys.count(207) == 1, c.stored);
    }
    // All four setkey frames are logged as writes, the refused one too; the 00 byte after CRLF is
    // what the write records as its area.
    const KeyZone z = zone();
    ASSERT_EQ(z.writes.size(), 4u);
    EXPECT_EQ(z.writes[0].area, 0);
    EXPECT_EQ(z.writes[0].value, hex("5000"));
}

TEST_F(KeyHandlerTest, ModelsThatDoNotAcknowledgeStaySilent) {
    // The PX40 sends no reply but still stores key CB 00 = 203.
    VirtualPrinter px40(*findProfile("KV-PX40"));
    ASSERT_TRUE(px40.acceptConnection());
    const QByteArray frame = hex("1B1C2620563120 7365746B6579 0D0A 01 CB00 01 05");
    px40.deliver(reinterpret_cast<const unsigned char*>(frame.constData()), std::size_t(frame.size()));
    unsigned char buf[8];
    EXPECT_EQ(px40.fetch(buf, sizeof buf, -1), 0u);
    EXPECT_EQ(px40.state().keys.at(203), hex("05"));
    const QByteArray save = kPrefix + "do \"save_param_zone\"\r\n";
    px40.deliver(reinterpret_cast<const unsigned char*>(save.constData()), std::size_t(save.size()));
    EXPECT_EQ(px40.fetch(buf, sizeof buf, -1), 0u);
}

TEST_F(KeyHandlerTest, TextCommands) {
    printer.update([](SimState& s) { s.keyZone.saveStatusByte = 0x31; });
    // The single 31 byte comes from save_param_zone; unlock_para adds nothing to the reply.
    send(kPrefix + "do \"unlock_para\"\r\n" + kPrefix + "do \"save_param_zone\"\r\n");
    EXPECT_EQ(reply(), hex("31"));
    sendInPieces(kPrefix + "do \"reset_printer\"\r\n");
    send(kPrefix + "do \"download\" fonts \"E_A.ttf\"\r\n");
    EXPECT_TRUE(zone().unlocked);
    EXPECT_EQ(zone().doCommands,
              QStringList({"unlock_para", "save_param_zone", "reset_printer", "download fonts \"E_A.ttf\""}));

    // getval answers with the stored text plus a terminating NUL, and an unknown name gets no
    // reply at all.
    send(kPrefix + "setval \"wifi_name\" \"Cafe 2\"\r\n" + kPrefix + "getval \"wifi_name\"\r\n");
    EXPECT_EQ(reply(), QByteArray("Cafe 2\0", 7));
    send(kPrefix + "getval \"nothing_here\"\r\n");
    EXPECT_EQ(reply(), QByteArray());
    EXPECT_EQ(zone().setVals, QStringList{"wifi_name=Cafe 2"});

    send(kPrefix + "do \"wifi_update_params\"\r\n");
    EXPECT_EQ(reply(), "OK");
    printer.update([](SimState& s) { s.keyZone.confirmNg = true; });
    send(kPrefix + "do \"wifi_read_params\"\r\n");
    EXPECT_EQ(reply(), "NG");
}

TEST_F(KeyHandlerTest, SelfTestsUtilitiesAndTheMaintenanceCounter) {
    sendInPieces("! UTILITIES\r\nR-SELFPRINT\r\nPRINT\r\n");
    send("! UTILITIES\r\nR-REST_BT\r\nPRINT\r\n");
    // Together with R-SELFPRINT this makes two self-tests, while R-REST_BT is counted only as a
    // utility.
    send(hex("1D2841020000 02"));
    EXPECT_EQ(zone().selfTests, 2);
    EXPECT_EQ(zone().utilities, QStringList({"R-SELFPRINT", "R-REST_BT"}));
    printer.update([](SimState& s) { s.keyZone.maintenanceCounter = 32000; });
    // 32000 is 0x7D00, which comes back as four little-endian bytes: 00 7D 00 00.
    send(hex("1D6732001400"));
    EXPECT_EQ(reply(), hex("007D0000"));
}

// Self-tests and configuration prints come out of the printer: each is recorded on the paper and in
// paper.txt, whichever command language asked for it.
TEST(SimPaper, SelfTestsAndConfigurationPrintsReachThePaper) {
    const struct {
        const char* name;
        const char* model;
        QByteArray bytes;
        const char* kind;
    } cases[] = {
        {"ESC GS ( A", "KV-PX60", hex("1D2841020000 02"), "self-test"},
        {"CPCL utility block", "KV-RK25", "! UTILITIES\r\nR-SELFPRINT\r\nPRINT\r\n", "self-test"},
        {"text command", "KV-RK25", kPrefix + "do \"configguration_page\"\r\n", "configuration page"},
        {"DC2 W", "GB53", hex("1257"), "self-test"},
    };
    // Each case gets a fresh directory and printer, so paper.txt holds only that case's one entry.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        VirtualPrinter printer(*findProfile(c.model));
        printer.update([&](SimState& s) { s.paperDir = dir.path(); });
        ASSERT_TRUE(printer.acceptConnection());
        printer.deliver(reinterpret_cast<const unsigned char*>(c.bytes.constData()),
                        std::size_t(c.bytes.size()));
        const SimState s = printer.state();
        ASSERT_EQ(s.paper.size(), 1u);
        EXPECT_EQ(s.paper[0].kind, c.kind);
        QFile paper(dir.filePath("paper.txt"));
        ASSERT_TRUE(paper.open(QIODevice::ReadOnly));
        EXPECT_EQ(paper.readAll(), QByteArray("--- ") + c.kind + "\n");
    }
}

TEST_F(KeyHandlerTest, ForeignOrBrokenInputIsNotTakenAndDoesNotStall) {
    send(kPrefix + "frobnicate\r\n"); // an unknown word behind the prefix
    send(hex("1B40"));                // ESC @ still reaches the ESC/POS handler
    bool sawEscAt = false;
    for (const auto& c : printer.commands())
        sawEscAt |= c.kind == "ESC @";
    EXPECT_TRUE(sawEscAt);
    // A text line that never ends is given up after a bounded length; later frames are answered.
    send(kPrefix + "getval \"" + QByteArray(1100, 'x'));
    send(hex("1B1C2620563120 6765746B6579 0D0A 01 3801 01"));
    EXPECT_EQ(reply().right(1), hex("01"));
    // A block that ends in anything other than a plain PRINT line adds no self-test.
    send("! UTILITIES\r\nR-SELFPRINT\r\nNOT PRINT\r\n");
    EXPECT_EQ(zone().selfTests, 0);
}

TEST_F(KeyHandlerTest, WrittenKeysSurviveTheStateFile) {
    send(hex("1B1C2620563120 7365746B6579 0D0A 01 CF00 02 5000"));
    reply();
    QTemporaryDir dir;
    const QString path = dir.filePath("state.txt");
    QString error;
    // The written key 207 = 50 00 goes through the state file into a fresh printer, and a 2-byte
    // getkey there must return it.
    ASSERT_TRUE(saveState(path, printer.state().keys, &error)) << error.toStdString();
    VirtualPrinter again(*findProfile("KV-PX60"));
    std::map<int, QByteArray> keys;
    ASSERT_TRUE(loadState(path, &keys, &error));
    again.setKeys(keys);
    ASSERT_TRUE(again.acceptConnection());
    const QByteArray ask = hex("1B1C2620563120 6765746B6579 0D0A 01 CF00 02");
    again.deliver(reinterpret_cast<const unsigned char*>(ask.constData()), std::size_t(ask.size()));
    unsigned char buf[4];
    ASSERT_EQ(again.fetch(buf, sizeof buf, -1), 2u);
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(buf), 2), hex("5000"));
}
} // namespace
