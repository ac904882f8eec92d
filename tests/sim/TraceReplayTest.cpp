// The recorded-trace printer behind `prtsim --replay`: reading the pcapng file and answering each request
// with what followed it in the recording, on a clock of the test's own.
#include "TraceReplay.h"
#include "diag/PcapngBlocks.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {
using Clock = TraceReplay::Clock;
using Direction = Pcapng::Direction;

// A trace file built packet by packet: interfaces, then packets at given milliseconds.
struct TraceBuilder {
    // Every file starts with the section header; interfaces then take ids 0, 1, … in the order
    // they are added, which the packets' interfaceId refers to.
    QByteArray bytes = Pcapng::sectionHeader(QStringLiteral("test"));
    TraceBuilder& interface(const QString& name = QStringLiteral("NET,10.0.0.2")) {
        bytes += Pcapng::interfaceDescription(Pcapng::kLinkTypeUser0, name, QStringLiteral("NET"));
        return *this;
    }
    // A write of the tool, which the replay takes as a request; times go in as microseconds, so 5
    // ms is stored as 5000.
    TraceBuilder& out(const QByteArray& data, int ms, int interfaceId = 0) {
        bytes += Pcapng::enhancedPacket(std::uint32_t(interfaceId), std::uint64_t(ms) * 1000, data,
                                        Direction::Outbound);
        return *this;
    }
    // Printer output, the replies; one on an interface before any write there is what the printer
    // says on connecting.
    TraceBuilder& in(const QByteArray& data, int ms, int interfaceId = 0) {
        bytes += Pcapng::enhancedPacket(std::uint32_t(interfaceId), std::uint64_t(ms) * 1000, data,
                                        Direction::Inbound);
        return *this;
    }
    // A parse failure records a test failure and yields an empty TraceFile, so the test goes on
    // without packets.
    TraceFile trace() const {
        QString error;
        const auto t = TraceFile::parse(bytes, &error);
        EXPECT_TRUE(t) << error.toStdString();
        return t.value_or(TraceFile{});
    }
};

// The replaying printer on a clock the test moves, its reports collected.
struct Replay {
    // The clock starts at its epoch and moves only through wait; with factor 0 every reply is due
    // at once, and the first connection, answered from interface 0, is opened here.
    explicit Replay(const TraceFile& trace) : printer(trace) {
        printer.setClock([this] { return now; });
        printer.setReport([this](const QString& line) { reports << line; });
        printer.setDelayFactor(0); // the tests of the delays set theirs
        printer.acceptConnection();
    }
    // Reads only what is due at `now`, so with a factor above 0 a reply not yet due reads as empty
    // and comes later through readable.
    QByteArray ask(const QByteArray& request) {
        printer.deliver(reinterpret_cast<const unsigned char*>(request.constData()),
                        std::size_t(request.size()));
        return readable();
    }
    QByteArray readable() {
        unsigned char buffer[4096];
        const std::size_t n = printer.fetch(buffer, sizeof buffer, -1);
        return QByteArray(reinterpret_cast<const char*>(buffer), qsizetype(n));
    }
    // Only moves the clock; replies that fall due show up on the next read.
    void wait(int ms) { now += std::chrono::milliseconds(ms); }

    Clock::time_point now{};
    TraceReplay printer;
    QStringList reports;
};

QByteArray block(QByteArray body) {
    // 0x78, the body, then the 16-bit sum of all bytes including the 0x78, low byte first: body 01
    // gives 78 01 79 00.
    body.prepend('\x78');
    quint16 sum = 0;
    for (char c : body)
        sum = quint16(sum + std::uint8_t(c));
    return body + char(sum & 0xFF) + char(sum >> 8);
}
} // namespace

TEST(TraceFile, ReadsInterfacesPacketsTimesAndDirections) {
    const TraceFile t =
        TraceBuilder().interface("NET,10.0.0.2").interface("COM1").out("ab", 5, 1).in("c", 7).trace();
    ASSERT_EQ(t.interfaces.size(), 2u);
    EXPECT_EQ(t.interfaces[1].name, "COM1");
    EXPECT_EQ(t.interfaces[0].linkType, 147);
    ASSERT_EQ(t.packets.size(), 2u);
    EXPECT_EQ(t.packets[0].interfaceId, 1);
    EXPECT_EQ(t.packets[0].direction, TraceFile::Direction::Outbound);
    EXPECT_EQ(t.packets[0].micros, 5000);
    EXPECT_EQ(t.packets[1].direction, TraceFile::Direction::Inbound);
    EXPECT_EQ(t.packets[1].data, "c");
}

TEST(TraceFile, KeepsWhatCameBeforeALastBlockCutOffAndRefusesOtherFiles) {
    TraceBuilder b;
    b.interface().out("ab", 1).out("cd", 2);
    QString error;
    // Cutting 5 bytes breaks only the second packet's block; the first packet is kept and the
    // parse succeeds.
    const auto cut = TraceFile::parse(b.bytes.chopped(5), &error);
    ASSERT_TRUE(cut) << error.toStdString();
    EXPECT_EQ(cut->packets.size(), 1u);

    // Text, nothing at all, and a capture missing its first 4 bytes are each refused with a
    // message.
    for (const QByteArray& bad : {QByteArray("not a capture at all"), QByteArray(), b.bytes.mid(4)}) {
        SCOPED_TRACE(bad.left(8).toHex().toStdString());
        EXPECT_FALSE(TraceFile::parse(bad, &error));
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(TraceReplay, ExchangesJoinTheWritesBeforeEachReplyAndKeepItsPieces) {
    const TraceFile t = TraceBuilder()
                            .interface()
                            .in("hello", 1)
                            .out("A", 10)
                            .out("B", 11)
                            .in("x", 30)
                            .in("y", 35)
                            .out("C", 40)
                            .trace();
    // One list per interface. The greeting is an exchange with an empty request; A and B have no
    // reply between them and join into AB, whose reply keeps both pieces: x 19 ms after B's 11 ms,
    // y 5 ms after x; C has no reply.
    const auto ex = TraceReplay::exchanges(t);
    ASSERT_EQ(ex.size(), 1u);
    ASSERT_EQ(ex[0].size(), 3u);
    EXPECT_EQ(ex[0][0].request, "");
    EXPECT_EQ(ex[0][1].request, "AB");
    ASSERT_EQ(ex[0][1].reply.size(), 2u);
    EXPECT_EQ(ex[0][1].reply[0].delayMicros, 19000);
    EXPECT_EQ(ex[0][1].reply[1].delayMicros, 5000);
    EXPECT_EQ(ex[0][2].request, "C");
    EXPECT_TRUE(ex[0][2].reply.empty());
}

TEST(TraceReplay, ARequestRecordedTwiceGetsItsRepliesInOrderThenNothing) {
    Replay r(TraceBuilder()
                 .interface()
                 .out("Q", 0)
                 .in("first", 0)
                 .out("R", 1)
                 .in("other", 1)
                 .out("Q", 2)
                 .in("second", 2)
                 .trace());
    // Each Q gets the next reply recorded for Q, whatever was asked between; the third finds none
    // and is reported by its bytes in hex.
    EXPECT_EQ(r.ask("Q"), "first");
    EXPECT_EQ(r.ask("Q"), "second"); // out of the recorded order: R was not asked
    EXPECT_EQ(r.ask("R"), "other");
    EXPECT_EQ(r.ask("Q"), "");
    EXPECT_EQ(r.reports, QStringList{"replay: no recorded reply to 51"});
}

TEST(TraceReplay, RequestsMatchHoweverTheBytesArrive) {
    Replay r(
        TraceBuilder().interface().out("get", 0).out("key", 1).in("1", 2).out("ping", 3).in("2", 4).trace());
    // get and key join into getkey, having no reply between them; ge and getk are not yet a whole
    // request, so nothing comes and nothing is reported, and eyping completes getkey then ping.
    EXPECT_EQ(r.ask("ge"), "");
    EXPECT_EQ(r.ask("tk"), "");
    EXPECT_EQ(r.ask("eyping"), "12");
    EXPECT_TRUE(r.reports.isEmpty());
}

TEST(TraceReplay, UnrecordedBytesAndAnUnfinishedRequestAtHangUpAreReported) {
    Replay r(TraceBuilder().interface().out("ABCD", 0).in("ok", 1).trace());
    // Bytes no recorded request starts with are reported at once; AB starts ABCD, so it waits, and
    // is reported only at hang-up.
    EXPECT_EQ(r.ask(QByteArray("\x10\x04\x01", 3)), "");
    EXPECT_EQ(r.ask("AB"), "");
    r.printer.hangUp();
    EXPECT_EQ(r.reports,
              (QStringList{"replay: no recorded reply to 10 04 01", "replay: no recorded reply to 41 42"}));

    Replay big(TraceBuilder().interface().out("x", 0).trace());
    // A long request is cut short in its report, which ends with its length.
    big.ask(QByteArray(100, 'z'));
    ASSERT_EQ(big.reports.size(), 1);
    EXPECT_TRUE(big.reports[0].endsWith("7a 7a ... (100 bytes)")) << big.reports[0].toStdString();
}

TEST(TraceReplay, StarsOfARedactedTraceMatchTheSecretSent) {
    const QByteArray starredBlock = block(QByteArray("\x01name\0***\0", 10));
    Replay r(TraceBuilder()
                 .interface()
                 .out("setval \"wifi_pwd\" \"******\"", 0)
                 .in("OK", 1)
                 .out(starredBlock, 2)
                 .in("stored", 3)
                 .out(block(QByteArray("\x01name\0abc\0", 10)), 4)
                 .in("plain", 5)
                 .trace());
    const struct {
        const char* name;
        QByteArray request, reply;
    } cases[] = {
        {"a password of the same length", "setval \"wifi_pwd\" \"secret\"", "OK"},
        {"a block with the PIN and so another checksum",
         block(QByteArray("\x01name\0"
                          "123\0",
                          10)),
         "stored"},
        {"a block without stars must match whole", block(QByteArray("\x01name\0abd\0", 10)), ""},
        {"the same block exactly", block(QByteArray("\x01name\0abc\0", 10)), "plain"},
    };
    // One connection, in order: six stars match the six letters of secret; the PIN block matches
    // although its last two bytes, the sum, differ from the starred block's; abd against abc gets
    // nothing and the only report.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(r.ask(c.request), c.reply);
    }
    EXPECT_EQ(r.reports.size(), 1);
}

TEST(TraceReplay, RepliesComeAfterTheRecordedDelaysTimesTheFactor) {
    // Q at 100 ms, replies at 150 and 170: waits of 50 and 20 ms at factor 1, 25 for the first at
    // 0.5, none at 0.
    const TraceFile t = TraceBuilder().interface().out("Q", 100).in("ab", 150).in("cd", 170).trace();
    Replay recorded(t);
    recorded.printer.setDelayFactor(1);
    EXPECT_EQ(recorded.ask("Q"), "");
    EXPECT_EQ(recorded.printer.msUntilNextReply(), 50);
    recorded.wait(50);
    EXPECT_EQ(recorded.readable(), "ab");
    EXPECT_EQ(recorded.printer.msUntilNextReply(), 20);
    recorded.wait(20);
    EXPECT_EQ(recorded.readable(), "cd");
    // -1: nothing is pending.
    EXPECT_EQ(recorded.printer.msUntilNextReply(), -1);

    Replay halved(t);
    halved.printer.setDelayFactor(0.5);
    halved.ask("Q");
    EXPECT_EQ(halved.printer.msUntilNextReply(), 25);

    Replay immediate(t);
    immediate.printer.setDelayFactor(0);
    EXPECT_EQ(immediate.ask("Q"), "abcd");
}

TEST(TraceReplay, EachConnectionIsAnsweredFromItsOwnInterface) {
    Replay r(TraceBuilder()
                 .interface("first")
                 .interface("second")
                 .in("hello", 0, 1)
                 .out("Q", 1, 0)
                 .in("one", 2, 0)
                 .out("Q", 3, 1)
                 .in("two", 4, 1)
                 .trace());
    // Each connection replays the next interface; the second's greeting hello is due on
    // connecting, and a third, beyond the trace, gets nothing and the only report.
    EXPECT_EQ(r.ask("Q"), "one");
    r.printer.hangUp();
    r.printer.acceptConnection();
    EXPECT_EQ(r.readable(), "hello"); // said on connecting
    EXPECT_EQ(r.ask("Q"), "two");
    r.printer.hangUp();
    r.printer.acceptConnection(); // beyond the trace: nothing recorded
    EXPECT_EQ(r.ask("Q"), "");
    EXPECT_EQ(r.reports.size(), 1);
}
