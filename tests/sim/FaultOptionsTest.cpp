/*
 * Exercises the simulator's fault options end to end. Each option text goes through parseFault,
 * the result is applied to a VirtualPrinter and its BlockHandler with applyFault, and requests
 * driven through the printer show what it sends back. Rig does this for a KV-PX60 on a virtual
 * clock, so held replies are released by advancing the clock; the Wi-Fi test builds a KV-RK10 the
 * same way. Other tests check the parser's error texts and that the help text and parser agree on
 * the fault names.
 */
#include "FaultOptions.h"
#include "BlockHandler.h"
#include "ModelProfile.h"
#include "VirtualPrinter.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

// prtsim --fault: the parser and what each fault makes the printer send.
namespace {
QByteArray hex(const char* text) {
    return QByteArray::fromHex(text);
}

const QByteArray kStatus = hex("100401");
const QByteArray kSetKey = hex("1B1C2620563120 7365746B6579 0D0A 00 CF00 02 5000"); // key 207 = 80
const QByteArray kGetName = hex("1B1C2620563120 6765746B6579 0D0A 01 6800 0A");     // key 104, 10 bytes
const QByteArray kSave = hex("1B1C2620563120") + "do \"save_param_zone\"\r\n";
const QByteArray kWifiRead = hex("1B1C2620563120") + "do \"wifi_read_params\"\r\n";
const QByteArray kBlockRead = hex("1262");

// A KV-PX60 (CPCL, acknowledging) with the block handler, on a virtual clock, faults from option texts.
struct Rig {
    // The handler is registered before any fault is applied, and faults are applied in the order
    // given.
    explicit Rig(const QStringList& faults) {
        auto handler = std::make_unique<BlockHandler>(*findProfile("KV-PX60"));
        // The raw pointer is taken before the move, since the unique_ptr is empty afterwards.
        block = handler.get();
        printer.registerHandler(std::move(handler));
        // The clock reads the member on every call, so tests advance time by changing rig.now; the
        // lambda holds this, so a Rig must stay where it was built.
        printer.setTimeSource([this] { return now; });
        for (const QString& text : faults) {
            QString error;
            const auto choice = parseFault(text, &error);
            EXPECT_TRUE(choice) << error.toStdString();
            // A text that fails to parse fails the test, but the remaining faults are still
            // applied.
            if (choice) applyFault(*choice, printer, *block);
        }
    }
    // One delivery, then one fetch of whatever the printer has ready at the current clock time.
    QByteArray exchange(const QByteArray& request) {
        printer.deliver(reinterpret_cast<const unsigned char*>(request.constData()),
                        std::size_t(request.size()));
        return fetch();
    }
    QByteArray fetch() {
        unsigned char buf[1024];
        // At most 1024 bytes per fetch, enough for a whole 256-byte block.
        const std::size_t n = printer.fetch(buf, sizeof buf, -1);
        return QByteArray(reinterpret_cast<char*>(buf), qsizetype(n));
    }
    std::uint32_t now = 1000;
    VirtualPrinter printer{*findProfile("KV-PX60")};
    BlockHandler* block = nullptr; // owned by the printer
};
} // namespace

TEST(FaultOptions, EachFaultChangesWhatThePrinterSends) {
    // The KV-PX60 handler is expected to send this default block, so the block faults are judged
    // against it.
    const QByteArray block = BlockHandler::defaultBlock(256);
    // "now" is fetched right after the request and "later" after one more second. short and
    // block-short cut a reply to N bytes, and late holds it N ms. block-pieces sends N bytes now
    // and the rest later, but with block-short=150 the rest stops at byte 150. The setkey reply is
    // the key's two bytes and a status byte: ack-status puts N in the status, while ack-echo adds
    // N to the key, so 207 becomes 208 (D0) or 206 (CE). save-status=49 answers the ASCII digit
    // "1".
    const struct {
        const char* name;
        QStringList faults;
        QByteArray request, now, later; // later: what became readable one second on
    } cases[] = {
        {"no fault", {}, kStatus, hex("16"), {}},
        {"no-reply", {"no-reply"}, kStatus, {}, {}},
        {"short", {"short=3"}, kGetName, "Pri", {}},
        {"late", {"late=500"}, kStatus, {}, hex("16")},
        {"late and short together", {"late=500", "short=2"}, kGetName, {}, "Pr"},
        {"ack-status", {"ack-status=1"}, kSetKey, hex("CF0001"), {}},
        {"ack-echo", {"ack-echo=1"}, kSetKey, hex("D00000"), {}},
        {"ack-echo below the key", {"ack-echo=-1"}, kSetKey, hex("CE0000"), {}},
        {"no-ack", {"no-ack"}, kSetKey + kSave, {}, {}},
        {"save-status", {"save-status=49"}, kSave, "1", {}},
        {"ng", {"ng"}, kWifiRead, "NG", {}},
        {"block-short", {"block-short=10"}, kBlockRead, block.left(10), {}},
        {"block-pieces", {"block-pieces=100"}, kBlockRead, block.left(100), block.mid(100)},
        {"block-short and block-pieces",
         {"block-pieces=100", "block-short=150"},
         kBlockRead,
         block.left(100),
         block.mid(100, 50)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(c.faults);
        ASSERT_TRUE(rig.printer.acceptConnection());
        EXPECT_EQ(rig.exchange(c.request).toHex(), c.now.toHex());
        // One second on the virtual clock is past anything late=500 holds.
        rig.now += 1000;
        EXPECT_EQ(rig.fetch().toHex(), c.later.toHex());
    }
}

TEST(FaultOptions, ConnectionAndBlockFaults) {
    {
        Rig rig({"drop-after=5"});
        ASSERT_TRUE(rig.printer.acceptConnection());
        EXPECT_EQ(rig.exchange(kStatus), hex("16"));    // 3 bytes: still answered
        EXPECT_EQ(rig.exchange(kStatus), QByteArray()); // 6: the line is cut, unanswered
        EXPECT_FALSE(rig.printer.connected());
        ASSERT_TRUE(rig.printer.acceptConnection()); // every connection gets its 5 bytes
        EXPECT_EQ(rig.exchange(kStatus), hex("16"));
    }
    {
        Rig rig({"busy"});
        EXPECT_FALSE(rig.printer.acceptConnection());
    }
    {
        // block-first-byte sends byte 0 as zero but recomputes the trailing little-endian sum over
        // bytes 0..253, so only a content check can notice.
        Rig rig({"block-first-byte"});
        ASSERT_TRUE(rig.printer.acceptConnection());
        const QByteArray b = rig.exchange(kBlockRead);
        ASSERT_EQ(b.size(), 256);
        EXPECT_EQ(b.at(0), 0);
        quint16 sum = 0;
        for (char c : b.first(254))
            sum = quint16(sum + static_cast<unsigned char>(c));
        EXPECT_EQ(static_cast<unsigned char>(b.at(254)), sum & 0xFF); // the sum still matches
        EXPECT_EQ(static_cast<unsigned char>(b.at(255)), sum >> 8);
    }
    {
        Rig rig({"block-checksum"});
        ASSERT_TRUE(rig.printer.acceptConnection());
        const QByteArray good = BlockHandler::defaultBlock(256);
        const QByteArray b = rig.exchange(kBlockRead);
        EXPECT_EQ(b.first(254), good.first(254));
        // block-checksum leaves the data alone and adds one to the checksum's low byte.
        EXPECT_EQ(static_cast<unsigned char>(b.at(254)), static_cast<unsigned char>(good.at(254) + 1));
    }
}

TEST(FaultOptions, BadOptionsNameTheProblem) {
    // Names match case-sensitively, and an empty value after '=' is still a bad number. Each value
    // fault has its own range: 1..65535 for short and block-pieces, 0..600000 for late, 0..255 for
    // ack-status and 0..2147483647 for drop-after. A value too large for any integer is reported
    // against the range.
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"nonsense", "unknown fault \"nonsense\" (known: no-reply, short, late,"},
        {"", "unknown fault \"\""},
        {"No-Reply", "unknown fault \"No-Reply\""},
        {"short", "fault \"short\" needs a value: short=N"},
        {"busy=1", "fault \"busy\" takes no value"},
        {"short=0", "fault \"short\": \"0\" is not a whole number from 1 to 65535"},
        {"short=", "fault \"short\": \"\" is not a whole number"},
        {"late=abc", "fault \"late\": \"abc\" is not a whole number from 0 to 600000"},
        {"late=1.5", "is not a whole number"},
        {"ack-status=256", "from 0 to 255"},
        {"drop-after=-1", "from 0 to 2147483647"},
        {"block-pieces=99999999999", "from 1 to 65535"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QString error;
        EXPECT_FALSE(parseFault(c.text, &error));
        // Only a fragment of each message is matched, so the wording around it may change.
        EXPECT_TRUE(error.contains(c.message)) << error.toStdString();
    }
}

// Every fault the help lists is accepted in the form it shows, and the help lists the faults that the
// tests of the tool inject.
TEST(FaultOptions, HelpAndParserAgree) {
    QStringList listed;
    for (const QString& line : faultHelp().split('\n', Qt::SkipEmptyParts)) {
        // The usage is the first word of each non-empty help line, and the fault's name is the
        // part before any '='.
        const QString usage = line.trimmed().section(' ', 0, 0);
        listed << usage.section('=', 0, 0);
        QString error;
        // A trailing uppercase placeholder such as =N becomes =1, which lies inside every range
        // the test above shows; options without a value are parsed as listed.
        EXPECT_TRUE(parseFault(QString(usage).replace(QRegularExpression("=[A-Z]+$"), "=1"), &error))
            << usage.toStdString() << ": " << error.toStdString();
    }
    for (const char* name : {"no-reply", "short", "late", "drop-after", "busy", "ack-status", "ack-echo",
                             "no-ack", "block-first-byte", "block-checksum", "block-pieces", "block-short",
                             "scan-late", "scan-short", "drop-after-setkey"})
        EXPECT_TRUE(listed.contains(name)) << name;
}

// The Wi-Fi faults of the KV-RK10: its scan's answer late or cut to 5 bytes; a hang-up after the n-th
// setkey of a connection (the next connection is served again).
TEST(FaultOptions, WifiScanAndSetkeyFaults) {
    const QByteArray scan = hex("1B1C2620563120") + "do \"wifi_scan\"\r\n";
    const QByteArray setkey = hex("1B1C2620563120 7365746B6579 0D0A 01 7800 01 01");
    // The printer sits in a unique_ptr and the clock in a shared_ptr so both outlive the lambda;
    // the time source shares the counter, and the caller advances it through the returned pointer.
    const auto rk10 = [](const QStringList& faults) {
        auto printer = std::make_unique<VirtualPrinter>(*findProfile("KV-RK10"));
        auto now = std::make_shared<std::uint32_t>(1000);
        printer->setTimeSource([now] { return *now; });
        BlockHandler block(*findProfile("KV-RK10"));
        for (const QString& text : faults) {
            QString error;
            const auto choice = parseFault(text, &error);
            EXPECT_TRUE(choice) << error.toStdString();
            if (choice) applyFault(*choice, *printer, block);
        }
        EXPECT_TRUE(printer->acceptConnection());
        return std::make_pair(std::move(printer), now);
    };
    const auto exchange = [](VirtualPrinter& p, const QByteArray& request) {
        p.deliver(reinterpret_cast<const unsigned char*>(request.constData()), std::size_t(request.size()));
        unsigned char buf[1024];
        return QByteArray(reinterpret_cast<char*>(buf), qsizetype(p.fetch(buf, sizeof buf, -1)));
    };
    {
        auto [p, now] = rk10({});
        EXPECT_TRUE(exchange(*p, scan).startsWith("[SSID]:Office [AUTH]:3 [RSSI]:-40\n"));
    }
    {
        auto [p, now] = rk10({"scan-late=500"});
        // scan-late=500 holds the whole scan answer; advancing exactly 500 ms releases it, and an
        // empty request then only fetches.
        EXPECT_TRUE(exchange(*p, scan).isEmpty());
        *now += 500;
        EXPECT_TRUE(exchange(*p, {}).startsWith("[SSID]:Office"));
    }
    {
        auto [p, now] = rk10({"scan-short"});
        // scan-short cuts the answer to its first five bytes.
        EXPECT_EQ(exchange(*p, scan), "[SSID");
    }
    {
        // The second setkey on a connection triggers the hang-up; a new connection counts from
        // zero, so its first setkey is answered again.
        auto [p, now] = rk10({"drop-after-setkey=2"});
        EXPECT_EQ(exchange(*p, setkey).toHex(), "780000");
        EXPECT_TRUE(p->connected());
        EXPECT_TRUE(exchange(*p, setkey).isEmpty()); // the hang-up takes the answer with it
        EXPECT_FALSE(p->connected());
        ASSERT_TRUE(p->acceptConnection());
        EXPECT_EQ(exchange(*p, setkey).toHex(), "780000");
        EXPECT_TRUE(p->connected());
    }
}

// The download faults: which reply the first DC2 F packet gets, and the handshake, space and delete faults.
TEST(FaultOptions, DownloadFaults) {
    // The packet is ten header bytes and three data bytes padded with 0xFF to the profile's packet
    // size, followed by the 16-bit sum of all of them, low byte first.
    const int p = findProfile("KV-PX60")->fontPacketSize;
    QByteArray packet = hex("DDCCBBAA 00000000 0300") + "abc" + QByteArray(p - 3, char(0xFF));
    quint16 sum = 0;
    for (char c : packet)
        sum = quint16(sum + static_cast<unsigned char>(c));
    packet += char(sum & 0xFF);
    packet += char(sum >> 8);
    // The reply: the packet's first 8 bytes, status 00 00, the sum of its bytes 0..9.
    const auto reply = [](QByteArray first8, bool sumOff) {
        first8 += hex("0000");
        // Starting at 1 makes the checksum one too high for the packet-sum case.
        quint16 s = sumOff ? 1 : 0;
        for (char c : first8)
            s = quint16(s + static_cast<unsigned char>(c));
        return first8 + char(s & 0xFF) + char(s >> 8);
    };
    const QByteArray good = reply(packet.first(8), false);
    QByteArray echoed = packet.first(8);
    echoed[4] = char(0xFF); // index 0 answered as index -1
    const QByteArray wrongEcho = reply(echoed, false);
    const QByteArray wrongSum = reply(packet.first(8), true);
    const QByteArray dc2f = hex("1246");
    // The value names which packet is hit: with =1 the first packet gets the faulty reply, while
    // packet-echo=2 leaves it the good one. packet-short keeps 6 of the 12 reply bytes, and
    // packet-no-reply and packet-late send nothing by the fetch. packet-drop also cuts the line,
    // and download-no-ok withholds the handshake's OK, after which the packet gets no reply.
    const struct {
        const char* fault;
        QByteArray reply;
        bool connected;
    } cases[] = {
        {"packet-echo=1", wrongEcho, true},
        {"packet-sum=1", wrongSum, true},
        {"packet-short=1", good.left(6), true},
        {"packet-no-reply=1", {}, true},
        {"packet-late=1", {}, true},
        {"packet-drop=1", {}, false},
        {"packet-echo=2", good, true},
        {"download-no-ok", {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        Rig rig({c.fault});
        ASSERT_TRUE(rig.printer.acceptConnection());
        // The DC2 F handshake is answered with "OK" unless download-no-ok is set.
        const bool handshake = rig.exchange(dc2f) == "OK";
        EXPECT_EQ(handshake, c.fault != QLatin1String("download-no-ok"));
        const QByteArray reply = rig.exchange(packet);
        EXPECT_EQ(reply.toHex(), c.reply.toHex());
        EXPECT_EQ(rig.printer.connected(), c.connected);
    }
    const QByteArray prefix = hex("1B1C2620563120");
    // Two faults on one Rig: store-full for the capacity query and delete-no-ok for the font
    // delete.
    Rig full({"store-full", "delete-no-ok"});
    ASSERT_TRUE(full.printer.acceptConnection());
    // The expected capacity answer is two bytes, the digit 0 and a zero byte.
    EXPECT_EQ(full.exchange(prefix + "getval \"remain_capacity\"\r\n"), QByteArray("0", 2));
    EXPECT_EQ(full.exchange(prefix + "do \"delete\" \"fonts\" \"E_a.ttf\"\r\n"), QByteArray());
}
