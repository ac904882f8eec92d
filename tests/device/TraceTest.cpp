#include "device/BlockExchange.h"
#include "device/KeyNumbers.h"
#include "device/KeyProtocol.h"
#include "device/TraceRedaction.h"
#include "device/WireTrace.h"
#include "support/PcapngReader.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using TraceRedaction::Reply;

namespace {
QByteArray field(const QByteArray& text, int size = 32) {
    return text + QByteArray(size - text.size(), '\0');
}
QByteArray stars(int n) {
    return QByteArray(n, '*');
}
} // namespace

// Requests that carry or ask for a password or PIN: what the trace shows of them and of their reply.
TEST(TraceRedaction, SecretsInRequestsAndRepliesBecomeStars) {
    using namespace KeyProtocol;
    const struct {
        const char* name;
        QByteArray request;
        QByteArray shown;
        Reply reply;
    } cases[] = {
        {"setkey of the station password", setKeyFrame(1, ParamKey::StaPassword, field("hunter22")),
         setKeyFrame(1, ParamKey::StaPassword, field(stars(8))), Reply::Plain},
        {"setkey of the Bluetooth PIN", setKeyFrame(1, ParamKey::BtPin, field("4711")),
         setKeyFrame(1, ParamKey::BtPin, field(stars(4))), Reply::Plain},
        {"setkey of a network name", setKeyFrame(1, ParamKey::StaName, field("Office")),
         setKeyFrame(1, ParamKey::StaName, field("Office")), Reply::Plain},
        {"getkey of the access-point password", getKeyFrame(1, ParamKey::ApPassword, 32),
         getKeyFrame(1, ParamKey::ApPassword, 32), Reply::KeyText},
        {"getkey of the state", getKeyFrame(1, ParamKey::WifiState, 1),
         getKeyFrame(1, ParamKey::WifiState, 1), Reply::Plain},
        {"setval of the password", setValCommand("\"wifi_password\"", "hunter22", false),
         setValCommand("\"wifi_password\"", stars(8), false), Reply::Plain},
        {"setval of the name", setValCommand("\"wifi_name\"", "Cafe", false),
         setValCommand("\"wifi_name\"", "Cafe", false), Reply::Plain},
        {"getval of the password", getValCommand("\"wifi_password\""), getValCommand("\"wifi_password\""),
         Reply::TextValue},
        {"block read", BlockExchange::readRequest(BlockExchange::Variant::Esc, 0),
         BlockExchange::readRequest(BlockExchange::Variant::Esc, 0), Reply::Block},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TraceRedaction::Request r = TraceRedaction::inspect(c.request);
        EXPECT_EQ(r.shown, c.shown);
        EXPECT_EQ(r.shown.size(), c.request.size()); // the frame keeps its length
        EXPECT_EQ(r.reply, c.reply);
    }
    EXPECT_TRUE(
        TraceRedaction::inspect(BlockExchange::writeRequest(BlockExchange::Variant::Esc, 0)).blockFollows);
    EXPECT_EQ(TraceRedaction::redactReply(Reply::KeyText, field("hunter22"), {}), field(stars(8)));
    EXPECT_EQ(TraceRedaction::redactReply(Reply::TextValue, QByteArray("hunter22\0xy", 11), {}),
              QByteArray("********\0xy", 11));
}

// The PIN inside a parameter block is starred and the block's checksum made right again, so a redacted
// trace still replays; a block whose checksum was wrong stays wrong.
TEST(TraceRedaction, ABlocksPinIsStarredAndItsChecksumKeptRight) {
    QByteArray block(256, '\0');
    block[0] = char(BlockExchange::kFirstByte);
    block.replace(20, 4, "4711");
    BlockExchange::storeChecksum(block);
    const QByteArray shown = TraceRedaction::redactBlock(block, {{20, 4}});
    EXPECT_EQ(shown.mid(20, 4), "****");
    EXPECT_TRUE(BlockExchange::checksumMatches(shown));
    QByteArray damaged = block;
    damaged[255] = char(damaged[255] ^ 1);
    EXPECT_FALSE(BlockExchange::checksumMatches(TraceRedaction::redactBlock(damaged, {{20, 4}})));
}

// The recorder writes a pcapng file Wireshark reads: one interface per connection named by its port,
// every write and read with its direction, a reply's secret starred though it came in pieces; with
// redaction off the bytes are as they went.
TEST(WireTrace, RecordsEachConnectionAndStarsARepliesSecretAcrossItsPieces) {
    QTemporaryDir dir;
    for (bool redact : {true, false}) {
        SCOPED_TRACE(redact ? "redacted" : "as sent");
        const QString path = dir.filePath(redact ? "on.pcapng" : "off.pcapng");
        QString error;
        ASSERT_TRUE(WireTrace::start(path, redact, &error)) << error.toStdString();
        const int a = WireTrace::openInterface("NET,127.0.0.1:9100", "NET");
        const QByteArray ask = KeyProtocol::getKeyFrame(1, ParamKey::StaPassword, 32);
        WireTrace::outbound(a, reinterpret_cast<const unsigned char*>(ask.constData()), int(ask.size()));
        const QByteArray reply = field("hunter22");
        WireTrace::inbound(a, reinterpret_cast<const unsigned char*>(reply.constData()), 5);
        WireTrace::inbound(a, reinterpret_cast<const unsigned char*>(reply.constData()) + 5,
                           int(reply.size()) - 5);
        const int b = WireTrace::openInterface("USB", "USB");
        WireTrace::outbound(b, reinterpret_cast<const unsigned char*>("\x10\x04\x01"), 3);
        WireTrace::stop();
        EXPECT_FALSE(WireTrace::recording());

        const PcapngTrace t = PcapngTrace::read(path);
        ASSERT_TRUE(t.valid);
        ASSERT_EQ(t.interfaces.size(), 2u);
        EXPECT_EQ(t.interfaces[0].name, "NET,127.0.0.1:9100");
        EXPECT_EQ(t.interfaces[0].linkType, 147);
        EXPECT_EQ(t.interfaces[1].description, "USB");
        ASSERT_EQ(t.packets.size(), 4u);
        EXPECT_EQ(t.packets[1].data.size(), 5); // the pieces as they came
        EXPECT_EQ(t.packets[1].direction, 1);
        EXPECT_EQ(t.packets[3].interfaceId, 1);
        EXPECT_EQ(t.all(1), redact ? field(stars(8)) : reply);
    }
    QString error;
    EXPECT_FALSE(WireTrace::start(dir.path(), true, &error)); // a folder is no trace file
    EXPECT_FALSE(error.isEmpty());
}
