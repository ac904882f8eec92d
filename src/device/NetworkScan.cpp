#include "device/NetworkScan.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// DLE EOT 1: the ESC command set's real-time printer status; it changes nothing on the printer.
constexpr char kStatusQuery[] = {0x10, 0x04, 0x01};

using Reply = ScanHit::Reply;

// Errors of socket() or connect() that say this machine had nothing to try the host with (file handles,
// local ports, memory), so the host was never asked.
bool outOfResources(int error) {
    return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM || error == EAGAIN ||
           error == EADDRNOTAVAIL;
}

int elapsedMs(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) {
    return int(std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count());
}
} // namespace

QString ScanHit::endpoint() const {
    return Ipv4Ranges::addressText(address) + ':' + QString::number(port);
}

NetworkScan::NetworkScan(ScanSettings settings)
    : settings_(std::move(settings)), hosts_(Ipv4Ranges::hosts(settings_.ranges)) {
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0)
        settings_.parallel =
            parallelCap(settings_.parallel, std::uint64_t(files.rlim_cur), files.rlim_cur == RLIM_INFINITY);
    settings_.parallel = std::max(1, settings_.parallel);
    total_ = std::uint64_t(hosts_.size()) * std::uint64_t(settings_.ports.size());
}

int NetworkScan::parallelCap(int wanted, std::uint64_t softLimit, bool unlimited) {
    const std::uint64_t asked = std::uint64_t(std::max(1, wanted));
    if (unlimited) return int(asked);
    const std::uint64_t room = softLimit > kFileMargin ? (softLimit - kFileMargin) / 2 : 0;
    return int(std::max<std::uint64_t>(1, std::min(asked, room)));
}

NetworkScan::~NetworkScan() {
    stop();
}

void NetworkScan::stop() {
    for (Probe& p : probes_)
        ::close(p.fd);
    probes_.clear();
    next_ = total_;
}

NetworkScan::Start NetworkScan::startProbe(std::uint32_t address, std::uint16_t port) {
    const auto skipped = [this](const char* call, int error) {
        if (problem_.isEmpty())
            problem_ =
                QLatin1String(call) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
        return Start::Skipped;
    };
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return skipped("socket", errno);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(address);
    Probe p;
    p.fd = fd;
    p.address = address;
    p.port = port;
    p.started = Clock::now();
    p.deadline = p.started + std::chrono::milliseconds(settings_.timeoutMs);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0 && errno != EINPROGRESS) {
        const int error = errno;
        ::close(fd);
        if (outOfResources(error)) return skipped("connect", error);
        return Start::NothingThere; // refused or unreachable at once
    }
    probes_.push_back(p);
    return Start::Started;
}

void NetworkScan::startProbes() {
    const std::uint64_t ports = std::uint64_t(settings_.ports.size());
    while (next_ < total_ && probes_.size() < std::size_t(settings_.parallel)) {
        const std::uint64_t i = next_++;
        switch (startProbe(hosts_[i / ports], settings_.ports[qsizetype(i % ports)])) {
        case Start::Started:
            break;
        case Start::Skipped:
            ++skipped_;
            ++done_;
            break;
        case Start::NothingThere:
            ++done_;
            break;
        }
    }
}

bool NetworkScan::advance(Probe& p, short events, Clock::time_point now, QList<ScanHit>& hits) {
    if (!p.connected) {
        if (events & (POLLOUT | POLLERR | POLLHUP)) {
            int error = 0;
            socklen_t len = sizeof error;
            if (::getsockopt(p.fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0) return true;
            p.rttMs = elapsedMs(p.started, now);
            // Reset (not refused): the host accepted and hung up before this side saw the connect.
            if (error == ECONNRESET) hits << ScanHit{p.address, p.port, Reply::None, p.rttMs};
            if (error != 0) return true;
            p.connected = true;
            p.deadline = now + std::chrono::milliseconds(settings_.timeoutMs);
            // A peer that resets at once still accepted: it is listed, as one that did not answer.
            if (::send(p.fd, kStatusQuery, sizeof kStatusQuery, MSG_NOSIGNAL) !=
                ssize_t(sizeof kStatusQuery)) {
                hits << ScanHit{p.address, p.port, Reply::None, p.rttMs};
                return true;
            }
            return false;
        }
        return now >= p.deadline; // no answer to the connect in time: nothing there
    }
    if (events & (POLLIN | POLLERR | POLLHUP)) {
        unsigned char reply[16];
        const ssize_t n = ::recv(p.fd, reply, sizeof reply, 0);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return false;
        if (p.settling) {
            // More bytes after the status byte: a host that talks, not a printer's one-byte answer. The
            // connection's end leaves the byte as it was.
            hits << ScanHit{p.address, p.port, n > 0 ? Reply::Invalid : Reply::Status, p.rttMs};
            return true;
        }
        if (n <= 0) {
            hits << ScanHit{p.address, p.port, Reply::None, p.rttMs};
            return true;
        }
        if (n == 1 && IsRealTimeStatusByte(reply[0])) {
            p.settling = true;
            p.deadline = now + std::chrono::milliseconds(kSettleMs);
            return false;
        }
        hits << ScanHit{p.address, p.port, Reply::Invalid, p.rttMs};
        return true;
    }
    if (now >= p.deadline) {
        hits << ScanHit{p.address, p.port, p.settling ? Reply::Status : Reply::None, p.rttMs};
        return true;
    }
    return false;
}

void NetworkScan::finish(Probe& p) {
    ::close(p.fd);
    p.fd = -1;
    ++done_;
}

QList<ScanHit> NetworkScan::poll(int waitMs) {
    QList<ScanHit> hits;
    startProbes();
    if (probes_.empty()) return hits;

    std::vector<pollfd> fds(probes_.size());
    Clock::time_point soonest = probes_.front().deadline;
    for (std::size_t i = 0; i < probes_.size(); ++i) {
        fds[i] = {probes_[i].fd, short(probes_[i].connected ? POLLIN : POLLOUT), 0};
        soonest = std::min(soonest, probes_[i].deadline);
    }
    // Never sleep past the first deadline, so a timeout costs no more than the timeout.
    const int untilDeadline = std::max(0, elapsedMs(Clock::now(), soonest) + 1);
    if (::poll(fds.data(), fds.size(), std::min(std::max(waitMs, 0), untilDeadline)) < 0 && errno != EINTR)
        return hits;

    const Clock::time_point now = Clock::now();
    std::vector<Probe> open;
    open.reserve(probes_.size());
    for (std::size_t i = 0; i < probes_.size(); ++i) {
        if (advance(probes_[i], fds[i].revents, now, hits))
            finish(probes_[i]);
        else
            open.push_back(probes_[i]);
    }
    probes_.swap(open);
    startProbes(); // refill at once, so the parallel bound stays busy
    return hits;
}
