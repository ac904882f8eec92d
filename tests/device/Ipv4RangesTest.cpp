/*
 * Tests parsing of IPv4 ranges from CIDR text and the host lists built from them. Each table row
 * gives the input, whether it parses, the normalised range text and the expected host count. The
 * count is checked twice: once through hostCount() and once as the length of the list that hosts()
 * expands.
 */
#include "device/Ipv4Ranges.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

namespace {
struct CidrCase {
    const char* name;
    const char* text;
    bool valid;
    const char* network; // the range as text when valid
    // Usable hosts. A /24 gives 256 minus the network and broadcast addresses, so 254. A /31 and a
    // /32 keep every address. A /30 gives 4 minus its two edges, so 2.
    std::uint64_t hosts;
};

// clang-format off
const CidrCase kCidrCases[] = {
    {"ClassCNetwork",          "192.168.1.0/24",  true,  "192.168.1.0/24",  254},
    {"HostBitsCleared",        "192.168.1.77/24", true,  "192.168.1.0/24",  254},
    {"BareAddressIsOneHost",   "127.0.0.1",       true,  "127.0.0.1/32",    1},
    {"SlashThirtyTwo",         "10.0.0.5/32",     true,  "10.0.0.5/32",     1},
    {"SlashThirtyOneKeepsBoth","10.0.0.4/31",     true,  "10.0.0.4/31",     2},
    {"SlashThirtyDropsEdges",  "10.0.0.4/30",     true,  "10.0.0.4/30",     2},
    {"SlashSixteen",           "172.16.9.9/16",   true,  "172.16.0.0/16",   65534},
    {"SpacesAround",           " 10.1.2.0/24 ",   true,  "10.1.2.0/24",     254},
    {"WiderThanSixteen",       "10.0.0.0/8",      false, "", 0},
    {"PrefixOver32",           "10.0.0.0/33",     false, "", 0},
    {"NegativePrefix",         "10.0.0.0/-1",     false, "", 0},
    {"EmptyPrefix",            "10.0.0.0/",       false, "", 0},
    {"OctetOver255",           "10.0.0.256/32",   false, "", 0},
    {"ThreeOctets",            "10.0.0/24",       false, "", 0},
    {"HexOctet",               "0x0a.0.0.1",      false, "", 0},
    {"SignedOctet",            "10.+1.0.1",       false, "", 0},
    {"HostName",               "printer.local",   false, "", 0},
    {"Empty",                  "",                false, "", 0},
};
// clang-format on

class CidrText : public testing::TestWithParam<CidrCase> {};

TEST_P(CidrText, ParsesOrRefuses) {
    const CidrCase& c = GetParam();
    const std::optional<Ipv4Range> r = Ipv4Ranges::parseCidr(QString::fromUtf8(c.text));
    ASSERT_EQ(r.has_value(), c.valid);
    if (!r) return;
    EXPECT_EQ(r->text(), QString::fromUtf8(c.network));
    EXPECT_EQ(r->hostCount(), c.hosts);
    EXPECT_EQ(Ipv4Ranges::hosts({*r}).size(), c.hosts);
}

INSTANTIATE_TEST_SUITE_P(Ipv4Ranges, CidrText, testing::ValuesIn(kCidrCases),
                         [](const auto& info) { return CaseName(info.index, info.param.name); });

TEST(Ipv4Ranges, OverlappingRangesGiveEachHostOnce) {
    const auto hosts =
        Ipv4Ranges::hosts({*Ipv4Ranges::parseCidr("10.0.0.0/30"), *Ipv4Ranges::parseCidr("10.0.0.2"),
                           *Ipv4Ranges::parseCidr("10.0.0.0/30")});
    EXPECT_EQ(hosts, (std::vector<std::uint32_t>{0x0A000001, 0x0A000002}));
}

TEST(Ipv4Ranges, LocalNetworksLeaveLoopbackOutAndStayWithinTheWidestPrefix) {
    for (const Ipv4Range& r : Ipv4Ranges::localNetworks()) {
        // Top octet of the range's first address; 127 would be loopback.
        EXPECT_NE(r.first >> 24, 127u) << r.text().toStdString();
        // A larger prefix is a narrower range, so no local range may be wider than the widest
        // prefix that parseCidr accepts.
        EXPECT_GE(r.prefix, Ipv4Ranges::kWidestPrefix) << r.text().toStdString();
    }
}
} // namespace
