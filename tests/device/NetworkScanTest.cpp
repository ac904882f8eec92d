#include "device/NetworkScan.h"

#include <QByteArray>
#include <algorithm>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

// The scan against real sockets on loopback: hosts that answer the status query, accept and stay
// silent, reset the connection, or refuse it.
namespace {
constexpr std::uint32_t kLoopback = 0x7F000001;

// A TCP socket on 127.0.0.1 with a port of its own. Bound but not listening, it refuses connections.
class LoopbackSocket {
public:
    LoopbackSocket() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(kLoopback);
        socklen_t len = sizeof a;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), len);
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~LoopbackSocket() { ::close(fd_); }
    int fd() const { return fd_; }
    std::uint16_t port() const { return port_; }
    // The next connection, or -1 when none came within 5 s.
    int accept() const {
        pollfd p{fd_, POLLIN, 0};
        return ::poll(&p, 1, 5000) == 1 ? ::accept(fd_, nullptr, nullptr) : -1;
    }

private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

// Everything a connection sends until its peer closes (or 5 s pass).
QByteArray readToEnd(int fd) {
    QByteArray all;
    char buf[64];
    pollfd p{fd, POLLIN, 0};
    while (::poll(&p, 1, 5000) == 1) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        all.append(buf, n);
    }
    return all;
}

QList<ScanHit> scanToEnd(NetworkScan& scan) {
    QList<ScanHit> hits;
    while (!scan.finished())
        hits += scan.poll(50);
    std::sort(hits.begin(), hits.end(), [](const ScanHit& a, const ScanHit& b) { return a.port < b.port; });
    return hits;
}

TEST(NetworkScan, ListsWhatAcceptsAndTellsWhetherItAnsweredTheStatusQuery) {
    LoopbackSocket answers, silent, resets, refuses;
    ::listen(answers.fd(), 4);
    ::listen(silent.fd(), 4); // the kernel accepts; nobody ever reads or writes
    ::listen(resets.fd(), 4);
    QByteArray received;
    std::thread answering([&] {
        const int c = answers.accept();
        if (c < 0) return;
        const char status = 0x12;
        char query[3];
        if (::recv(c, query, sizeof query, MSG_WAITALL) == 3) {
            received.append(query, 3);
            ::send(c, &status, 1, MSG_NOSIGNAL);
        }
        received += readToEnd(c);
        ::close(c);
    });
    std::thread resetting([&] {
        const int c = resets.accept();
        if (c < 0) return;
        const linger abort{1, 0};
        ::setsockopt(c, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        ::close(c);
    });

    ScanSettings settings;
    settings.ranges = {*Ipv4Ranges::parseCidr("127.0.0.1/32")};
    std::vector<std::uint16_t> ports{answers.port(), silent.port(), resets.port(), refuses.port()};
    std::sort(ports.begin(), ports.end());
    settings.ports = QList<std::uint16_t>(ports.begin(), ports.end());
    settings.timeoutMs = 200;
    NetworkScan scan(settings);
    const QList<ScanHit> hits = scanToEnd(scan);
    answering.join();
    resetting.join();

    EXPECT_EQ(scan.total(), 4u);
    EXPECT_EQ(scan.done(), 4u);
    EXPECT_EQ(received, QByteArray("\x10\x04\x01", 3)); // the status query and nothing else
    ASSERT_EQ(hits.size(), 3);                          // the refusing port is not listed
    for (const ScanHit& hit : hits) {
        EXPECT_EQ(hit.address, kLoopback);
        EXPECT_GE(hit.rttMs, 0);
        EXPECT_NE(hit.port, refuses.port());
        EXPECT_EQ(hit.answered, hit.port == answers.port()) << hit.endpoint().toStdString();
    }
    const ScanHit printer{kLoopback, 9100};
    EXPECT_EQ(printer.endpoint().toStdString(), "127.0.0.1:9100");
}

TEST(NetworkScan, WorksThroughARangeWiderThanItsParallelBound) {
    ScanSettings settings;
    settings.ranges = {*Ipv4Ranges::parseCidr("127.0.9.0/24")}; // nothing listens on these
    settings.ports = {1, 2};
    settings.parallel = 16;
    NetworkScan scan(settings);
    EXPECT_TRUE(scanToEnd(scan).isEmpty());
    EXPECT_EQ(scan.total(), 2u * 254u);
    EXPECT_EQ(scan.done(), scan.total());
    EXPECT_TRUE(scan.problem().isEmpty()) << scan.problem().toStdString();
}

TEST(NetworkScan, StopEndsItAndClosesWhatIsInFlight) {
    LoopbackSocket silent;
    ::listen(silent.fd(), 4);
    ScanSettings settings;
    settings.ranges = {*Ipv4Ranges::parseCidr("127.0.0.1")};
    settings.ports = {silent.port()};
    settings.timeoutMs = 60000;
    NetworkScan scan(settings);
    scan.poll(0); // connecting
    const int c = silent.accept();
    ASSERT_GE(c, 0);
    char query[3];
    while (::recv(c, query, sizeof query, MSG_DONTWAIT | MSG_WAITALL) != 3 && !scan.finished())
        scan.poll(10);
    EXPECT_FALSE(scan.finished()); // still waiting for a status reply for a minute
    scan.stop();
    EXPECT_TRUE(scan.finished());
    EXPECT_TRUE(scan.poll(0).isEmpty());
    EXPECT_TRUE(readToEnd(c).isEmpty()); // closed: the end comes at once
    ::close(c);
}
} // namespace
