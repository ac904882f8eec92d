#include "support/PrtsimProcess.h"
#include "support/PrtutilProcess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <map>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// prtutil discover as a separate process, finding prtsim printers on loopback among ports that accept
// and stay silent or refuse.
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

private:
    int fd_ = -1;
    QString port_;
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
    EXPECT_TRUE(r.err.contains("scanned 4/4, found 3")) << r.err.toStdString();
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
