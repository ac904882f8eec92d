#include "LinkProfile.h"
#include "ModelProfile.h"
#include "VirtualPrinter.h"

#include <gtest/gtest.h>
#include <set>

// prtsim --link: the parser, and the delay each link adds to the printer's replies on a virtual clock.
namespace {
using Kind = LinkProfile::Kind;

LinkProfile linkOf(const char* text, std::uint32_t start = LinkProfile::kDefaultJitterStart) {
    QString error;
    auto link = parseLink(QString::fromLatin1(text), &error);
    EXPECT_TRUE(link) << error.toStdString();
    LinkProfile result = link.value_or(LinkProfile{});
    result.jitterStart = start;
    return result;
}

// A printer served over `link`, on a virtual clock.
struct LinkRig {
    explicit LinkRig(const LinkProfile& link, int lateMs = -1) {
        printer.setTimeSource([this] { return now; });
        printer.setLink(link);
        if (lateMs >= 0) printer.setFault(VirtualPrinter::Fault::LateReply, lateMs);
        EXPECT_TRUE(printer.acceptConnection());
    }
    QByteArray fetch() {
        unsigned char buf[256];
        const std::size_t n = printer.fetch(buf, sizeof buf, -1);
        return QByteArray(reinterpret_cast<char*>(buf), qsizetype(n));
    }
    // Queues `reply` now; the milliseconds until all of it was read, the clock going on 1 ms at a time.
    int delayOf(const QByteArray& reply) {
        printer.queueReply(reply);
        const std::uint32_t start = now;
        QByteArray got = fetch();
        while (got.size() < reply.size() && now - start < 100000) {
            ++now;
            got += fetch();
        }
        EXPECT_EQ(got, reply);
        return int(now - start);
    }
    std::uint32_t now = 5000;
    VirtualPrinter printer{*findProfile("KV-PX60")};
};
} // namespace

TEST(LinkProfile, ParsesTheLinkKinds) {
    const struct {
        const char* text;
        Kind kind;
        int baud;
    } good[] = {
        {"tcp", Kind::Tcp, 0},         {"usb", Kind::Usb, 0},
        {"bt", Kind::Bluetooth, 0},    {"serial:9600", Kind::Serial, 9600},
        {"serial:1", Kind::Serial, 1}, {"serial:4000000", Kind::Serial, 4000000},
    };
    for (const auto& c : good) {
        SCOPED_TRACE(c.text);
        QString error;
        const auto link = parseLink(QString::fromLatin1(c.text), &error);
        ASSERT_TRUE(link) << error.toStdString();
        EXPECT_EQ(link->kind, c.kind);
        EXPECT_EQ(link->baud, c.baud);
        EXPECT_EQ(link->jitterStart, LinkProfile::kDefaultJitterStart);
    }
    for (const char* bad : {"serial:0", "serial:-9600", "serial:4000001", "serial:96k", "serial:", "serial",
                            "foo", "", "BT", "bt:1", "tcp "}) {
        SCOPED_TRACE(bad);
        QString error;
        EXPECT_FALSE(parseLink(QString::fromLatin1(bad), &error));
        EXPECT_TRUE(error.contains(QString::fromLatin1(bad))) << error.toStdString();
    }
}

// tcp adds nothing, usb a millisecond, a serial line the bytes' time; the late fault comes on top.
TEST(LinkProfile, EachLinkAddsItsDelayAndTheLateFaultComesOnTop) {
    const struct {
        const char* link;
        int lateMs; // -1: no late fault
        int expectedMs;
    } cases[] = {
        {"tcp", -1, 0},    {"usb", -1, 1},    {"serial:10000", -1, 4}, // 1 ms a byte, 4 bytes
        {"tcp", 200, 200}, {"usb", 200, 201}, {"serial:10000", 200, 204},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.link) + " late " + std::to_string(c.lateMs));
        LinkRig rig(linkOf(c.link), c.lateMs);
        EXPECT_EQ(rig.delayOf("ABCD"), c.expectedMs);
        EXPECT_EQ(rig.delayOf("EFGH"), c.expectedMs); // each reply, not only the first
    }
}

TEST(LinkProfile, BluetoothDelaysVaryWithinTheirRangeAndRepeatForAStartValue) {
    const auto delays = [](std::uint32_t start) {
        LinkRig rig(linkOf("bt", start));
        std::vector<int> ms;
        for (int i = 0; i < 50; ++i)
            ms.push_back(rig.delayOf("OK"));
        return ms;
    };
    const std::vector<int> first = delays(LinkProfile::kDefaultJitterStart);
    EXPECT_EQ(delays(LinkProfile::kDefaultJitterStart), first);
    EXPECT_NE(delays(7), first);
    for (const int ms : first) {
        EXPECT_GE(ms, LinkProfile::kBluetoothMinMs);
        EXPECT_LE(ms, LinkProfile::kBluetoothMaxMs);
    }
    EXPECT_GT(std::set<int>(first.begin(), first.end()).size(), 10u);

    // Setting the link again starts the delays again.
    LinkRig rig(linkOf("bt"));
    const int firstMs = rig.delayOf("OK");
    rig.printer.setLink(linkOf("bt"));
    EXPECT_EQ(rig.delayOf("OK"), firstMs);
}

// At BAUD a byte takes 10 bits: after t ms, t * BAUD / 10000 bytes have come, across replies made while
// the line still carries earlier ones.
TEST(LinkProfile, SerialRepliesComeAtTheLineRate) {
    for (const int baud : {1200, 9600, 115200}) {
        SCOPED_TRACE(baud);
        LinkProfile link = linkOf("serial:9600");
        link.baud = baud;
        LinkRig rig(link);
        const QByteArray replies[] = {QByteArray(100, 'a'), QByteArray(100, 'b'), QByteArray(100, 'c')};
        const QByteArray all = replies[0] + replies[1] + replies[2];
        rig.printer.queueReply(replies[0]);
        rig.printer.queueReply(replies[1]);
        QByteArray got;
        for (std::uint32_t t = 0; got.size() < all.size(); ++t) {
            rig.now = 5000 + t;
            if (t == 3) rig.printer.queueReply(replies[2]); // the line is still busy at every rate here
            got += rig.fetch();
            const qsizetype expected = std::min<qsizetype>(all.size(), qsizetype(t) * baud / 10000);
            ASSERT_EQ(got.size(), expected) << "at " << t << " ms";
        }
        EXPECT_EQ(got, all);
    }
}

// A reply made after the line went quiet starts at its own time.
TEST(LinkProfile, SerialReplyAfterAQuietLineStartsWhenMade) {
    LinkRig rig(linkOf("serial:9600"));
    EXPECT_EQ(rig.delayOf("AB"), 3); // 1.04 ms a byte
    rig.now += 100;
    EXPECT_EQ(rig.delayOf("CD"), 3);
}

TEST(LinkProfile, RepliesKeepTheirOrder) {
    for (const char* text : {"bt", "usb", "serial:9600"}) {
        SCOPED_TRACE(text);
        LinkRig rig(linkOf(text));
        QByteArray all;
        for (int i = 0; i < 30; ++i) {
            const QByteArray reply = QByteArray::number(i) + ';';
            all += reply;
            rig.printer.queueReply(reply);
            if (i % 3 == 0) ++rig.now; // some made together, some a little later
        }
        QByteArray got;
        for (int step = 0; step < 10000 && got.size() < all.size(); ++step) {
            got += rig.fetch();
            ++rig.now;
        }
        EXPECT_EQ(got, all);
    }
}

// What a waiting reader is told about the next reply byte: -1 with nothing queued, 0 when readable, else
// the milliseconds to wait.
TEST(LinkProfile, TellsWhenTheNextReplyByteComesDue) {
    LinkRig usb(linkOf("usb"));
    EXPECT_EQ(usb.printer.msUntilNextReply(), -1);
    usb.printer.queueReply("OK");
    EXPECT_EQ(usb.printer.msUntilNextReply(), 1);
    ++usb.now;
    EXPECT_EQ(usb.printer.msUntilNextReply(), 0);

    LinkRig serial(linkOf("serial:9600")); // a byte every 1.04 ms: readable in ms 2, 3 and 4
    serial.printer.queueReply("ABC");
    EXPECT_EQ(serial.printer.msUntilNextReply(), 2);
    serial.now += 2;
    EXPECT_EQ(serial.fetch(), "A");
    EXPECT_EQ(serial.printer.msUntilNextReply(), 1);

    LinkRig bt(linkOf("bt"));
    bt.printer.queueReply("OK");
    const int wait = bt.printer.msUntilNextReply();
    bt.now += std::uint32_t(wait - 1);
    EXPECT_EQ(bt.fetch(), "");
    ++bt.now;
    EXPECT_EQ(bt.fetch(), "OK");
}
