#include "support/PrtsimProcess.h"
#include "support/PrtutilProcess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <map>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

// prtutil discover as a separate process, finding prtsim printers on loopback among ports that accept
// and stay silent, answer what no printer answers, or refuse.
namespace {
// A TCP port on 127.0.0.1 that refuses connections, or with listen() accepts them and never answers.
class LoopbackPort {
public:
    explicit LoopbackPort(bool listening) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), len);
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        if (listening) ::listen(fd_, 4);
        port_ = QString::number(ntohs(a.sin_port));
    }
    ~LoopbackPort() { ::close(fd_); }
    QString port() const { return port_; }
    int fd() const { return fd_; }

private:
    int fd_ = -1;
    QString port_;
};

// A host that accepts one connection and answers the status query with a web server's error line.
class GarbageHost {
public:
    GarbageHost() : port_(true) {
        serving_ = std::thread([this] {
            pollfd p{port_.fd(), POLLIN, 0};
            if (::poll(&p, 1, 10000) != 1) return;
            const int c = ::accept(port_.fd(), nullptr, nullptr);
            if (c < 0) return;
            char query[3];
            if (::recv(c, query, sizeof query, MSG_WAITALL) == 3) {
                const char reply[] = "HTTP/1.0 400 Bad Request\r\n\r\n";
                ::send(c, reply, sizeof reply - 1, MSG_NOSIGNAL);
            }
            pollfd end{c, POLLIN, 0};
            char rest[64];
            while (::poll(&end, 1, 5000) == 1 && ::recv(c, rest, sizeof rest, 0) > 0) {
            }
            ::close(c);
        });
    }
    ~GarbageHost() { serving_.join(); }
    QString port() const { return port_.port(); }

private:
    LoopbackPort port_;
    std::thread serving_;
};

// The lines of OUT with the round trip (the third field) left out: it varies from run to run.
QStringList withoutTimes(const QByteArray& out) {
    QStringList lines;
    for (const QString& line : QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts))
        lines << line.section('\t', 0, 1);
    return lines;
}

class Discover : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(first.port(), 0) << first.firstLine().toStdString();
        ASSERT_NE(second.port(), 0) << second.firstLine().toStdString();
    }
    QString port(const PrtsimProcess& sim) const { return QString::number(sim.port()); }
    PrtutilOutcome discover(const QStringList& args) {
        return RunPrtutil(QStringList{"--files-dir", files.path(), "discover", "--timeout", "300"} + args);
    }
    ShippedFilesDir files;
    PrtsimProcess first{"KV-PX40"}, second{"KV-VN10"};
    LoopbackPort silent{true}, refusing{false};
};

TEST_F(Discover, FindsThePrintersOnTheGivenPortsAndNothingThatRefuses) {
    const PrtutilOutcome r = discover({"--subnet", "127.0.0.1/32", "--port", port(first), "--port",
                                       port(second), "--port", silent.port(), "--port", refusing.port()});
    ASSERT_EQ(r.exit, 0) << r.err.toStdString();
    // One line per host that accepted, in port order.
    std::map<int, QString> expected{
        {first.port(), "status=yes"}, {second.port(), "status=yes"}, {silent.port().toInt(), "status=no"}};
    QStringList lines;
    for (const auto& [p, status] : expected)
        lines << QStringLiteral("127.0.0.1:%1\t%2").arg(p).arg(status);
    EXPECT_EQ(withoutTimes(r.out), lines);
    for (const QString& line : QString::fromUtf8(r.out).split('\n', Qt::SkipEmptyParts))
        EXPECT_TRUE(line.section('\t', 2).endsWith(" ms")) << line.toStdString();
    // Found counts the printers: hosts that answered with a status byte.
    EXPECT_TRUE(r.err.contains("scanned 4/4, found 2")) << r.err.toStdString();
}

// A crafted host that answers the status query with text is listed, but as no printer; the scan itself
// succeeded.
TEST_F(Discover, AHostAnsweringWithGarbageIsListedAsInvalid) {
    GarbageHost garbage;
    const PrtutilOutcome r =
        discover({"--subnet", "127.0.0.1/32", "--port", port(first), "--port", garbage.port()});
    ASSERT_EQ(r.exit, 0) << r.err.toStdString();
    std::map<int, QString> expected{{first.port(), "status=yes"}, {garbage.port().toInt(), "status=invalid"}};
    QStringList lines;
    for (const auto& [p, status] : expected)
        lines << QStringLiteral("127.0.0.1:%1\t%2").arg(p).arg(status);
    EXPECT_EQ(withoutTimes(r.out), lines);
    EXPECT_TRUE(r.err.contains("scanned 2/2, found 1")) << r.err.toStdString();
}

// prtutil started with hundreds of file handles already open and a soft limit just above them: the scan
// cannot open every connection it may keep in flight, and says how many hosts it could not try.
TEST_F(Discover, HostsThatCouldNotBeTriedFailTheScan) {
    // Every loopback address on this port reaches one listener that accepts and stays silent.
    const int any = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    socklen_t len = sizeof a;
    ASSERT_EQ(::bind(any, reinterpret_cast<sockaddr*>(&a), len), 0);
    ::getsockname(any, reinterpret_cast<sockaddr*>(&a), &len);
    ::listen(any, 512);
    const QString port = QString::number(ntohs(a.sin_port));

    QProcess p;
    p.setChildProcessModifier([] {
        // In the child before it runs prtutil: 330 handles in use and a soft limit of 400 leave about 60
        // for prtutil, fewer than the 128 connections its limit share allows.
        for (int i = 0; i < 330; ++i)
            ::dup(2);
        rlimit files{};
        ::getrlimit(RLIMIT_NOFILE, &files);
        files.rlim_cur = 400;
        ::setrlimit(RLIMIT_NOFILE, &files);
    });
    p.start(QStringLiteral(PRTUTIL_PATH), {"--files-dir", files.path(), "--json", "discover", "--subnet",
                                           "127.0.0.0/24", "--port", port, "--timeout", "2000"});
    ASSERT_TRUE(p.waitForFinished(60000));
    ::close(any);
    const QByteArray out = p.readAllStandardOutput(), err = p.readAllStandardError();
    EXPECT_EQ(p.exitCode(), 1) << err.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(out).object();
    EXPECT_FALSE(o.value("ok").toBool());
    const int skipped = o.value("skipped").toInt();
    EXPECT_GT(skipped, 0) << out.toStdString();
    EXPECT_EQ(o.value("found").toArray().size() + skipped, 254) << out.toStdString();
    EXPECT_TRUE(o.value("error").toString().startsWith(QString::number(skipped) +
                                                       " of 254 connections could not be tried"))
        << out.toStdString();
    EXPECT_TRUE(o.value("detail").toString().contains("Too many open files")) << out.toStdString();
}

TEST_F(Discover, JsonListsEachHostWithItsStatus) {
    const PrtutilOutcome r = RunPrtutil({"--files-dir", files.path(), "--json", "discover", "--subnet",
                                         "127.0.0.1", "--port", port(first), "--port", refusing.port()});
    ASSERT_EQ(r.exit, 0) << r.err.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(r.out).object();
    EXPECT_EQ(o.value("command").toString(), "discover");
    EXPECT_EQ(o.value("scanned").toInt(), 2);
    const QJsonArray found = o.value("found").toArray();
    ASSERT_EQ(found.size(), 1) << r.out.toStdString();
    EXPECT_EQ(found[0].toObject().value("address").toString(), "127.0.0.1");
    EXPECT_EQ(found[0].toObject().value("port").toInt(), first.port());
    EXPECT_TRUE(found[0].toObject().value("status").toBool());
    EXPECT_EQ(found[0].toObject().value("reply").toString(), "yes");
    EXPECT_EQ(o.value("skipped").toInt(), 0);
}

TEST_F(Discover, NoneFoundIsNoFailure) {
    const PrtutilOutcome r = discover({"--subnet", "127.0.0.1/32", "--port", refusing.port()});
    EXPECT_EQ(r.exit, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "");
}

// A found address goes into the printer list as it is, and the printer works from there.
TEST_F(Discover, AFoundAddressIsAddedAsItIs) {
    const PrtutilOutcome found = discover({"--subnet", "127.0.0.1/32", "--port", port(first)});
    const QString endpoint = QString::fromUtf8(found.out).section('\t', 0, 0);
    ASSERT_EQ(endpoint, "127.0.0.1:" + port(first));
    PrtutilOutcome r =
        RunPrtutil({"--files-dir", files.path(), "printers", "add", "KV-PX40", "NET", endpoint});
    ASSERT_EQ(r.exit, 0) << r.err.toStdString();
    const QString index = QString::fromUtf8(r.out).section('\t', 0, 0);
    r = RunPrtutil({"--files-dir", files.path(), "--lang", "1033", "--printer", index, "test"});
    EXPECT_EQ(r.exit, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "Connected\n");
}

struct RefusedCase {
    const char* name;
    QStringList args;
    const char* message;
};

class DiscoverRefuses : public testing::TestWithParam<RefusedCase> {};

// Usage errors: status 2, and nothing is scanned.
TEST_P(DiscoverRefuses, WithStatusTwo) {
    ShippedFilesDir files;
    const PrtutilOutcome r =
        RunPrtutil(QStringList{"--files-dir", files.path(), "discover"} + GetParam().args);
    EXPECT_EQ(r.exit, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.err.contains(GetParam().message)) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("scanned")) << r.err.toStdString();
}

const RefusedCase kRefused[] = {
    {"NotARange", {"--subnet", "192.168.1/24"}, "not an IPv4 range"},
    {"WiderThanSixteen", {"--subnet", "10.0.0.0/8"}, "not an IPv4 range"},
    {"SixteenWithoutYes", {"--subnet", "10.99.0.0/16"}, "65534 hosts to scan: add --yes"},
    {"PortZero", {"--subnet", "127.0.0.1", "--port", "0"}, "--port"},
    {"TimeoutTooLong", {"--subnet", "127.0.0.1", "--timeout", "60000"}, "--timeout"},
};

INSTANTIATE_TEST_SUITE_P(Discover, DiscoverRefuses, testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });
} // namespace
