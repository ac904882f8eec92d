/*
 * Checks the parsing of port descriptor strings and the choice of a USB printer interface from a
 * device list. parsePortDescriptor either fills a PortDescriptor for one of four kinds (USB,
 * serial, parallel, network) or returns false with a reason in the error string. The table of good
 * cases compares only the fields that belong to the parsed kind. chooseUsbPrinter scans device
 * lists built from the itf helper and the endpoint constants, and returns the device index,
 * interface, alternate setting and endpoints, or nothing.
 */
#include "device/PortDescriptor.h"
#include "device/UsbDeviceChoice.h"

#include <gtest/gtest.h>

namespace {
using Kind = PortDescriptor::Kind;

// One accepted descriptor and the fields it should yield; fields of other kinds are filled in but
// never compared.
struct Good {
    const char* text;
    Kind kind;
    const char* device;
    int baud;
    PortDescriptor::Parity parity;
    int data, stop;
    PortDescriptor::Flow flow;
    const char* host;
    int port;
};

TEST(PortDescriptor, ParsesEveryKind) {
    using P = PortDescriptor::Parity;
    using F = PortDescriptor::Flow;
    const Good cases[] = {
        {"USB", Kind::Usb, "", 115200, P::None, 8, 1, F::None, "", 9100},
        {"usb", Kind::Usb, "", 115200, P::None, 8, 1, F::None, "", 9100},
        {"COM3,115200,n,8,1,n", Kind::Serial, "/dev/ttyS2", 115200, P::None, 8, 1, F::None, "", 9100},
        {"/dev/ttyUSB0,9600,e,7,2,p", Kind::Serial, "/dev/ttyUSB0", 9600, P::Even, 7, 2, F::RtsCts, "", 9100},
        {"/dev/pts/3,4800,O,8,1,X", Kind::Serial, "/dev/pts/3", 4800, P::Odd, 8, 1, F::XonXoff, "", 9100},
        {"LPT1", Kind::Parallel, "/dev/lp0", 115200, P::None, 8, 1, F::None, "", 9100},
        {"/dev/usb/lp1", Kind::Parallel, "/dev/usb/lp1", 115200, P::None, 8, 1, F::None, "", 9100},
        {"NET,192.168.1.100", Kind::Net, "", 115200, P::None, 8, 1, F::None, "192.168.1.100", 9100},
        {"NET,10.0.0.5:6101", Kind::Net, "", 115200, P::None, 8, 1, F::None, "10.0.0.5", 6101},
    };
    for (const Good& c : cases) {
        SCOPED_TRACE(c.text);
        PortDescriptor d;
        QString error;
        ASSERT_TRUE(parsePortDescriptor(QString::fromLatin1(c.text), &d, &error)) << error.toStdString();
        EXPECT_EQ(d.kind, c.kind);
        if (c.kind == Kind::Serial || c.kind == Kind::Parallel) {
            EXPECT_EQ(d.device, QString::fromLatin1(c.device));
        }
        if (c.kind == Kind::Serial) {
            EXPECT_EQ(d.baud, c.baud);
            EXPECT_EQ(d.parity, c.parity);
            EXPECT_EQ(d.dataBits, c.data);
            EXPECT_EQ(d.stopBits, c.stop);
            EXPECT_EQ(d.flow, c.flow);
        }
        if (c.kind == Kind::Net) {
            EXPECT_EQ(d.host, QString::fromLatin1(c.host));
            EXPECT_EQ(d.tcpPort, c.port);
        }
    }
}

TEST(PortDescriptor, RejectsMalformedWithAReason) {
    // Baud rates come from a fixed set: 115201 fails while 115200, 9600 and 4800 pass. A path
    // through .. fails even though it starts at /dev, and a host name fails where only dotted IPv4
    // is taken.
    const struct {
        const char* text;
        const char* mentions;
    } cases[] = {
        {"", "empty"},
        {"Invalid", "Invalid"},
        {"NET,", "without an address"},
        {"NET,192.168.1", "IPv4"},
        {"NET,192.168.1.300", "IPv4"},
        {"NET,printer.local", "IPv4"},
        {"NET,10.0.0.1:0", "TCP port"},
        {"NET,10.0.0.1:70000", "TCP port"},
        {"NET,10.0.0.1:abc", "TCP port"},
        {"COM3,115200,n,8,1", "6 fields"},
        {"COM3,115201,n,8,1,n", "baud"},
        {"COM3,fast,n,8,1,n", "baud"},
        {"COM3,9600,m,8,1,n", "parity"},
        {"COM3,9600,n,9,1,n", "data bits"},
        {"COM3,9600,n,8,3,n", "stop bits"},
        {"COM3,9600,n,8,1,h", "flow"},
        {"ttyUSB0,9600,n,8,1,n", "absolute"},
        {"LPT", "absolute"},
        {"printer", "absolute"},
        {"/dev/../etc/passwd", "absolute"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QString error;
        // The output pointer is null here, so a failing parse must cope without one.
        EXPECT_FALSE(parsePortDescriptor(QString::fromLatin1(c.text), nullptr, &error));
        EXPECT_TRUE(error.contains(QLatin1String(c.mentions))) << error.toStdString();
    }
}

// --- USB device choice ---------------------------------------------------------------------------------

UsbInterfaceInfo itf(int number, int cls, std::vector<UsbEndpointInfo> eps, int alt = 0) {
    // Fields in order: interface number, alternate setting, class, endpoints.
    return {number, alt, cls, std::move(eps)};
}
// Each constant holds an endpoint address, a flag that is true for the two bulk constants and
// false for intIn, and a packet size. By the USB standard, bit 7 of the address marks IN, so 0x82
// and 0x83 are IN and 0x01 is OUT.
constexpr UsbEndpointInfo bulkOut{0x01, true, 64};
constexpr UsbEndpointInfo bulkIn{0x82, true, 64};
constexpr UsbEndpointInfo intIn{0x83, false, 8};

TEST(UsbDeviceChoice, PicksTheFirstPrinterInterfaceWithBulkOut) {
    // Classes 9, 8, 3 and 7 are the USB hub, mass storage, HID and printer classes; only class 7
    // counts as a printer here.
    const UsbDeviceInfo hub{0x1d6b, 2, {itf(0, 9, {intIn})}};
    const UsbDeviceInfo storage{0x0781, 1, {itf(0, 8, {bulkOut, bulkIn})}};
    const UsbDeviceInfo printerNoOut{0x1111, 1, {itf(0, 7, {bulkIn})}};
    const UsbDeviceInfo writeOnlyPrinter{0x2222, 2, {itf(1, 7, {UsbEndpointInfo{0x03, true, 512}})}};
    // The printer interface is number 2 in alternate setting 1 and lists bulk IN before bulk OUT,
    // so endpoints must be picked by direction, not by order.
    const UsbDeviceInfo composite{0x3333, 3, {itf(0, 3, {intIn}), itf(2, 7, {bulkIn, bulkOut}, 1)}};

    struct Case {
        const char* name;
        std::vector<UsbDeviceInfo> devices;
        bool found;
        std::size_t device;
        int interfaceNumber, alt, out, in;
    };
    const Case cases[] = {
        {"no devices", {}, false, 0, 0, 0, 0, 0},
        {"no printer", {hub, storage}, false, 0, 0, 0, 0, 0},
        {"printer without bulk OUT skipped", {printerNoOut, writeOnlyPrinter}, true, 1, 1, 0, 0x03, -1},
        {"composite device, printer interface second", {hub, composite}, true, 1, 2, 1, 0x01, 0x82},
        {"first of two printers", {composite, writeOnlyPrinter}, true, 0, 2, 1, 0x01, 0x82},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto choice = chooseUsbPrinter(c.devices);
        ASSERT_EQ(choice.has_value(), c.found);
        if (!c.found) continue;
        EXPECT_EQ(choice->deviceIndex, c.device);
        EXPECT_EQ(choice->interfaceNumber, c.interfaceNumber);
        EXPECT_EQ(choice->altSetting, c.alt);
        EXPECT_EQ(choice->outEndpoint, c.out);
        // inEndpoint is optional; the table writes -1 for absent.
        EXPECT_EQ(choice->inEndpoint ? int(*choice->inEndpoint) : -1, c.in);
    }
}
} // namespace
