/*
 * Tests how ScanInput parses network ranges and ports typed as text, and how it writes a scan
 * hit's address. Parts may be separated by commas, spaces or both. Any bad part empties the whole
 * result and is named through the optional output string.
 */
#include "main/ScanInput.h"

#include <gtest/gtest.h>

namespace {
TEST(ScanInput, RangesTakeCommasAndSpacesAndNameTheFirstBadPart) {
    QString bad;
    const QList<Ipv4Range> ranges = ScanInput::ranges(" 192.168.1.9/24,10.0.0.7  192.168.1.0/24", &bad);
    EXPECT_EQ(ScanInput::rangesText(ranges), "192.168.1.0/24, 10.0.0.7/32");
    EXPECT_TRUE(bad.isEmpty());
    EXPECT_TRUE(ScanInput::ranges("10.0.0.0/24, 10.0.0.0/8, x", &bad).isEmpty());
    EXPECT_EQ(bad, "10.0.0.0/8");
    EXPECT_TRUE(ScanInput::ranges("  ").isEmpty());
}

TEST(ScanInput, PortsAreOneTo65535EachOnce) {
    QString bad;
    // The repeated 9100 is kept once, in the order it first appeared.
    EXPECT_EQ(ScanInput::ports("9100, 9101 9100", &bad), (QList<std::uint16_t>{9100, 9101}));
    for (const char* text : {"0", "65536", "+9100", "91a0", "-1"}) {
        EXPECT_TRUE(ScanInput::ports(QString("9100,") + text, &bad).isEmpty()) << text;
        EXPECT_EQ(bad, text);
    }
}

TEST(ScanInput, TheAddressLeavesOutThePrinterPortOnly) {
    // Port 9100 is left out of the address, so 0xC0A80114 gives only the dotted address; port 9101
    // is appended after a colon.
    EXPECT_EQ(ScanInput::addressFor({0xC0A80114, 9100, ScanHit::Reply::Status, 3}), "192.168.1.20");
    EXPECT_EQ(ScanInput::addressFor({0x7F000001, 9101, ScanHit::Reply::None, 0}), "127.0.0.1:9101");
}
} // namespace
