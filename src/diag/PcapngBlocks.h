#pragma once
#include <QByteArray>
#include <QString>
#include <cstdint>

// The blocks of a pcapng file (the capture format Wireshark reads), little-endian: a section header, an
// interface description per link, and an enhanced packet per piece of traffic with its direction.
namespace Pcapng {

constexpr std::uint16_t kLinkTypeUser0 = 147;       // DLT_USER0: a link of our own, decoded by our dissector
enum class Direction { Inbound = 1, Outbound = 2 }; // epb_flags bits 0-1

QByteArray sectionHeader(const QString& application);
// An interface: its name (if_name) and description (if_description), microsecond timestamps.
QByteArray interfaceDescription(std::uint16_t linkType, const QString& name, const QString& description);
// A packet of interface `interfaceId` at `microseconds` since the epoch, with its direction.
QByteArray enhancedPacket(std::uint32_t interfaceId, std::uint64_t microseconds, const QByteArray& data,
                          Direction direction);

} // namespace Pcapng
