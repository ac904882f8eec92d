/*
 * Writes the pcapng trace. One process-wide Recorder, guarded by its mutex, owns the file and the
 * per-interface state, indexed by the number openInterface returned. Outbound writes are redacted
 * and written at once, and each tells the recorder how to treat the reply or block that follows.
 * Inbound pieces are held and written only by flushHeld, which runs on the next outbound write, a
 * new interface, a piece from another interface, or stop. Recording calls do nothing while no file
 * is open.
 */
#include "device/WireTrace.h"

#include "diag/PcapngBlocks.h"

#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <mutex>
#include <vector>

namespace WireTrace {
namespace {
struct Held {
    int interfaceId;
    std::uint64_t micros;
    QByteArray data;
};

struct Recorder {
    std::mutex mutex;
    QFile file;
    bool redact = true;
    int interfaces = 0;
    // Per interface: what the last request said about its reply, and whether the next write is a block.
    std::vector<TraceRedaction::Reply> replyKind;
    std::vector<bool> blockNext;
    std::vector<Held> held; // the inbound pieces of the reply being read
    QList<TraceRedaction::Field> blockFields;

    void write(const QByteArray& block) {
        file.write(block);
        file.flush();
    }
    // The held reply, redacted as a whole (its pieces keep their sizes and times).
    void flushHeld() {
        // All held pieces share one interface, because inbound flushes first when the interface
        // changes. The reply is redacted as a whole, so a secret split across pieces is still
        // found, and the result is then cut back at the original piece sizes.
        if (held.empty()) return;
        QByteArray whole;
        for (const Held& h : held)
            whole += h.data;
        const int id = held.front().interfaceId;
        if (redact) whole = TraceRedaction::redactReply(replyKind[std::size_t(id)], whole, blockFields);
        int at = 0;
        for (const Held& h : held) {
            write(Pcapng::enhancedPacket(std::uint32_t(h.interfaceId), h.micros, whole.mid(at, h.data.size()),
                                         Pcapng::Direction::Inbound));
            at += int(h.data.size());
        }
        held.clear();
    }
};

Recorder& recorder() {
    static Recorder r;
    return r;
}

std::uint64_t nowMicros() {
    return std::uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count());
}
} // namespace

bool start(const QString& path, bool redact, QString* error) {
    Recorder& r = recorder();
    std::lock_guard lock(r.mutex);
    const QFileInfo info(path);
    // A symbolic link, or an existing path that is not a regular file, is refused before anything
    // is opened or truncated.
    if (info.isSymLink() || (info.exists() && !info.isFile())) {
        *error = QStringLiteral("%1: not a regular file").arg(path);
        return false;
    }
    r.file.setFileName(path);
    if (!r.file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = QStringLiteral("%1: %2").arg(path, r.file.errorString());
        return false;
    }
    r.redact = redact;
    // Interface numbers restart at 0 for each file; blockFields are kept from before.
    r.interfaces = 0;
    r.replyKind.clear();
    r.blockNext.clear();
    r.held.clear();
    r.write(Pcapng::sectionHeader(QStringLiteral("printer-utility")));
    return true;
}

void stop() {
    Recorder& r = recorder();
    std::lock_guard lock(r.mutex);
    if (!r.file.isOpen()) return;
    r.flushHeld();
    r.file.close();
}

bool recording() {
    Recorder& r = recorder();
    std::lock_guard lock(r.mutex);
    return r.file.isOpen();
}

int openInterface(const QString& descriptor, const QString& portKind) {
    Recorder& r = recorder();
    std::lock_guard lock(r.mutex);
    if (!r.file.isOpen()) return -1;
    r.flushHeld();
    r.write(Pcapng::interfaceDescription(Pcapng::kLinkTypeUser0, descriptor, portKind));
    r.replyKind.push_back(TraceRedaction::Reply::Plain);
    r.blockNext.push_back(false);
    return r.interfaces++;
}

void outbound(int interfaceId, const unsigned char* data, int count) {
    Recorder& r = recorder();
    std::lock_guard lock(r.mutex);
    // Ids are indices into replyKind and blockNext, so only numbers handed out by openInterface
    // since the last start are used.
    if (!r.file.isOpen() || interfaceId < 0 || interfaceId >= r.interfaces || count <= 0) return;
    r.flushHeld();
    const auto id = std::size_t(interfaceId);
    QByteArray bytes(reinterpret_cast<const char*>(data), count);
    // A write flagged by the previous request is the parameter block: it is redacted by
    // blockFields and inspected no further.
    if (r.blockNext[id]) {
        if (r.redact) bytes = TraceRedaction::redactBlock(bytes, r.blockFields);
        r.blockNext[id] = false;
    } else {
        // Any other write is a request: inspect records the kind of reply to expect and whether a
        // block follows, and supplies the bytes to show.
        const TraceRedaction::Request request = TraceRedaction::inspect(bytes);
        r.replyKind[id] = request.reply;
        r.blockNext[id] = request.blockFollows;
        if (r.redact) bytes = request.shown;
    }
    r.write(
        Pcapng::enhancedPacket(std::uint32_t(interfaceId), nowMicros(), bytes, Pcapng::Direction::Outbound));
}

void inbound(int interfaceId, const unsigned char* data, int count) {
    Recorder& r = recorder();
    std::lock_guard lock(r.mutex);
    if (!r.file.isOpen() || interfaceId < 0 || interfaceId >= r.interfaces || count <= 0) return;
    if (!r.held.empty() && r.held.front().interfaceId != interfaceId) r.flushHeld();
    r.held.push_back({interfaceId, nowMicros(), QByteArray(reinterpret_cast<const char*>(data), count)});
}

void setBlockFields(const QList<TraceRedaction::Field>& fields) {
    Recorder& r = recorder();
    std::lock_guard lock(r.mutex);
    r.blockFields = fields;
}

} // namespace WireTrace
