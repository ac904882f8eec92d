/*
 * Converts between host-order IPv4 integers and dotted text, reads the machine's IPv4 interfaces
 * and expands ranges into host lists. parseCidr builds on parseAddress and maskOf. localNetworks
 * uses prefixOf and maskOf to turn an interface's netmask into a range no wider than
 * kWidestPrefix. hosts() flattens any set of ranges through Ipv4Range's firstHost and lastHost.
 */
#include "device/Ipv4Ranges.h"

#include <algorithm>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace {
// Prefix 0 is handled apart because shifting a 32-bit value by 32 is undefined. For example, 24
// gives 0xFFFFFF00.
std::uint32_t maskOf(int prefix) {
    return prefix == 0 ? 0 : 0xFFFFFFFFu << (32 - prefix);
}

// Counts leading one bits and stops at the first zero, so a non-contiguous mask such as 0xFF00FF00
// counts as 8.
int prefixOf(std::uint32_t mask) {
    int n = 0;
    while (n < 32 && (mask & (0x80000000u >> n)))
        ++n;
    return n;
}
} // namespace

QString Ipv4Range::text() const {
    return Ipv4Ranges::addressText(first) + '/' + QString::number(prefix);
}

namespace Ipv4Ranges {

QString addressText(std::uint32_t a) {
    return QStringLiteral("%1.%2.%3.%4")
        .arg(a >> 24)
        .arg((a >> 16) & 0xFF)
        .arg((a >> 8) & 0xFF)
        .arg(a & 0xFF);
}

std::optional<std::uint32_t> parseAddress(const QString& text) {
    const QStringList parts = text.split('.');
    if (parts.size() != 4) return std::nullopt;
    std::uint32_t address = 0;
    for (const QString& part : parts) {
        // Digits only (no signs, spaces or hex), at most three of them.
        if (part.isEmpty() || part.size() > 3 ||
            !std::all_of(part.begin(), part.end(), [](QChar c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        // Three digits cannot overflow toInt, and "256" gets past the digit check but is refused
        // here. Leading zeros are accepted: "010" reads as 10.
        const int value = part.toInt();
        if (value > 255) return std::nullopt;
        address = (address << 8) | std::uint32_t(value);
    }
    return address;
}

std::optional<Ipv4Range> parseCidr(const QString& text) {
    const QString trimmed = text.trimmed();
    const qsizetype slash = trimmed.indexOf('/');
    int prefix = 32;
    if (slash >= 0) {
        const QString bits = trimmed.mid(slash + 1);
        bool ok = false;
        prefix = bits.toInt(&ok);
        if (!ok || bits.isEmpty() || !bits[0].isDigit() || prefix < kWidestPrefix || prefix > 32)
            return std::nullopt;
    }
    const std::optional<std::uint32_t> address = parseAddress(slash >= 0 ? trimmed.left(slash) : trimmed);
    if (!address) return std::nullopt;
    return Ipv4Range{*address & maskOf(prefix), prefix};
}

QList<Ipv4Range> localNetworks() {
    QList<Ipv4Range> ranges;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return ranges;
    for (const ifaddrs* i = list; i; i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !i->ifa_netmask) continue;
        if (!(i->ifa_flags & IFF_UP) || (i->ifa_flags & IFF_LOOPBACK)) continue;
        const std::uint32_t address =
            ntohl(reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr);
        const std::uint32_t mask =
            ntohl(reinterpret_cast<const sockaddr_in*>(i->ifa_netmask)->sin_addr.s_addr);
        const int prefix = std::max(prefixOf(mask), kWidestPrefix);
        const Ipv4Range range{address & maskOf(prefix), prefix};
        if (!ranges.contains(range)) ranges << range;
    }
    freeifaddrs(list);
    return ranges;
}

std::vector<std::uint32_t> hosts(const QList<Ipv4Range>& ranges) {
    std::vector<std::uint32_t> all;
    for (const Ipv4Range& r : ranges)
        for (std::uint64_t a = r.firstHost(); a <= r.lastHost(); ++a)
            all.push_back(std::uint32_t(a));
    // Overlapping ranges yield repeats; sorting and then unique leave each address once, in
    // ascending order.
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    return all;
}

} // namespace Ipv4Ranges
