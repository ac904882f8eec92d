#include "SimServer.h"

#include "VirtualPrinter.h"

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
QString errnoText() { return QString::fromLocal8Bit(std::strerror(errno)); }
} // namespace

SimServer::SimServer(VirtualPrinter& printer) : printer_(printer) {
    if (::pipe2(wakeFds_, O_CLOEXEC | O_NONBLOCK) != 0) wakeFds_[0] = wakeFds_[1] = -1;
}

SimServer::~SimServer() {
    stop();
    for (int fd : {listenFd_, clientFd_, masterFd_, slaveKeepFd_, wakeFds_[0], wakeFds_[1]})
        if (fd >= 0) ::close(fd);
}

bool SimServer::listenTcp(const QString& host, std::uint16_t port, QString* error) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    if (inet_pton(AF_INET, host.toLatin1().constData(), &addr.sin_addr) != 1) {
        *error = QStringLiteral("\"%1\" is not an IPv4 address").arg(host);
        return false;
    }
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listenFd_, 4) != 0) {
        *error = QStringLiteral("cannot listen on %1:%2: %3").arg(host).arg(port).arg(errnoText());
        return false;
    }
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
    thread_ = std::thread([this] { run(); });
}

void SimServer::requestStop() {
    stop_ = true;
    if (wakeFds_[1] >= 0) {
        const char b = 1;
        [[maybe_unused]] ssize_t n = ::write(wakeFds_[1], &b, 1);
    }
}

void SimServer::stop() {
    requestStop();
    if (thread_.joinable()) thread_.join();
}

void SimServer::dropClient() {
    if (clientFd_ >= 0) ::close(clientFd_);
    clientFd_ = -1;
    printer_.hangUp();
}

void SimServer::flushOutput() {
    const int fd = clientFd_ >= 0 ? clientFd_ : masterFd_;
    if (fd < 0) return;
    std::vector<unsigned char> buffer(64 * 1024);
    for (;;) {
        const std::size_t n = printer_.fetch(buffer.data(), buffer.size(), -1);
        if (n == 0) return;
        std::size_t sent = 0;
        while (sent < n) {
            const ssize_t w = fd == clientFd_ ? ::send(fd, buffer.data() + sent, n - sent, MSG_NOSIGNAL)
                                              : ::write(fd, buffer.data() + sent, n - sent);
            if (w > 0) {
                sent += std::size_t(w);
            } else if (w < 0 && (errno == EAGAIN || errno == EINTR)) {
                pollfd p{fd, POLLOUT, 0};
                ::poll(&p, 1, 100);
            } else {
                if (fd == clientFd_) dropClient();
                return;
            }
        }
    }
}

void SimServer::serveClientData() {
    const int fd = clientFd_ >= 0 ? clientFd_ : masterFd_;
    std::vector<unsigned char> buffer(256 * 1024);
    const ssize_t n = fd == clientFd_ ? ::recv(fd, buffer.data(), buffer.size(), 0) : ::read(fd, buffer.data(), buffer.size());
    if (n <= 0) {
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
        if (fd == clientFd_) dropClient();
        return;
    }
    printer_.deliver(buffer.data(), std::size_t(n));
    if (fd == clientFd_ && !printer_.connected()) { // DropConnection fault
        ::close(clientFd_);
        clientFd_ = -1;
        return;
    }
    flushOutput();
}

void SimServer::run() {
    while (!stop_) {
        std::vector<pollfd> fds;
        fds.push_back({wakeFds_[0], POLLIN, 0});
        if (listenFd_ >= 0 && clientFd_ < 0) fds.push_back({listenFd_, POLLIN, 0}); // others wait in the backlog
        const int dataFd = clientFd_ >= 0 ? clientFd_ : masterFd_;
        if (dataFd >= 0) fds.push_back({dataFd, POLLIN, 0});
        const int timeout = printer_.hasPendingOutput() ? 2 : 500;
        if (::poll(fds.data(), nfds_t(fds.size()), timeout) < 0 && errno != EINTR) break;
        for (const pollfd& p : fds) {
            if (!p.revents) continue;
            if (p.fd == wakeFds_[0]) {
                char drain[16];
                while (::read(wakeFds_[0], drain, sizeof drain) > 0) {}
            } else if (p.fd == listenFd_) {
                const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
                if (fd < 0) continue;
                if (!printer_.acceptConnection()) {
                    ::close(fd); // the BusyPort fault
                    continue;
                }
                int one = 1;
                ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                clientFd_ = fd;
            } else if (p.fd == dataFd) {
                serveClientData();
            }
        }
        flushOutput();
    }
}
