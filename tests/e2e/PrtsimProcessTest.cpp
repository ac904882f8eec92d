#include "device/SdkLibrary.h"
#include "device/SdkResult.h"

#include <QProcess>
#include <gtest/gtest.h>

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
    QProcess process;
    QString firstLine;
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

TEST(Prtsim, RejectsAnUnknownModel) {
    QProcess p;
    p.start(QStringLiteral(PRTSIM_PATH), {"--model", "NO-SUCH", "--listen", "127.0.0.1:0"});
    ASSERT_TRUE(p.waitForFinished(5000));
    EXPECT_EQ(p.exitCode(), 2);
    EXPECT_TRUE(p.readAllStandardError().contains("unknown model"));
}
} // namespace
