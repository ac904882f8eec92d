/*
 * Owns one printer's transport behind a mutex. open parses the descriptor, picks timeouts, builds
 * and opens the transport and registers a trace interface. read and write pass through to the
 * transport and record traffic. A reply state links read with discardInput: a blocking read that
 * got nothing makes the next discard wait longer once for a late reply.
 */
#include "device/PrinterConnection.h"

#include "device/PortDescriptor.h"
#include "device/SdkResult.h"
#include "device/TransportFactory.h"
#include "device/WireTrace.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace {
// The kind's short name for the traffic trace. Invalid leaves the switch and gets "Invalid".
QString kindName(PortDescriptor::Kind kind) {
    switch (kind) {
    case PortDescriptor::Kind::Usb:
        return QStringLiteral("USB");
    case PortDescriptor::Kind::Serial:
        return QStringLiteral("COM");
    case PortDescriptor::Kind::Parallel:
        return QStringLiteral("LPT");
    case PortDescriptor::Kind::Net:
        return QStringLiteral("NET");
    case PortDescriptor::Kind::Invalid:
        break;
    }
    return QStringLiteral("Invalid");
}
} // namespace

int PrinterConnection::open(const QString& descriptor) {
    std::lock_guard io(io_);
    // A transport that exists but has closed is not AlreadyOpen; it is replaced below.
    if (transport_ && transport_->isOpen()) return SdkResult::AlreadyOpen;
    PortDescriptor d;
    if (!parsePortDescriptor(descriptor, &d, &lastError_)) return SdkResult::BadDescriptor;
    // Timeouts are set before makeTransport because the transport is built with them.
    timeouts_ = defaultTimeouts(d.kind);
    // A reply owed by a previous port must not make the new port's first discard wait.
    reply_ = ReplyState::Clear;
    transport_ = makeTransport(d, timeouts_);
    if (!transport_) {
        lastError_ = QStringLiteral("no transport for %1").arg(descriptor);
        return SdkResult::OpenFailed;
    }
    const int rc = transport_->open();
    if (rc != SdkResult::Ok) {
        lastError_ = transport_->lastError();
        // Dropped on failure, so isOpen stays false and the next open starts from scratch.
        transport_.reset();
    } else {
        // A trace interface is registered only for a port that opened.
        traceInterface_ = WireTrace::openInterface(descriptor, kindName(d.kind));
    }
    return rc;
}

void PrinterConnection::close() {
    std::lock_guard io(io_);
    transport_.reset();
}

bool PrinterConnection::isOpen() const {
    std::lock_guard io(io_);
    return transport_ && transport_->isOpen();
}

int PrinterConnection::write(const unsigned char* data, int count) {
    std::lock_guard io(io_);
    // A closed transport reports NotOpen before any byte is sent; only a successful write is
    // traced.
    if (!transport_ || !transport_->isOpen()) return SdkResult::NotOpen;
    const int rc = transport_->write(data, static_cast<std::size_t>(count));
    if (rc != SdkResult::Ok)
        lastError_ = transport_->lastError();
    else
        WireTrace::outbound(traceInterface_, data, count);
    return rc;
}

int PrinterConnection::read(unsigned char* buffer, int capacity, int endByte, bool poll, int* count) {
    *count = 0;
    std::lock_guard io(io_);
    if (!transport_ || !transport_->isOpen()) return SdkResult::NotOpen;
    // A zero-capacity read touches neither the transport nor the reply state.
    if (capacity == 0) return SdkResult::Ok;
    const ReadRequest request = poll ? pollRead(timeouts_, endByte) : blockingRead(timeouts_, endByte);
    std::size_t got = 0;
    const int rc = transport_->read(buffer, static_cast<std::size_t>(capacity), request, &got);
    *count = static_cast<int>(got);
    WireTrace::inbound(traceInterface_, buffer, *count);
    // Any bytes received clear the owed state. An Ok blocking read with nothing sets Owed only
    // from Clear, so a Silent printer gets no second settle wait. A failed read never marks a
    // reply as owed.
    if (rc != SdkResult::Ok) lastError_ = transport_->lastError();
    // A read that timed out may have a reply still on its way; one that failed says the port is gone.
    if (got > 0)
        reply_ = ReplyState::Clear;
    else if (!poll && rc == SdkResult::Ok && reply_ == ReplyState::Clear)
        reply_ = ReplyState::Owed;
    return rc;
}

int PrinterConnection::discardInput(int* discarded) {
    *discarded = 0;
    std::lock_guard io(io_);
    if (!transport_ || !transport_->isOpen()) return SdkResult::NotOpen;
    std::vector<unsigned char> piece(kDrainPieceBytes);
    int rc = SdkResult::Ok;
    // Only the first read of a discard settles, and only when a blocking read was left owed.
    bool settle = reply_ == ReplyState::Owed;
    const auto start = std::chrono::steady_clock::now();
    // The settle read's own limit. With readMs 500 the loop stops after 1300 ms.
    const auto bound = std::chrono::milliseconds(2 * timeouts_.readMs + kDrainLimitMs);
    while (*discarded < kDrainLimitBytes) {
        const ReadRequest request = settle ? settleRead(timeouts_) : pollRead(timeouts_, -1);
        std::size_t got = 0;
        // Each read is limited to the remaining budget, so the total never passes
        // kDrainLimitBytes.
        const std::size_t room = std::size_t(std::min(kDrainPieceBytes, kDrainLimitBytes - *discarded));
        rc = transport_->read(piece.data(), room, request, &got);
        WireTrace::inbound(traceInterface_, piece.data(), int(got));
        // Set before the error check, so even a failed settle read does not settle again on the
        // next discard.
        if (settle) reply_ = got > 0 ? ReplyState::Clear : ReplyState::Silent;
        settle = false;
        *discarded += int(got);
        if (rc != SdkResult::Ok) {
            lastError_ = transport_->lastError();
            break;
        }
        // Stops when a read brings nothing or when time is up. The loop condition ends it at 64
        // KiB. The last read's result is returned.
        if (got == 0 || std::chrono::steady_clock::now() - start >= bound) break;
    }
    return rc;
}

QString PrinterConnection::lastError() const {
    std::lock_guard io(io_);
    return lastError_;
}

void PrinterConnection::setLastError(const QString& reason) {
    std::lock_guard io(io_);
    lastError_ = reason;
}
