#pragma once
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

// A recorded trace (pcapng, as `prtutil --trace` writes it) read back for `prtsim --replay`: its interfaces
// (one per connection) and their packets with time and direction. Little-endian sections only; blocks of
// other types are passed over, and a last block cut off is left out. Several sections are read as one
// trace, their interfaces numbered on.
struct TraceFile {
    enum class Direction { Unknown, Inbound, Outbound };
    struct Interface {
        int linkType = 0;
        QString name, description;
    };
    struct Packet {
        int interfaceId = 0; // over the whole file
        std::int64_t micros = 0;
        Direction direction = Direction::Unknown;
        QByteArray data;
    };
    std::vector<Interface> interfaces;
    std::vector<Packet> packets;

    // nullopt and *error (English) when the file cannot be read or is no pcapng file we understand.
    static std::optional<TraceFile> read(const QString& path, QString* error);
    static std::optional<TraceFile> parse(const QByteArray& bytes, QString* error);
};
