/*
 * Replays a recorded pcapng trace as a printer. exchanges cuts each interface's packets into
 * requests and timed replies once. acceptConnection picks the list for the next connection.
 * deliver collects host bytes, and match pairs them with an unanswered request. answer then queues
 * that request's reply pieces in output_ with their due times, and fetch and msUntilNextReply hand
 * the pieces out as they fall due. used_ and next_ keep each connection's progress, so repeated
 * requests are answered in recorded order.
 */
#include "TraceReplay.h"

#include <algorithm>
#include <cstdio>

namespace {
constexpr unsigned char kBlockFirstByte = 0x78;
constexpr qsizetype kReportedBytes = 64;

// Which bytes of one recorded write match any byte: the stars, and a starred block's checksum.
QByteArray anyBytesOf(const QByteArray& written) {
    QByteArray any(written.size(), '\0');
    for (qsizetype i = 0; i < written.size(); ++i)
        if (written[i] == '*') any[i] = 1;
    // Each recorded write is judged on its own: a write that begins with the block byte and holds
    // a star also gets its last two bytes marked.
    if (written.size() >= 3 && std::uint8_t(written[0]) == kBlockFirstByte && written.contains('*'))
        any[written.size() - 1] = any[written.size() - 2] = 1;
    return any;
}
} // namespace

TraceReplay::TraceReplay(const TraceFile& trace)
    : byInterface_(exchanges(trace)), report_([](const QString& line) {
          std::fprintf(stderr, "prtsim: %s\n", qPrintable(line));
          std::fflush(stderr);
      }),
      now_([] { return Clock::now(); }) {}

std::vector<std::vector<TraceReplay::Exchange>> TraceReplay::exchanges(const TraceFile& trace) {
    std::vector<std::vector<Exchange>> result(trace.interfaces.size());
    // Delays are measured from the latest packet in either direction, so the first reply piece's
    // delay runs from the request's last write.
    std::vector<std::int64_t> last(trace.interfaces.size(), 0); // the time of the latest packet counted
    for (const TraceFile::Packet& p : trace.packets) {
        const auto id = std::size_t(p.interfaceId);
        std::vector<Exchange>& list = result[id];
        if (p.direction == TraceFile::Direction::Outbound) {
            // A host write opens a new exchange only after the last one got reply bytes, so writes
            // in a row form one request.
            if (list.empty() || !list.back().reply.empty()) list.emplace_back();
            list.back().request += p.data;
            list.back().anyByte += anyBytesOf(p.data);
            last[id] = p.micros;
        } else if (p.direction == TraceFile::Direction::Inbound) {
            if (list.empty()) { // said before anything was asked: answered on connecting
                list.emplace_back();
                last[id] = p.micros;
            }
            // The delay is clamped at 0, so a packet stamped earlier than the one before gives no
            // negative delay. Packets of unknown direction are skipped and do not move last.
            list.back().reply.push_back({std::max<std::int64_t>(p.micros - last[id], 0), p.data});
            last[id] = p.micros;
        }
    }
    return result;
}

TraceReplay::Fit TraceReplay::fits(const Exchange& e, const QByteArray& input) {
    const qsizetype n = std::min(input.size(), e.request.size());
    for (qsizetype i = 0; i < n; ++i)
        if (input[i] != e.request[i] && !e.anyByte[i]) return Fit::No;
    // With request "AB", input "A" gives Prefix. Input "ABC" gives Whole, and "C" stays for the
    // next match.
    return input.size() < e.request.size() ? Fit::Prefix : Fit::Whole;
}

bool TraceReplay::acceptConnection() {
    const auto index = std::size_t(connections_++);
    // A connection beyond the trace's interfaces gets no exchanges, so all its input is reported
    // as unmatched.
    current_ = index < byInterface_.size() ? byInterface_[index] : std::vector<Exchange>{};
    used_.assign(current_.size(), false);
    next_ = 0;
    input_.clear();
    output_.clear();
    // Only the first exchange can have an empty request: the greeting, sent as soon as the
    // connection is accepted.
    if (!current_.empty() && current_.front().request.isEmpty()) {
        used_[0] = true;
        next_ = 1;
        answer(current_.front());
    }
    return true;
}

void TraceReplay::deliver(const unsigned char* data, std::size_t size) {
    input_.append(reinterpret_cast<const char*>(data), qsizetype(size));
    match();
}

void TraceReplay::match() {
    // Each pass either consumes one whole request or reports and drops all waiting input, so the
    // loop always ends.
    while (!input_.isEmpty()) {
        // The next request in the recorded order first, then the others not answered yet.
        bool found = false;
        for (std::size_t step = 0; step < current_.size() && !found; ++step) {
            const std::size_t k = (next_ + step) % current_.size();
            // Empty requests are skipped because they would fit any input.
            if (used_[k] || current_[k].request.isEmpty()) continue;
            switch (fits(current_[k], input_)) {
            case Fit::No:
                break;
            case Fit::Prefix:
                // The first unanswered request, in search order, that the input is the beginning
                // of makes the search wait, even if a later request would fit whole.
                return; // the rest of the request is on its way
            case Fit::Whole:
                used_[k] = true;
                next_ = k + 1;
                input_.remove(0, current_[k].request.size());
                answer(current_[k]);
                found = true;
                break;
            }
        }
        if (!found) {
            reportUnmatched(input_);
            input_.clear();
        }
    }
}

void TraceReplay::answer(const Exchange& e) {
    Clock::time_point at = now_();
    for (const Piece& piece : e.reply) {
        // Delays add up from now. With factor 0.5 and pieces of 200000 and 100000 micros, the
        // pieces fall due 100 ms and 150 ms from now.
        at += std::chrono::microseconds(std::int64_t(double(piece.delayMicros) * factor_));
        if (!output_.empty()) at = std::max(at, output_.back().at); // replies keep their order
        output_.push_back({at, piece.bytes});
    }
}

std::size_t TraceReplay::fetch(unsigned char* buffer, std::size_t capacity, int endByte) {
    const Clock::time_point now = now_();
    std::size_t n = 0;
    // Pieces are taken oldest first and only once due. A piece cut short by capacity or by the end
    // byte keeps its remainder at the front of the queue.
    while (n < capacity && !output_.empty() && output_.front().at <= now) {
        QByteArray& bytes = output_.front().bytes;
        qsizetype take = std::min<qsizetype>(bytes.size(), qsizetype(capacity - n));
        bool ended = false;
        // An endByte outside 0..255 means there is no end byte. With "OK\rMORE" and endByte '\r',
        // three bytes are returned and "MORE" waits for the next fetch.
        if (endByte >= 0 && endByte <= 255) {
            const qsizetype end = bytes.indexOf(char(endByte));
            if (end >= 0 && end < take) {
                take = end + 1;
                ended = true;
            }
        }
        std::copy_n(bytes.constData(), take, buffer + n);
        n += std::size_t(take);
        bytes.remove(0, take);
        if (bytes.isEmpty()) output_.pop_front();
        if (ended) break;
    }
    return n;
}

int TraceReplay::msUntilNextReply() const {
    if (output_.empty()) return -1;
    // The wait is rounded up, so a reply due in 0.3 ms gives 1, not 0. The result stays between 0
    // and one day.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(output_.front().at - now_());
    return int(std::clamp<std::int64_t>(left.count(), 0, 24 * 3600 * 1000));
}

void TraceReplay::hangUp() {
    // Bytes still waiting for the rest of a request are reported. The connection's exchanges and
    // progress stay until the next acceptConnection.
    if (!input_.isEmpty()) reportUnmatched(input_);
    input_.clear();
    output_.clear();
}

void TraceReplay::reportUnmatched(const QByteArray& bytes) {
    QString text = QString::fromLatin1(bytes.left(kReportedBytes).toHex(' '));
    // Only the first 64 bytes are shown in hex; longer input also gets its total size.
    if (bytes.size() > kReportedBytes) text += QStringLiteral(" ... (%1 bytes)").arg(bytes.size());
    report_(QStringLiteral("replay: no recorded reply to %1").arg(text));
}
