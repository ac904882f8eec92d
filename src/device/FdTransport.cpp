/*
 * Moves bytes over a non-blocking descriptor for the socket, serial and parallel transports, with
 * poll() doing every wait. write() loops writeSome() and, after a short or refused write,
 * pollWritable(). Its limit is measured on clock_ from one tick count taken at the start, so
 * pauses and polls all draw on the same writeTimeoutMs_ budget. read() polls against steady-clock
 * deadlines: a first-byte deadline until data comes, then the overall deadline capped by the idle
 * gap. Every error goes through fail(), which records lastError_ and closes the descriptor only
 * for Disconnected, so isOpen() then turns false.
 */
#include "device/FdTransport.h"

#include "base/Clock.h"
#include "device/SdkResult.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
using SteadyClock = std::chrono::steady_clock;

// A deadline already passed gives 0, never a negative count, so poll() returns at once instead of
// waiting without limit.
int msLeft(SteadyClock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// These errno values mean the device or peer is gone rather than that one call failed. They map to
// Disconnected, which also closes the descriptor.
bool isGoneErrno(int e) {
    return e == EPIPE || e == ECONNRESET || e == EIO || e == ENXIO || e == ENODEV;
}

// Transports run on any thread and wait in real time; the real clock keeps no state.
Clock& realClock() {
    static RealClock clock;
    return clock;
}
} // namespace

FdTransport::FdTransport(bool isSocket, int writeTimeoutMs)
    : isSocket_(isSocket), writeTimeoutMs_(writeTimeoutMs), clock_(&realClock()) {}

// Calls this class's close() by name; while the object is being destroyed, an override could not
// run anyway.
FdTransport::~FdTransport() {
    FdTransport::close();
}

// fd_ is set to -1 so a second close, from fail() and then the destructor, does not close a
// descriptor number that may have been reused.
void FdTransport::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

// Returns the code unchanged so callers can write return fail(...).
int FdTransport::fail(int code, const QString& what) {
    lastError_ = what;
    if (code == SdkResult::Disconnected) close();
    return code;
}

ssize_t FdTransport::writeSome(const unsigned char* data, std::size_t size) {
    return isSocket_ ? ::send(fd_, data, size, MSG_NOSIGNAL) : ::write(fd_, data, size);
}

int FdTransport::pollWritable(int timeoutMs, short* revents) {
    pollfd p{fd_, POLLOUT, 0};
    const int r = ::poll(&p, 1, timeoutMs);
    *revents = p.revents;
    return r;
}

int FdTransport::write(const unsigned char* data, std::size_t size) {
    if (fd_ < 0) return fail(SdkResult::NotOpen, QStringLiteral("port is not open"));
    const std::uint32_t start = clock_->tickCount();
    auto msLeftOfWrite = [&] {
        // The difference is taken in uint32_t before widening, so a tick counter that wraps still
        // gives the true elapsed time: a start of 0xFFFFFFF0 and a now of 0x10 give 0x20, which is
        // 32 ms.
        const std::int64_t elapsed = std::uint32_t(clock_->tickCount() - start);
        return static_cast<int>(std::max<std::int64_t>(writeTimeoutMs_ - elapsed, 0));
    };
    // The Timeout reason tells how far the write got, e.g. "write timed out after 4096 of 10000
    // bytes".
    auto timedOut = [&](std::size_t sent) {
        return fail(SdkResult::Timeout,
                    QStringLiteral("write timed out after %1 of %2 bytes").arg(sent).arg(size));
    };
    std::size_t sent = 0;
    bool lineFull = false;          // the last write stopped short: wait before the next one
    bool refusedAfterReady = false; // poll() said writable, and the write was refused all the same
    while (sent < size) {
        // On the first pass nothing is awaited and the write is tried at once; only a short or
        // refused write sets lineFull.
        if (lineFull) {
            int wait = msLeftOfWrite();
            // A refusal right after poll() reported writable means poll() does not really wait on
            // this driver. Pausing kRefusedWritePauseMs, or the time left if less, keeps the loop
            // from spinning.
            if (refusedAfterReady && wait > 0) {
                clock_->sleep(std::min(kRefusedWritePauseMs, wait));
                wait = msLeftOfWrite();
            }
            if (wait == 0) return timedOut(sent);
            short revents = 0;
            const int r = pollWritable(wait, &revents);
            if (r == 0) return timedOut(sent);
            // An EINTR from poll() is not an error. It reaches the continue below and waits again
            // with the time then left.
            if (r < 0 && errno != EINTR) return fail(SdkResult::WriteFailed, QStringLiteral("poll failed"));
            // Error or hangup flags end the write only when POLLOUT is absent as well. With
            // POLLOUT set, the write is tried and its errno decides.
            if (r > 0 && (revents & (POLLERR | POLLHUP | POLLNVAL)) && !(revents & POLLOUT))
                return fail(SdkResult::Disconnected, QStringLiteral("the device went away while writing"));
            if (r < 0) continue;
        }
        const ssize_t n = writeSome(data + sent, size - sent);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            // Sending 10000 bytes of which the kernel takes 4096 sets lineFull, so the next round
            // waits in poll(). Once all bytes are sent, the loop ends.
            lineFull = sent < size; // a short write means the kernel's buffer is full
            refusedAfterReady = false;
            continue;
        }
        // Interrupted before anything was written: retried at once without waiting.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            const int e = errno;
            return fail(isGoneErrno(e) ? SdkResult::Disconnected : SdkResult::WriteFailed,
                        QStringLiteral("write failed: %1").arg(QString::fromLocal8Bit(std::strerror(e))));
        }
        // Reached on EAGAIN or a zero return, when the kernel took nothing. If this round followed
        // a poll wait, the write was refused after readiness, and the next round pauses first.
        refusedAfterReady = lineFull;
        lineFull = true;
    }
    return SdkResult::Ok;
}

// *received is zeroed first, so every failure reports 0 bytes. The loop ends when the buffer is
// full, poll() times out, the end byte arrives, or the stream closes after some data.
int FdTransport::read(unsigned char* buffer, std::size_t capacity, const ReadRequest& request,
                      std::size_t* received) {
    *received = 0;
    if (fd_ < 0) return fail(SdkResult::NotOpen, QStringLiteral("port is not open"));
    const auto start = SteadyClock::now();
    const auto deadline = start + std::chrono::milliseconds(request.timeoutMs);
    // A negative firstByteMs means no separate first-byte limit, and the first-byte limit never
    // reaches past the overall deadline. With timeoutMs 1000 and firstByteMs 200, a silent device
    // gives Ok with 0 bytes after 200 ms.
    const auto firstByteDeadline =
        request.firstByteMs >= 0 ? std::min(deadline, start + std::chrono::milliseconds(request.firstByteMs))
                                 : deadline;
    while (*received < capacity) {
        // After the first byte, each wait is the smaller of the time left and idleGapMs. With 1000
        // ms left and an idle gap of 50, a 50 ms silence between bytes ends the read.
        int wait = msLeft(*received > 0 ? deadline : firstByteDeadline);
        if (*received > 0) wait = std::min(wait, request.idleGapMs);
        pollfd p{fd_, POLLIN, 0};
        const int r = ::poll(&p, 1, wait);
        if (r < 0) {
            if (errno == EINTR) continue;
            return fail(SdkResult::ReadFailed, QStringLiteral("poll failed"));
        }
        // A timeout is no error: the read returns Ok with whatever came, possibly nothing.
        if (r == 0) break; // deadline or idle gap
        ssize_t n = isSocket_ ? ::recv(fd_, buffer + *received, capacity - *received, 0)
                              : ::read(fd_, buffer + *received, capacity - *received);
        // Readiness without data, or an interrupted call, just polls again.
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        if (n < 0) {
            const int e = errno;
            return fail(isGoneErrno(e) ? SdkResult::Disconnected : SdkResult::ReadFailed,
                        QStringLiteral("read failed: %1").arg(QString::fromLocal8Bit(std::strerror(e))));
        }
        if (n == 0) {
            // End of stream: a socket peer closed, or a tty/device hung up.
            if (*received > 0) break; // hand over what came; the next read reports the loss
            return fail(SdkResult::Disconnected, QStringLiteral("the peer closed the connection"));
        }
        const std::size_t start = *received;
        *received += static_cast<std::size_t>(n);
        if (request.endByte >= 0) {
            // Only the bytes of this read are searched, because earlier ones were already checked.
            // Bytes that follow the end byte in the same chunk stay in the buffer and are counted.
            const void* hit = std::memchr(buffer + start, request.endByte, *received - start);
            if (hit) break;
        }
    }
    return SdkResult::Ok;
}
