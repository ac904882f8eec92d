/*
 * Runs a poll loop that moves bytes between the LoopbackPeer and one data descriptor: the current
 * TCP client, or else the pseudo-terminal master. Each pass fetches due replies into output_ and
 * writes what the line takes. It then polls the wake pipe, the listen socket (only while no client
 * is connected) and the data descriptor, and bytes it reads are delivered to the printer.
 * requestStop sets stop_ and writes to the wake pipe so a waiting poll returns. The poll timeout
 * is the soonest of the next due reply, the end of the rate wait and the idle deadline.
 */
#include "SimServer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {
QString errnoText() {
    return QString::fromLocal8Bit(std::strerror(errno));
}
} // namespace

SimServer::SimServer(LoopbackPeer& printer) : printer_(printer) {
    // On failure both ends stay -1: requestStop then writes nothing, and poll skips the negative
    // descriptor, so a stop is seen only when poll returns for another reason.
    if (::pipe2(wakeFds_, O_CLOEXEC | O_NONBLOCK) != 0) wakeFds_[0] = wakeFds_[1] = -1;
}

SimServer::~SimServer() {
    stop();
    // The loop is stopped first so its thread no longer uses any descriptor that is closed here.
    for (int fd : {listenFd_, clientFd_, masterFd_, slaveKeepFd_, wakeFds_[0], wakeFds_[1]})
        if (fd >= 0) ::close(fd);
}

bool SimServer::listenTcp(const QString& host, std::uint16_t port, QString* error) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    // Only a numeric IPv4 address is accepted; a host name such as "localhost" fails here.
    if (inet_pton(AF_INET, host.toLatin1().constData(), &addr.sin_addr) != 1) {
        *error = QStringLiteral("\"%1\" is not an IPv4 address").arg(host);
        return false;
    }
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // A failed socket() leaves listenFd_ negative, which this check catches before bind.
    if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listenFd_, 4) != 0) {
        *error = QStringLiteral("cannot listen on %1:%2: %3").arg(host).arg(port).arg(errnoText());
        return false;
    }
    // With port 0 the kernel chooses the port, and getsockname reads it back into port_.
    socklen_t len = sizeof addr;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    return true;
}

bool SimServer::openPty(QString* error) {
    masterFd_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (masterFd_ < 0 || ::grantpt(masterFd_) != 0 || ::unlockpt(masterFd_) != 0) {
        *error = QStringLiteral("cannot create a pseudo-terminal: %1").arg(errnoText());
        return false;
    }
    char name[128] = {};
    if (::ptsname_r(masterFd_, name, sizeof name) != 0) {
        *error = QStringLiteral("ptsname: %1").arg(errnoText());
        return false;
    }
    slavePath_ = QString::fromLocal8Bit(name);
    // Besides keeping the pty alive, this descriptor is the one the raw terminal settings are
    // applied through.
    slaveKeepFd_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios t{};
    if (slaveKeepFd_ < 0 || ::tcgetattr(slaveKeepFd_, &t) != 0) {
        *error = QStringLiteral("cannot open %1: %2").arg(slavePath_, errnoText());
        return false;
    }
    ::cfmakeraw(&t); // no echo, no line editing: the bytes pass unchanged both ways
    ::tcsetattr(slaveKeepFd_, TCSANOW, &t);
    ::fcntl(masterFd_, F_SETFL, ::fcntl(masterFd_, F_GETFL) | O_NONBLOCK);
    printer_.acceptConnection(); // a serial line is always connected
    return true;
}

void SimServer::start() {
    stop_ = false;
    // stop_ is reset so a server that was stopped can be started again.
    thread_ = std::thread([this] { run(); });
}

void SimServer::requestStop() {
    stop_ = true;
    // write on a pipe is async-signal-safe, so this part can run in a signal handler.
    if (wakeFds_[1] >= 0) {
        const char b = 1;
        [[maybe_unused]] ssize_t n = ::write(wakeFds_[1], &b, 1);
    }
}

void SimServer::stop() {
    requestStop();
    if (thread_.joinable()) thread_.join();
}

namespace {
// Replies held for a client that does not read; beyond this its input is left unread.
constexpr qsizetype kOutputLimit = 1024 * 1024;
} // namespace

// Replies still buffered belonged to the dropped client, so they are discarded rather than sent to
// the next one.
void SimServer::dropClient() {
    if (clientFd_ >= 0) ::close(clientFd_);
    clientFd_ = -1;
    output_.clear();
    printer_.hangUp();
}

void SimServer::acceptClient() {
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return;
    // A refused connection is closed at once, so the client sees its connect succeed and the
    // socket close.
    if (!printer_.acceptConnection()) {
        ::close(fd); // the BusyPort fault
        return;
    }
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    clientFd_ = fd;
    output_.clear();
    lastActivity_ = std::chrono::steady_clock::now();
}

void SimServer::fillOutput() {
    unsigned char buffer[16 * 1024];
    // Fetches until output_ holds kOutputLimit bytes or nothing is readable; with 10 bytes of room
    // left, at most 10 are fetched.
    while (output_.size() < kOutputLimit) {
        const std::size_t room =
            std::min<std::size_t>(sizeof buffer, std::size_t(kOutputLimit - output_.size()));
        // -1 means no end byte, so the fetch runs to the capacity or to the last readable byte.
        const std::size_t n = printer_.fetch(buffer, room, -1);
        if (n == 0) return;
        output_.append(reinterpret_cast<const char*>(buffer), qsizetype(n));
    }
}

void SimServer::writeOutput() {
    const int fd = dataFd();
    if (fd < 0) {
        output_.clear();
        return;
    }
    while (!output_.isEmpty()) {
        // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of a SIGPIPE; the pty
        // master is written with write.
        const ssize_t w = fd == clientFd_
                              ? ::send(fd, output_.constData(), std::size_t(output_.size()), MSG_NOSIGNAL)
                              : ::write(fd, output_.constData(), std::size_t(output_.size()));
        if (w > 0) {
            output_.remove(0, qsizetype(w));
            lastActivity_ = std::chrono::steady_clock::now();
        } else if (w < 0 && errno == EINTR) {
            continue;
        } else if (w < 0 && errno == EAGAIN) {
            return; // the line is full: the main loop waits for POLLOUT
        } else {
            // A zero write or a hard error drops a TCP client; on the pty the pending replies are
            // discarded.
            if (fd == clientFd_)
                dropClient();
            else
                output_.clear();
            return;
        }
    }
}

bool SimServer::rateWaiting() const {
    return rate_ > 0 && std::chrono::steady_clock::now() < nextFree_;
}

void SimServer::readInput() {
    const int fd = dataFd();
    // With a rate, 20 ms worth at a time, so the bytes come in evenly.
    input_.resize(rate_ > 0 ? std::size_t(std::clamp<std::int64_t>(rate_ / 50, 1, 256 * 1024)) : 256 * 1024);
    const ssize_t n = fd == clientFd_ ? ::recv(fd, input_.data(), input_.size(), 0)
                                      : ::read(fd, input_.data(), input_.size());
    // On a socket, 0 means the client closed; on the pseudo-terminal a zero or failed read is only
    // skipped.
    if (n <= 0) {
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
        if (fd == clientFd_) dropClient();
        return;
    }
    lastActivity_ = std::chrono::steady_clock::now();
    // Each read pushes nextFree_ forward by its line time: 192 bytes at 9600 per second add 20 ms.
    // POLLIN is not asked until that time has passed.
    if (rate_ > 0)
        nextFree_ = std::max(nextFree_, lastActivity_) +
                    std::chrono::nanoseconds(std::int64_t(n) * 1000000000 / rate_);
    printer_.deliver(input_.data(), std::size_t(n));
    if (fd == clientFd_ && !printer_.connected()) dropClient(); // the DropConnection fault
}

int SimServer::pollTimeoutMs() const {
    // Wake when the next delayed reply byte comes due (a late reply, a slow link), so it goes out on time.
    const int nextReply = output_.size() < kOutputLimit ? printer_.msUntilNextReply() : -1;
    // A reply due now still gives a 1 ms timeout; with nothing queued the loop wakes every 500 ms.
    int timeout = nextReply >= 0 ? std::max(nextReply, 1) : 500;
    if (rateWaiting()) {
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(
            nextFree_ - std::chrono::steady_clock::now());
        timeout = std::min(timeout, int(wait.count()) + 1);
    }
    if (clientFd_ >= 0 && idleTimeout_.count() > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            lastActivity_ + idleTimeout_ - std::chrono::steady_clock::now());
        // A deadline already passed gives 0, so poll returns at once and the idle check below
        // drops the client.
        timeout = int(std::clamp<std::int64_t>(left.count() + 1, 0, timeout));
    }
    return timeout;
}

void SimServer::run() {
    while (!stop_) {
        // Fetching and writing before poll sends replies made by the last delivery, or come due
        // during the wait, before blocking again.
        fillOutput();
        writeOutput();
        std::vector<pollfd> fds;
        fds.push_back({wakeFds_[0], POLLIN, 0});
        if (listenFd_ >= 0 && clientFd_ < 0)
            fds.push_back({listenFd_, POLLIN, 0}); // others wait in the backlog
        const int fd = dataFd();
        if (fd >= 0) {
            // With the buffer full or the rate wait running, POLLIN is left out, which leaves the
            // client's bytes in the kernel and slows the sender.
            short events = output_.size() < kOutputLimit && !rateWaiting() ? POLLIN : 0;
            if (!output_.isEmpty()) events |= POLLOUT;
            fds.push_back({fd, events, 0});
        }
        // EINTR only repeats the pass; any other poll failure ends the loop.
        if (::poll(fds.data(), nfds_t(fds.size()), pollTimeoutMs()) < 0 && errno != EINTR) break;
        for (const pollfd& p : fds) {
            // Once stop_ is set, no further event of this pass is handled.
            if (!p.revents || stop_) continue;
            if (p.fd == wakeFds_[0]) {
                char drain[16];
                // The pipe is non-blocking, so this empties every wake byte and then stops.
                while (::read(wakeFds_[0], drain, sizeof drain) > 0) {
                }
            } else if (p.fd == listenFd_) {
                acceptClient();
            } else if (p.fd == dataFd()) {
                if (p.revents & POLLOUT) writeOutput();
                // writeOutput may have dropped the client, which changes dataFd(); checking again
                // keeps a closed or different descriptor from being read.
                if (p.fd == dataFd() && (p.revents & (POLLIN | POLLHUP | POLLERR)) &&
                    output_.size() < kOutputLimit)
                    readInput();
            }
        }
        // lastActivity_ moves on each received or sent byte, so only a client silent both ways for
        // the whole timeout is dropped.
        if (clientFd_ >= 0 && idleTimeout_.count() > 0 &&
            std::chrono::steady_clock::now() - lastActivity_ >= idleTimeout_)
            dropClient();
    }
}
