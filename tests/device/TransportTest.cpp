/*
 * Runs each transport (TCP, serial, parallel, loopback, USB) against a virtual printer or against
 * raw loopback sockets, and checks the SdkResult each call gives. Most tests go in the same order:
 * build a printer and its SimServer, listen on TCP or open a pty, start the server, then open the
 * transport, run one scripted exchange and close it. The failure tests cover a second open, calls
 * on a closed transport, refused and unanswered connects, a peer that closes or stays silent, and
 * files that are not devices. Serial line settings are checked twice: on a bare termios struct,
 * and as read back from a real pty.
 */
#include "ModelProfile.h"
#include "SimServer.h"
#include "VirtualPrinter.h"
#include "device/LoopbackTransport.h"
#include "device/ParallelTransport.h"
#include "device/SdkResult.h"
#include "device/SerialTransport.h"
#include "device/TcpTransport.h"
#include "device/UsbTransport.h"

#include <arpa/inet.h>
#include <chrono>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace {
const unsigned char kHello[] = {'H', 'E', 'L', 'L', 'O', '\r', '\n'};
// The third value is the end byte: the loopback test passes 0 and its read stops after a NUL. So
// -1 here stops on no byte, and a read ends only on its 300 ms total or 30 ms idle limit.
const ReadRequest kQuick{300, 30, -1};

// Reads once and keeps only the first `got` bytes of the buffer. Building the string from
// iterators keeps any NUL bytes. A read that ends Ok with nothing returns "", which the
// silent-peer tests rely on.
std::string readAll(Transport& t, std::size_t capacity, const ReadRequest& r = kQuick) {
    std::vector<unsigned char> buf(capacity);
    std::size_t got = 0;
    EXPECT_EQ(t.read(buf.data(), buf.size(), r, &got), SdkResult::Ok) << t.lastError().toStdString();
    return std::string(buf.begin(), buf.begin() + long(got));
}

// One exchange against the virtual printer: bytes arrive recorded, a scripted reply comes back.
void exchange(Transport& t, VirtualPrinter& printer) {
    // The reply is scripted before the write so that it is in place when HELLO reaches the
    // printer. received() then holds the whole line, \r\n included.
    printer.replyOn("HELLO", "OK\r\n");
    ASSERT_EQ(t.write(kHello, sizeof kHello), SdkResult::Ok) << t.lastError().toStdString();
    EXPECT_EQ(readAll(t, 16), "OK\r\n");
    EXPECT_EQ(printer.received(), QByteArray("HELLO\r\n"));
}

// A virtual printer and its server, not yet on a line: each test opens the line it tests (TCP, a pty).
struct PrinterWithServer {
    // findProfile's result is dereferenced directly, so the profile must exist.
    VirtualPrinter printer{*findProfile("KV-PX40")};
    SimServer server{printer};
};

TEST(Transports, TcpExchangesWithTheVirtualPrinterAndCloses) {
    PrinterWithServer s;
    QString error;
    // Port 0 lets the system choose a free port, and port() reads it back. The server must be
    // listening and started before the transport connects.
    ASSERT_TRUE(s.server.listenTcp("127.0.0.1", 0, &error)) << error.toStdString();
    s.server.start();
    TcpTransport t("127.0.0.1", s.server.port(), 1000, 1000);
    ASSERT_EQ(t.open(), SdkResult::Ok) << t.lastError().toStdString();
    // The second open leaves the open connection alone, and the exchange that follows shows it
    // still works.
    EXPECT_EQ(t.open(), SdkResult::AlreadyOpen);
    exchange(t, s.printer);
    t.close();
    EXPECT_FALSE(t.isOpen());
    // After close, a write returns NotOpen instead of touching the old socket.
    EXPECT_EQ(t.write(kHello, 1), SdkResult::NotOpen);
}

TEST(Transports, SerialLineSettingsFollowTheDescriptor) {
    const struct {
        const char* descriptor;
        speed_t speed;
        tcflag_t size;
        bool parity, odd, twoStop, rtscts, xon;
    } cases[] = {
        {"/dev/ttyS0,115200,n,8,1,n", B115200, CS8, false, false, false, false, false},
        {"/dev/ttyS0,9600,e,7,2,n", B9600, CS7, true, false, true, false, false},
        {"/dev/ttyS0,4800,o,8,1,p", B4800, CS8, true, true, false, true, false},
        {"/dev/ttyS0,57600,n,8,2,x", B57600, CS8, false, false, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.descriptor);
        PortDescriptor d;
        ASSERT_TRUE(parsePortDescriptor(c.descriptor, &d, nullptr));
        termios t{};
        // These flags start set so the test proves applyLineSettings also clears what was not
        // asked for. For example, case 1 must end with CRTSCTS and PARODD off and with echo and
        // canonical mode cleared.
        t.c_lflag = ECHO | ICANON;
        t.c_cflag = CRTSCTS | PARODD;
        SerialTransport::applyLineSettings(d, &t);
        EXPECT_EQ(cfgetospeed(&t), c.speed);
        EXPECT_EQ(cfgetispeed(&t), c.speed);
        EXPECT_EQ(t.c_cflag & CSIZE, c.size);
        EXPECT_EQ((t.c_cflag & PARENB) != 0, c.parity);
        EXPECT_EQ((t.c_cflag & PARODD) != 0, c.odd);
        EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.twoStop);
        EXPECT_EQ((t.c_cflag & CRTSCTS) != 0, c.rtscts);
        // The last field of the descriptor picks the flow control: 'p' turns on CRTSCTS, 'x' turns
        // on IXON and 'n' turns on neither.
        EXPECT_EQ((t.c_iflag & IXON) != 0, c.xon);
        EXPECT_EQ(t.c_lflag & (ECHO | ICANON), 0u);
    }
}

// A pseudo-terminal keeps the speed and stop bits (it forces 8 data bits without parity); bytes pass
// unchanged both ways at either setting.
TEST(Transports, SerialOnAPseudoTerminalExchangesBytes) {
    const struct {
        const char* settings;
        speed_t speed;
        bool twoStop;
    } cases[] = {{"115200,n,8,1,n", B115200, false}, {"9600,e,7,2,n", B9600, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        PrinterWithServer s;
        QString error;
        ASSERT_TRUE(s.server.openPty(&error)) << error.toStdString();
        s.server.start();
        PortDescriptor d;
        ASSERT_TRUE(parsePortDescriptor(s.server.slavePath() + "," + c.settings, &d, &error))
            << error.toStdString();
        SerialTransport t(d, 1000);
        ASSERT_EQ(t.open(), SdkResult::Ok) << t.lastError().toStdString();
        termios tio{};
        // The settings are read back from the kernel through the open descriptor, not from the
        // transport's own copy.
        ASSERT_EQ(tcgetattr(t.nativeHandle(), &tio), 0);
        EXPECT_EQ(cfgetospeed(&tio), c.speed);
        EXPECT_EQ((tio.c_cflag & CSTOPB) != 0, c.twoStop);
        exchange(t, s.printer);
        t.close();
        EXPECT_FALSE(t.isOpen());
    }
}

TEST(Transports, ParallelWritesToACharacterDeviceAndRefusesOtherFiles) {
    PrinterWithServer s;
    QString error;
    ASSERT_TRUE(s.server.openPty(&error)) << error.toStdString();
    s.server.start();
    // A pty slave is a character device, so the parallel transport accepts it and runs the
    // exchange both ways.
    ParallelTransport t(s.server.slavePath(), 1000);
    ASSERT_EQ(t.open(), SdkResult::Ok) << t.lastError().toStdString();
    exchange(t, s.printer);
    t.close();

    // mkstemp makes a regular file, which open must refuse with the "not a character device" text.
    char path[] = "/tmp/prt-parallel-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ::close(fd);
    ParallelTransport regular(QString::fromLatin1(path), 1000);
    EXPECT_EQ(regular.open(), SdkResult::OpenFailed);
    EXPECT_TRUE(regular.lastError().contains("not a character device"));
    ParallelTransport missing("/dev/lp-does-not-exist", 1000);
    EXPECT_EQ(missing.open(), SdkResult::OpenFailed);
    ::unlink(path);
}

TEST(Transports, LoopbackIsInstantAndHonoursTheEndByte) {
    VirtualPrinter printer(*findProfile("KV-PX40"));
    LoopbackTransport t(&printer);
    ASSERT_EQ(t.open(), SdkResult::Ok);
    exchange(t, printer);
    // The queued reply holds a NUL. ReadRequest{0, 0, 0} sets NUL as the end byte, so the first
    // read returns "1.0\0" and leaves "tail" for the next read. The zero limits still yield data
    // because the loopback reply is already there.
    printer.queueReply(QByteArray("1.0\0tail", 8));
    std::size_t got = 0;
    unsigned char buf[32];
    ASSERT_EQ(t.read(buf, sizeof buf, ReadRequest{0, 0, 0}, &got), SdkResult::Ok);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), got), std::string("1.0\0", 4));
    EXPECT_EQ(readAll(t, 32), "tail");
    t.close();
    // Closing the loopback transport disconnects the printer as well.
    EXPECT_FALSE(printer.connected());
}

TEST(Transports, ConnectionRefusedIsAnOpenFailure) {
    // A port that was just free: bind, read its number, close.
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    // Binding to port 0 gets a free port number, and closing the socket leaves nothing listening
    // on it, so the connect is refused.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(probe);
    TcpTransport t("127.0.0.1", ntohs(addr.sin_port), 1000, 1000);
    EXPECT_EQ(t.open(), SdkResult::OpenFailed);
    EXPECT_FALSE(t.lastError().isEmpty());
}

TEST(Transports, AHostThatDoesNotAnswerEndsWithinTheConnectTimeout) {
    // A listener whose accept queue is full drops further handshakes: connect hangs until our timeout.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // With a backlog of 0 and no accept calls, the queue fills after very few connects.
    ASSERT_EQ(::listen(listener, 0), 0);
    socklen_t len = sizeof addr;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    // The fillers are kept alive so their connections stay in the queue. The loop stops at the
    // first result that is not Ok. Eight opens at 200 ms each come to 1.6 s at most, well under
    // the 3 s bound.
    std::vector<std::unique_ptr<TcpTransport>> fillers;
    int result = SdkResult::Ok;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 8 && result == SdkResult::Ok; ++i) { // fill the queue, then one more hangs
        fillers.push_back(std::make_unique<TcpTransport>("127.0.0.1", ntohs(addr.sin_port), 200, 200));
        result = fillers.back()->open();
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(result, SdkResult::Timeout);
    EXPECT_LT(elapsed, std::chrono::seconds(3));
    ::close(listener);
}

TEST(Transports, PeerClosingMidReadAndWritingAfterwardsGiveErrors) {
    PrinterWithServer s;
    QString error;
    ASSERT_TRUE(s.server.listenTcp("127.0.0.1", 0, &error));
    s.server.start();
    TcpTransport t("127.0.0.1", s.server.port(), 1000, 1000);
    ASSERT_EQ(t.open(), SdkResult::Ok);
    // Under DropConnection the data is written, but the read then sees the peer close.
    s.printer.setFault(VirtualPrinter::Fault::DropConnection);
    ASSERT_EQ(t.write(kHello, sizeof kHello), SdkResult::Ok);
    unsigned char buf[16];
    std::size_t got = 0;
    // Disconnected comes before the 2000 ms limit, and got stays 0.
    EXPECT_EQ(t.read(buf, sizeof buf, ReadRequest{2000, 50, -1}, &got), SdkResult::Disconnected);
    EXPECT_EQ(got, 0u);
    EXPECT_FALSE(t.isOpen());
    // The transport closed itself on the disconnect, so a later write gets NotOpen.
    EXPECT_EQ(t.write(kHello, sizeof kHello), SdkResult::NotOpen); // no SIGPIPE, a clear result
}

TEST(Transports, WriteToAConnectionThePeerClosedFailsWithoutSigpipe) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    socklen_t len = sizeof addr;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    TcpTransport t("127.0.0.1", ntohs(addr.sin_port), 1000, 1000);
    ASSERT_EQ(t.open(), SdkResult::Ok);
    ::close(::accept(listener, nullptr, nullptr));
    ::close(listener);
    std::vector<unsigned char> block(256 * 1024, 'x');
    int rc = SdkResult::Ok;
    for (int i = 0; i < 20 && rc == SdkResult::Ok; ++i)
        rc = t.write(block.data(), block.size());
    EXPECT_EQ(rc, SdkResult::Disconnected);
}

TEST(Transports, NoReplyEndsAfterTheReadTimeoutWithNothing) {
    PrinterWithServer s;
    QString error;
    ASSERT_TRUE(s.server.listenTcp("127.0.0.1", 0, &error));
    s.server.start();
    // NoReply holds back even a scripted reply, so the 100 ms read ends Ok with nothing.
    s.printer.setFault(VirtualPrinter::Fault::NoReply);
    s.printer.replyOn("HELLO", "OK");
    TcpTransport t("127.0.0.1", s.server.port(), 1000, 1000);
    ASSERT_EQ(t.open(), SdkResult::Ok);
    ASSERT_EQ(t.write(kHello, sizeof kHello), SdkResult::Ok);
    EXPECT_EQ(readAll(t, 4, ReadRequest{100, 20, -1}), "");
}

// A read that may not wait for a first byte comes back empty from a silent peer however long its total
// limit (a minute here: a read that waited would hang the test), and takes what has arrived.
TEST(Transports, APollReadTakesWhatHasArrivedWithoutWaitingForAFirstByte) {
    PrinterWithServer s;
    QString error;
    ASSERT_TRUE(s.server.listenTcp("127.0.0.1", 0, &error));
    s.server.start();
    TcpTransport t("127.0.0.1", s.server.port(), 1000, 1000);
    ASSERT_EQ(t.open(), SdkResult::Ok);
    const ReadRequest poll{60000, 30, -1, 0};
    EXPECT_EQ(readAll(t, 16, poll), "");
    s.printer.replyOn("HELLO", QByteArray("OK\0tail", 7));
    ASSERT_EQ(t.write(kHello, sizeof kHello), SdkResult::Ok);
    // This read waits for its first byte, so the whole 7-byte reply has arrived by the time it
    // returns. The poll that follows then gets the other 6 bytes, NUL included, and a last poll
    // finds nothing.
    EXPECT_EQ(readAll(t, 1), "O"); // the reply has arrived
    EXPECT_EQ(readAll(t, 16, poll), std::string("K\0tail", 6));
    EXPECT_EQ(readAll(t, 16, poll), "");
}

TEST(Transports, UsbWithoutAPrinterFailsToOpenCleanly) {
    UsbTransport t(1000);
    const int rc = t.open();
    // With a real printer attached, the open succeeds and the test has nothing to check.
    if (rc == SdkResult::Ok) GTEST_SKIP() << "a USB printer is attached";
    EXPECT_EQ(rc, SdkResult::OpenFailed);
    EXPECT_FALSE(t.isOpen());
    EXPECT_EQ(t.write(kHello, 1), SdkResult::NotOpen);
}
} // namespace
