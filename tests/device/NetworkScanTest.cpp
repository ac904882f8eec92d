#include "device/NetworkScan.h"

#include <QByteArray>
#include <algorithm>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <map>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

// The scan against real sockets on loopback: hosts that answer the status query (with a printer's status
// byte or with something else), accept and stay silent, reset the connection, or refuse it; and a scan
// that runs out of file handles.
namespace {
constexpr std::uint32_t kLoopback = 0x7F000001;

// A TCP socket on 127.0.0.1 with a port of its own. Bound but not listening, it refuses connections.
class LoopbackSocket {
public:
    // anyLoopback: bound to every address, so it also takes connections to 127.0.0.2, 127.0.0.3 …
    explicit LoopbackSocket(bool anyLoopback = false) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(anyLoopback ? INADDR_ANY : kLoopback);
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
        EXPECT_EQ(hit.answered(), hit.port == answers.port()) << hit.endpoint().toStdString();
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
TEST(NetworkScan, TakesOnlyBytesWithTheFixedBitsOfARealTimeStatusAsAPrinterStatus) {
    const struct {
        unsigned char byte;
        bool status;
    } cases[] = {
        {0x12, true},  // a printer with nothing to report
        {0x16, true},  // drawer pin high
        {0x1A, true},  // waiting for online recovery
        {0x5E, true},  // every variable bit set
        {0x13, false}, // bit 0 set
        {0x92, false}, // bit 7 set
        {0x10, false}, // bit 1 clear
        {0x02, false}, // bit 4 clear
        {0x00, false}, {0xFF, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsRealTimeStatusByte(c.byte), c.status) << int(c.byte);
}

// Hosts that accept and answer the status query with something; each is listed with what it sent.
TEST(NetworkScan, TellsAPrinterStatusFromOtherAnswers) {
    const struct {
        const char* name;
        QList<QByteArray> pieces; // sent one after the other
        ScanHit::Reply reply;
    } cases[] = {
        {"status byte", {QByteArray("\x12", 1)}, ScanHit::Reply::Status},
        {"another status byte", {QByteArray("\x1E", 1)}, ScanHit::Reply::Status},
        {"not a status byte", {QByteArray("\x13", 1)}, ScanHit::Reply::Invalid},
        {"text banner", {QByteArray("SSH-2.0-x\r\n")}, ScanHit::Reply::Invalid},
        {"status byte and more at once", {QByteArray("\x12\x12", 2)}, ScanHit::Reply::Invalid},
        {"status byte, then a drip", {QByteArray("\x12", 1), QByteArray("R")}, ScanHit::Reply::Invalid},
    };
    std::vector<std::unique_ptr<LoopbackSocket>> hosts;
    std::vector<std::thread> serving;
    std::map<std::uint16_t, std::size_t> caseOfPort;
    for (const auto& c : cases) {
        hosts.push_back(std::make_unique<LoopbackSocket>());
        LoopbackSocket& host = *hosts.back();
        ::listen(host.fd(), 4);
        caseOfPort[host.port()] = caseOfPort.size();
        serving.emplace_back([&host, &c] {
            const int conn = host.accept();
            if (conn < 0) return;
            const int on = 1;
            ::setsockopt(conn, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on); // each piece goes at once
            char query[3];
            if (::recv(conn, query, sizeof query, MSG_WAITALL) == 3)
                for (const QByteArray& piece : c.pieces)
                    ::send(conn, piece.constData(), size_t(piece.size()), MSG_NOSIGNAL);
            readToEnd(conn);
            ::close(conn);
        });
    }
    ScanSettings settings;
    settings.ranges = {*Ipv4Ranges::parseCidr("127.0.0.1")};
    settings.ports.clear();
    for (const auto& [port, index] : caseOfPort)
        settings.ports << port;
    settings.timeoutMs = 2000;
    NetworkScan scan(settings);
    const QList<ScanHit> hits = scanToEnd(scan);
    for (std::thread& t : serving)
        t.join();

    ASSERT_EQ(hits.size(), qsizetype(std::size(cases)));
    for (const ScanHit& hit : hits) {
        const auto& c = cases[caseOfPort.at(hit.port)];
        EXPECT_EQ(hit.reply, c.reply) << c.name;
        EXPECT_EQ(hit.answered(), c.reply == ScanHit::Reply::Status) << c.name;
    }
    EXPECT_EQ(scan.skipped(), 0u);
}

// Sets the soft open-file limit for the life of the object.
class SoftFileLimit {
public:
    explicit SoftFileLimit(rlim_t soft) {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        rlimit changed = saved_;
        changed.rlim_cur = soft;
        ok_ = ::setrlimit(RLIMIT_NOFILE, &changed) == 0;
    }
    ~SoftFileLimit() { ::setrlimit(RLIMIT_NOFILE, &saved_); }
    bool ok() const { return ok_; }

private:
    rlimit saved_{};
    bool ok_ = false;
};

// The lowest file descriptor not in use: the next socket would get it.
int nextFreeDescriptor() {
    const int fd = ::dup(0);
    ::close(fd);
    return fd;
}

TEST(NetworkScan, KeepsItsConnectionsWithinTheOpenFileLimit) {
    const struct {
        int wanted;
        std::uint64_t soft;
        bool unlimited;
        int parallel;
    } cases[] = {
        {128, 1024, false, 128}, {128, 256, false, 96},  {128, 100, false, 18}, {128, 64, false, 1},
        {128, 10, false, 1},     {16, 20000, false, 16}, {0, 1024, false, 1},   {128, 0, true, 128},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NetworkScan::parallelCap(c.wanted, c.soft, c.unlimited), c.parallel)
            << c.wanted << " wanted, soft limit " << c.soft;

    SoftFileLimit limit(200);
    ASSERT_TRUE(limit.ok());
    ScanSettings settings;
    settings.ranges = {*Ipv4Ranges::parseCidr("127.0.9.0/24")};
    EXPECT_EQ(NetworkScan(settings).parallel(), 68); // (200 - 64) / 2
}

// Hosts the scan had no file handle for are counted as skipped, with the reason, never as scanned and
// empty; the hosts it could try are still listed.
TEST(NetworkScan, CountsTheHostsItCouldNotTryAsSkipped) {
    LoopbackSocket silent(true);
    ::listen(silent.fd(), 64);
    ScanSettings settings;
    settings.ranges = {*Ipv4Ranges::parseCidr("127.0.0.0/28")}; // 14 hosts, all reaching `silent`
    settings.ports = {silent.port()};
    settings.timeoutMs = 100;
    {
        NetworkScan none(settings);
        SoftFileLimit limit{rlim_t(nextFreeDescriptor())}; // not one socket more
        ASSERT_TRUE(limit.ok());
        EXPECT_TRUE(scanToEnd(none).isEmpty());
        EXPECT_EQ(none.skipped(), 14u);
        EXPECT_EQ(none.done(), 14u);
        EXPECT_TRUE(none.problem().startsWith("socket: ")) << none.problem().toStdString();
    }
    {
        NetworkScan some(settings);
        SoftFileLimit limit{rlim_t(nextFreeDescriptor() + 2)}; // room for two sockets at most
        ASSERT_TRUE(limit.ok());
        const QList<ScanHit> hits = scanToEnd(some);
        EXPECT_GT(some.skipped(), 0u);
        EXPECT_LT(some.skipped(), 14u);
        EXPECT_EQ(std::uint64_t(hits.size()) + some.skipped(), 14u); // the others accepted, stayed silent
        for (const ScanHit& hit : hits)
            EXPECT_EQ(hit.reply, ScanHit::Reply::None);
        EXPECT_EQ(some.done(), 14u);
    }
}
} // namespace
