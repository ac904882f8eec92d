/*
 * Opens a TCP connection to a printer given as an IPv4 literal and hands the descriptor over
 * through fd_. Each failure maps to an SdkResult code, and lastError_ gets a readable reason. The
 * connect runs on a non-blocking socket, and poll bounds the wait by connectTimeoutMs_.
 */
#include "device/TcpTransport.h"

#include "device/SdkResult.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

TcpTransport::TcpTransport(QString host, std::uint16_t port, int connectTimeoutMs, int writeTimeoutMs)
    : FdTransport(true, writeTimeoutMs), host_(std::move(host)), port_(port),
      connectTimeoutMs_(connectTimeoutMs) {}

int TcpTransport::open() {
    // fd_ is only set after a connect succeeds, so a non-negative fd_ means this transport is
    // already connected.
    if (fd_ >= 0) return SdkResult::AlreadyOpen;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port_);
    // Only dotted IPv4 text is accepted; a host name is not resolved and fails with BadDescriptor.
    if (inet_pton(AF_INET, host_.toLatin1().constData(), &addr.sin_addr) != 1) {
        lastError_ = QStringLiteral("bad IPv4 address %1").arg(host_);
        return SdkResult::BadDescriptor;
    }
    // Non-blocking, so connect returns at once with EINPROGRESS and poll can enforce the timeout.
    // CLOEXEC keeps the descriptor out of child processes.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        lastError_ = QStringLiteral("socket: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return SdkResult::OpenFailed;
    }
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one); // replies to short frames at once
    int result = SdkResult::Ok;
    // An immediate success leaves result at Ok and skips the poll.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        if (errno != EINPROGRESS) {
            result = SdkResult::OpenFailed;
            lastError_ = QStringLiteral("connect: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        } else {
            pollfd p{fd, POLLOUT, 0};
            int r;
            // A poll interrupted by a signal is restarted, and each restart waits up to the full
            // connectTimeoutMs_ again.
            do
                r = ::poll(&p, 1, connectTimeoutMs_);
            while (r < 0 && errno == EINTR);
            int soError = 0;
            socklen_t len = sizeof soError;
            if (r == 0) {
                result = SdkResult::Timeout;
                lastError_ = QStringLiteral("no answer from %1:%2 within %3 ms")
                                 .arg(host_)
                                 .arg(port_)
                                 .arg(connectTimeoutMs_);
            } else if (r < 0 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len) != 0 || soError != 0) {
                result = SdkResult::OpenFailed;
                lastError_ = QStringLiteral("connect to %1:%2: %3")
                                 .arg(host_)
                                 .arg(port_)
                                 .arg(QString::fromLocal8Bit(std::strerror(soError ? soError : errno)));
            }
        }
    }
    if (result != SdkResult::Ok) {
        ::close(fd);
        return result;
    }
    fd_ = fd;
    return SdkResult::Ok;
}
