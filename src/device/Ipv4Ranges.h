#pragma once
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

// IPv4 address ranges for the network scan: CIDR texts, the machine's own networks, and the host
// addresses a range stands for. Addresses are host-order integers.
struct Ipv4Range {
    std::uint32_t first = 0; // the network address
    int prefix = 32;
    std::uint32_t last() const {
        return first | (prefix == 0 ? 0xFFFFFFFFu : ~(0xFFFFFFFFu << (32 - prefix)));
    }
    // The addresses a scan tries: the whole range for /31 and /32, else without the network and
    // broadcast addresses.
    std::uint32_t firstHost() const { return prefix >= 31 ? first : first + 1; }
    std::uint32_t lastHost() const { return prefix >= 31 ? last() : last() - 1; }
    std::uint64_t hostCount() const { return std::uint64_t(lastHost()) - firstHost() + 1; }
    QString text() const; // "192.168.1.0/24"
    bool operator==(const Ipv4Range&) const = default;
};

namespace Ipv4Ranges {
// The widest range a scan takes: a /16 is 65,534 hosts (minutes, not hours, at 128 at a time).
inline constexpr int kWidestPrefix = 16;

QString addressText(std::uint32_t address);
std::optional<std::uint32_t> parseAddress(const QString& text); // dotted quad, each part 0-255
// "A.B.C.D/N" (N from kWidestPrefix to 32) or a bare address (/32). Host bits are cleared, so
// "192.168.1.77/24" is 192.168.1.0/24. Empty on anything else.
std::optional<Ipv4Range> parseCidr(const QString& text);
// The IPv4 networks of the machine's interfaces that are up, loopback excluded, each narrowed to
// kWidestPrefix at most (around the interface's own address). In interface order, without repeats.
QList<Ipv4Range> localNetworks();
// The ranges' host addresses, ascending, each once.
std::vector<std::uint32_t> hosts(const QList<Ipv4Range>& ranges);
} // namespace Ipv4Ranges
