#include "device/SdkLibrary.h"
#include "device/SdkResult.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <chrono>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// prtsim as a separate process, reached over TCP loopback and a pseudo-terminal through the real SDK
// layer and transports.
namespace {
class Prtsim {
public:
    explicit Prtsim(const QStringList& args) {
        process.start(QStringLiteral(PRTSIM_PATH), args);
        if (process.waitForReadyRead(5000)) firstLine = QString::fromLatin1(process.readLine()).trimmed();
    }
    ~Prtsim() {
        process.terminate();
        process.waitForFinished(3000);
    }
    // The port of "listening 127.0.0.1:PORT", 0 when it did not start so.
    std::uint16_t port() const {
        return firstLine.startsWith("listening 127.0.0.1:")
                   ? std::uint16_t(firstLine.section(':', -1).toUInt())
                   : 0;
    }
    QProcess process;
    QString firstLine;
};

QByteArray hex(const char* text) {
    return QByteArray::fromHex(text);
}

// A plain TCP client, so the test controls exactly what is read and when.
class Client {
public:
    explicit Client(std::uint16_t port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~Client() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool connected() const { return fd_ >= 0; }
    bool send(const QByteArray& bytes) {
        return ::send(fd_, bytes.constData(), std::size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
    }
    // Up to `count` bytes, waiting at most `waitMs` for each piece; fewer when the peer closes or is silent.
    QByteArray read(int count, int waitMs = 5000) {
        QByteArray got;
        while (got.size() < count) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, waitMs) <= 0) break;
            char buf[4096];
            const ssize_t n =
                ::recv(fd_, buf, std::min<std::size_t>(sizeof buf, std::size_t(count - got.size())), 0);
            if (n <= 0) break;
            got.append(buf, qsizetype(n));
        }
        return got;
    }
    // Whether the peer has closed the connection (within waitMs).
    bool closedByPeer(int waitMs = 5000) {
        pollfd p{fd_, POLLIN, 0};
        char b;
        return ::poll(&p, 1, waitMs) == 1 && ::recv(fd_, &b, 1, MSG_DONTWAIT) == 0;
    }
    // Sends `request` over and over, never reading, until the line stays full for a while.
    void floodWithoutReading(const QByteArray& request) {
        QByteArray chunk;
        while (chunk.size() < 64 * 1024)
            chunk += request;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end) {
            if (::send(fd_, chunk.constData(), std::size_t(chunk.size()), MSG_NOSIGNAL | MSG_DONTWAIT) > 0)
                continue;
            pollfd p{fd_, POLLOUT, 0};
            if (::poll(&p, 1, 300) == 0) return;
        }
    }

private:
    int fd_ = -1;
};

// Status request DLE EOT 1 and its one-byte answer, then a clean close.
void statusRoundTrip(const QString& descriptor) {
    SdkLibrary sdk(PrinterSdk::Family::Esc);
    SdkHandle h = nullptr;
    ASSERT_EQ(sdk.PrinterCreator(&h, "KV-VN10"), 0);
    ASSERT_EQ(sdk.PortOpen(h, descriptor), 0) << sdk.lastErrorOf(h).toStdString();
    const unsigned char request[] = {0x10, 0x04, 0x01};
    ASSERT_EQ(sdk.WriteData(h, request, 3), 0);
    unsigned char reply[4] = {};
    int count = 0;
    ASSERT_EQ(sdk.ReadData(h, reply, 1, &count), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(reply[0], 0x16);
    EXPECT_EQ(sdk.PortClose(h), 0);
    EXPECT_EQ(sdk.PrinterDestroy(&h), 0);
}

TEST(Prtsim, ServesTcpOnAFreePort) {
    Prtsim sim({"--listen", "127.0.0.1:0", "--model", "KV-PX40"});
    ASSERT_TRUE(sim.firstLine.startsWith("listening 127.0.0.1:")) << sim.firstLine.toStdString();
    const QString port = sim.firstLine.section(':', -1);
    ASSERT_GT(port.toInt(), 0);
    statusRoundTrip("NET,127.0.0.1:" + port);
    statusRoundTrip("NET,127.0.0.1:" + port); // a second connection after the first closed
    sim.process.terminate();
    ASSERT_TRUE(sim.process.waitForFinished(3000));
    EXPECT_EQ(sim.process.exitCode(), 0);
}

TEST(Prtsim, ServesAPseudoTerminal) {
    Prtsim sim({"--model", "KV-VN10", "--pty"});
    ASSERT_TRUE(sim.firstLine.startsWith("pty /dev/")) << sim.firstLine.toStdString();
    const QString path = sim.firstLine.mid(4);
    statusRoundTrip(path + ",115200,n,8,1,n");
    statusRoundTrip(path + ",9600,e,7,2,n");
}

// Usage errors end prtsim at once with status 2 and a message, before it serves anything.
TEST(Prtsim, RefusesBadArgumentsAtStart) {
    QTemporaryDir dir;
    const struct {
        QStringList args;
        const char* message;
    } cases[] = {
        {{"--model", "NO-SUCH"}, "unknown model \"NO-SUCH\""},
        {{"--model", "KV-PX40", "--fault", "wobble"}, "--fault: unknown fault \"wobble\""},
        {{"--model", "KV-PX40", "--fault", "late"}, "needs a value: late=MS"},
        {{"--model", "KV-PX40", "--fault", "short=x"}, "\"x\" is not a whole number"},
        {{"--model", "KV-PX40", "--state", dir.path() + "/no-such-folder/printer.state"}, "cannot write"},
        {{"--model", "KV-PX40", "--files-dir", dir.path()}, "no model catalogue"},
        {{"--model", "KV-PX40", "--fault", "short=2", "late=5"}, "late=5"}, // one fault per --fault
        {{"--model", "KV-PX40", "--idle-timeout", "-1"}, "--idle-timeout"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        QProcess p;
        p.start(QStringLiteral(PRTSIM_PATH), c.args + QStringList{"--listen", "127.0.0.1:0"});
        ASSERT_TRUE(p.waitForFinished(5000));
        EXPECT_EQ(p.exitCode(), 2);
        EXPECT_EQ(p.readAllStandardOutput(), QByteArray()); // never reported a listening port
        const QByteArray err = p.readAllStandardError();
        EXPECT_TRUE(err.contains(c.message)) << err.toStdString();
    }
}

TEST(Prtsim, HelpListsTheFaults) {
    QProcess p;
    p.start(QStringLiteral(PRTSIM_PATH), {"--help"});
    ASSERT_TRUE(p.waitForFinished(5000));
    const QByteArray help = p.readAllStandardOutput();
    for (const char* usage :
         {"--fault", "no-reply", "short=N", "late=MS", "drop-after=BYTES", "block-pieces=N"})
        EXPECT_TRUE(help.contains(usage)) << usage;
}

// A model that was missing from the built-in list, taken from the catalogue: KV-RK10 speaks CPCL (the block
// request DC2 b, 256 bytes) and acknowledges setkey; faults from the command line change its answers.
TEST(Prtsim, ServesACatalogueModelWithFaults) {
    const QByteArray setKey = hex("1B1C2620563120 7365746B6579 0D0A 00 CF00 02 5000");
    {
        Prtsim sim({"--model", "KV-RK10", "--listen", "127.0.0.1:0"});
        ASSERT_NE(sim.port(), 0) << sim.firstLine.toStdString();
        Client c(sim.port());
        ASSERT_TRUE(c.connected());
        ASSERT_TRUE(c.send(setKey));
        EXPECT_EQ(c.read(3).toHex(), "cf0000");
        ASSERT_TRUE(c.send(hex("1262")));
        const QByteArray block = c.read(256);
        ASSERT_EQ(block.size(), 256);
        EXPECT_EQ(block.at(0), 0x78);
    }
    Prtsim sim(
        {"--model", "KV-RK10", "--listen", "127.0.0.1:0", "--fault", "ack-status=1", "--fault", "short=2"});
    ASSERT_NE(sim.port(), 0) << sim.firstLine.toStdString();
    Client c(sim.port());
    ASSERT_TRUE(c.send(setKey));
    EXPECT_EQ(c.read(3, 500).toHex(), "cf00");
}

// A client that connects and says nothing does not keep the printer from the next one: it is hung up on
// after the idle timeout.
TEST(Prtsim, AnIdleClientIsHungUpOnAndTheNextIsServed) {
    Prtsim sim({"--model", "KV-PX40", "--listen", "127.0.0.1:0", "--idle-timeout", "0.2"});
    ASSERT_NE(sim.port(), 0) << sim.firstLine.toStdString();
    Client idle(sim.port());
    ASSERT_TRUE(idle.connected());
    Client next(sim.port());
    ASSERT_TRUE(next.send(hex("100401")));
    EXPECT_EQ(next.read(1).toHex(), "16");
    EXPECT_TRUE(idle.closedByPeer());
}

// A client that floods requests without reading its replies: prtsim still stops on SIGTERM and saves its
// state.
TEST(Prtsim, StopsAndSavesItsStateWhileAClientFloodsIt) {
    QTemporaryDir dir;
    const QString state = dir.path() + "/printer.state";
    Prtsim sim({"--model", "KV-PX40", "--listen", "127.0.0.1:0", "--state", state});
    ASSERT_NE(sim.port(), 0) << sim.firstLine.toStdString();
    Client c(sim.port());
    ASSERT_TRUE(c.send(hex("1B1C2620563120 7365746B6579 0D0A 01 CB00 01 05"))); // key 203 = 5
    c.floodWithoutReading(hex("1B1C2620563120 6765746B6579 0D0A 01 6800 FF"));  // 255 bytes back each
    sim.process.terminate();
    ASSERT_TRUE(sim.process.waitForFinished(5000));
    EXPECT_EQ(sim.process.exitCode(), 0);
    QFile f(state);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("203=05\n"));
}
} // namespace
