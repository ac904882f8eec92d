// The USB transport against emulated USB printers (umockdev): run under umockdev-wrapper, as CTest does.
#include "device/UsbTransport.h"
#include "EmulatedUsbPrinter.h"
#include "ModelProfile.h"
#include "VirtualPrinter.h"
#include "device/SdkResult.h"

#include <QByteArray>
#include <QThread>
#include <cerrno>
#include <gtest/gtest.h>
#include <libusb.h>
#include <memory>
#include <thread>

namespace {

// DLE EOT 2, which the virtual printer answers with one status byte, 0x12.
const QByteArray kStatusRequest("\x10\x04\x02", 3);

// A virtual printer on an emulated USB printer; more of them can share the bus.
struct UsbPrinter {
    explicit UsbPrinter(const EmulatedUsbPrinter::Identity& identity = {})
        : printer(*findProfile("KV-PX40")), usb(printer, identity) {}
    VirtualPrinter printer;
    EmulatedUsbPrinter usb;
};

class UsbTransportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(EmulatedUsbPrinter::available()) << "run this test under umockdev-wrapper";
    }

    // One request/reply exchange: the status request and the one status byte it brings.
    static void expectStatusExchange(UsbTransport& t) {
        ASSERT_EQ(
            t.write(reinterpret_cast<const unsigned char*>(kStatusRequest.data()), kStatusRequest.size()),
            SdkResult::Ok)
            << t.lastError().toStdString();
        unsigned char buffer[16] = {};
        std::size_t got = 0;
        ReadRequest request;
        request.timeoutMs = 2000;
        request.idleGapMs = 20;
        ASSERT_EQ(t.read(buffer, 1, request, &got), SdkResult::Ok) << t.lastError().toStdString();
        ASSERT_EQ(got, 1u);
        EXPECT_EQ(buffer[0], 0x12);
    }

    // Waits (without a time limit: CTest's timeout ends a hang) until the device holds a transfer the
    // host submitted after `before` submits.
    static void waitForSubmit(const EmulatedUsbPrinter& usb, unsigned before) {
        while (usb.counters().submits <= before)
            QThread::msleep(1);
    }
};

QByteArray pattern(int size) {
    QByteArray data(size, '\0');
    for (int i = 0; i < size; ++i)
        data[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
    return data;
}

} // namespace

TEST_F(UsbTransportTest, OpensThePrinterAndExchangesAStatusByte) {
    UsbPrinter p;
    ASSERT_TRUE(p.usb.ok()) << p.usb.error();
    UsbTransport t(1000);
    ASSERT_EQ(t.open(), SdkResult::Ok) << t.lastError().toStdString();
    EXPECT_TRUE(t.isOpen());
    expectStatusExchange(t);
    expectStatusExchange(t);
    EXPECT_EQ(p.printer.received(), kStatusRequest + kStatusRequest);
    t.close();
    EXPECT_FALSE(t.isOpen());
    EXPECT_EQ(p.usb.counters().claims, 1u);
    EXPECT_EQ(p.usb.counters().releases, 1u);
    EXPECT_EQ(p.usb.counters().unknown, 0u);
}

// The port "USB" is the first printer-class device: a device of another class is passed over, and of two
// printers always the same one is used, so a second opener is refused rather than given the other.
TEST_F(UsbTransportTest, ChoosesAPrinterClassDeviceAndRefusesASecondOpen) {
    EmulatedUsbPrinter::Identity other;
    other.productId = 0x0002;
    other.serial = "EMU-VENDOR";
    other.interfaceClass = 0xff;
    UsbPrinter vendorDevice(other);
    EmulatedUsbPrinter::Identity second;
    second.productId = 0x0003;
    second.serial = "EMU0002";
    UsbPrinter printerA;
    UsbPrinter printerB(second);

    UsbTransport first(1000);
    ASSERT_EQ(first.open(), SdkResult::Ok) << first.lastError().toStdString();
    expectStatusExchange(first);
    EXPECT_EQ(vendorDevice.usb.counters().claims, 0u);
    const unsigned claimsA = printerA.usb.counters().claims, claimsB = printerB.usb.counters().claims;
    ASSERT_EQ(claimsA + claimsB, 1u);
    UsbPrinter& chosen = claimsA ? printerA : printerB;

    UsbTransport secondOpener(1000);
    EXPECT_EQ(secondOpener.open(), SdkResult::OpenFailed);
    EXPECT_FALSE(secondOpener.isOpen());
    EXPECT_TRUE(secondOpener.lastError().contains(QString::fromLatin1(libusb_strerror(LIBUSB_ERROR_BUSY))))
        << secondOpener.lastError().toStdString();
    EXPECT_EQ(printerA.usb.counters().claims + printerB.usb.counters().claims, 1u);
    expectStatusExchange(first); // the refused opener took nothing from the holder

    first.close();
    ASSERT_EQ(secondOpener.open(), SdkResult::Ok) << secondOpener.lastError().toStdString();
    expectStatusExchange(secondOpener);
    EXPECT_EQ(chosen.usb.counters().claims, 2u);
}

// A claim the system refuses ends the open with that reason, and holds nothing.
TEST_F(UsbTransportTest, ARefusedClaimIsAnOpenFailureWithLibusbsReason) {
    const struct {
        const char* name;
        int errnoValue;
        int libusbError;
    } cases[] = {
        {"interface held by another driver", EBUSY, LIBUSB_ERROR_BUSY},
        {"device gone while claiming", ENODEV, LIBUSB_ERROR_NO_DEVICE},
    };
    UsbPrinter p;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        p.usb.failClaims(c.errnoValue);
        UsbTransport t(1000);
        EXPECT_EQ(t.open(), SdkResult::OpenFailed);
        EXPECT_FALSE(t.isOpen());
        EXPECT_TRUE(t.lastError().contains(QString::fromLatin1(libusb_strerror(c.libusbError))))
            << t.lastError().toStdString();
        p.usb.failClaims(0);
        ASSERT_EQ(t.open(), SdkResult::Ok) << t.lastError().toStdString();
        expectStatusExchange(t);
    }
}

// A reply that reaches the host in several transfers is put together up to its end byte.
TEST_F(UsbTransportTest, AReplyInPiecesIsReadWhole) {
    UsbPrinter p;
    const QByteArray reply("KV-PX40 V1.23 SN0042\r", 21);
    p.printer.replyOn("ID?", reply);
    p.usb.setInPieceSize(4);
    UsbTransport t(1000);
    ASSERT_EQ(t.open(), SdkResult::Ok) << t.lastError().toStdString();
    ASSERT_EQ(t.write(reinterpret_cast<const unsigned char*>("ID?"), 3), SdkResult::Ok);
    const unsigned reapsBefore = p.usb.counters().reaps;
    unsigned char buffer[256] = {};
    std::size_t got = 0;
    ReadRequest request;
    request.timeoutMs = 2000;
    request.idleGapMs = 200;
    request.endByte = '\r';
    ASSERT_EQ(t.read(buffer, sizeof buffer, request, &got), SdkResult::Ok) << t.lastError().toStdString();
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(buffer), int(got)), reply);
    EXPECT_GE(p.usb.counters().reaps - reapsBefore, 6u); // it did come in pieces
}

// A printer that does not answer: the read ends empty, the cancelled transfer is handed back, and the
// next exchange gets its own reply, not a stale one.
TEST_F(UsbTransportTest, ASilentPrinterTimesOutAndTheNextExchangeIsClean) {
    UsbPrinter p;
    UsbTransport t(1000);
    ASSERT_EQ(t.open(), SdkResult::Ok) << t.lastError().toStdString();
    ASSERT_EQ(t.write(reinterpret_cast<const unsigned char*>("HUSH"), 4), SdkResult::Ok);
    unsigned char buffer[64] = {};
    std::size_t got = 99;
    ReadRequest request;
    request.timeoutMs = 60;
    EXPECT_EQ(t.read(buffer, sizeof buffer, request, &got), SdkResult::Ok) << t.lastError().toStdString();
    EXPECT_EQ(got, 0u);
    EXPECT_GE(p.usb.counters().discards, 1u);
    EXPECT_TRUE(t.isOpen());

    expectStatusExchange(t);
}

TEST_F(UsbTransportTest, A200KilobyteWriteArrivesIntact) {
    UsbPrinter p;
    const QByteArray data = pattern(200 * 1024);
    UsbTransport t(5000);
    ASSERT_EQ(t.open(), SdkResult::Ok) << t.lastError().toStdString();
    ASSERT_EQ(t.write(reinterpret_cast<const unsigned char*>(data.data()), data.size()), SdkResult::Ok)
        << t.lastError().toStdString();
    EXPECT_EQ(p.usb.counters().outBytes, std::size_t(data.size()));
    EXPECT_TRUE(p.printer.received() == data);
}

// A printer that stops taking data (out of paper, buffer full) ends the write with its timeout; once it
// takes data again the port works.
TEST_F(UsbTransportTest, AWriteToAPrinterThatStopsTakingDataEndsWithItsTimeout) {
    UsbPrinter p;
    p.usb.limitIntake(30000);
    const QByteArray data = pattern(100 * 1024);
    UsbTransport t(150);
    ASSERT_EQ(t.open(), SdkResult::Ok) << t.lastError().toStdString();
    EXPECT_EQ(t.write(reinterpret_cast<const unsigned char*>(data.data()), data.size()), SdkResult::Timeout);
    EXPECT_FALSE(t.lastError().isEmpty());
    EXPECT_EQ(p.usb.counters().outBytes, 30000u);
    EXPECT_TRUE(p.printer.received() == data.left(30000));
    EXPECT_TRUE(t.isOpen());

    p.usb.limitIntake(-1);
    p.printer.clearRecord();
    expectStatusExchange(t);
}

// Unplugged while the host waits for a reply or sends a long job: the call fails at once as
// Disconnected with the reason, the port is let go, and the printer plugged in again opens anew.
TEST_F(UsbTransportTest, UnplugWhileReadingFailsClearlyAndReplugReopens) {
    UsbPrinter p;
    UsbTransport t(1000);
    ASSERT_EQ(t.open(), SdkResult::Ok) << t.lastError().toStdString();
    const unsigned before = p.usb.counters().submits;
    std::thread unplugger([&] {
        waitForSubmit(p.usb, before);
        p.usb.unplug();
    });
    unsigned char buffer[64] = {};
    std::size_t got = 0;
    ReadRequest request;
    request.timeoutMs = 60000; // only the unplug may end this read
    const int rc = t.read(buffer, sizeof buffer, request, &got);
    unplugger.join();
    EXPECT_EQ(rc, SdkResult::Disconnected);
    EXPECT_FALSE(t.isOpen());
    EXPECT_TRUE(t.lastError().contains(QString::fromLatin1(libusb_strerror(LIBUSB_ERROR_NO_DEVICE))))
        << t.lastError().toStdString();
    EXPECT_EQ(t.open(), SdkResult::OpenFailed); // no printer on the bus

    p.usb.replug();
    ASSERT_EQ(t.open(), SdkResult::Ok) << t.lastError().toStdString();
    expectStatusExchange(t);
}

TEST_F(UsbTransportTest, UnplugDuringALongWriteFailsClearlyAndReplugReopens) {
    UsbPrinter p;
    p.printer.setFault(VirtualPrinter::Fault::DropConnection, 100 * 1024); // leaves the bus there
    const QByteArray data = pattern(200 * 1024);
    UsbTransport t(60000); // only the unplug may end this write
    ASSERT_EQ(t.open(), SdkResult::Ok) << t.lastError().toStdString();
    EXPECT_EQ(t.write(reinterpret_cast<const unsigned char*>(data.data()), data.size()),
              SdkResult::Disconnected);
    EXPECT_FALSE(t.isOpen());
    EXPECT_FALSE(p.usb.plugged());
    EXPECT_TRUE(t.lastError().contains(QString::fromLatin1(libusb_strerror(LIBUSB_ERROR_NO_DEVICE))))
        << t.lastError().toStdString();
    EXPECT_LT(p.printer.received().size(), data.size());

    p.printer.setFault(VirtualPrinter::Fault::None);
    p.usb.replug();
    ASSERT_EQ(t.open(), SdkResult::Ok) << t.lastError().toStdString();
    expectStatusExchange(t);
}
