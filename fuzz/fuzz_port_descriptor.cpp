// The port descriptor parser on arbitrary text (as typed in the printer list or read from its file).
// A parsed descriptor must be one a transport can use.
#include "FuzzSupport.h"
#include "device/PortDescriptor.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const QString& text : {QString::fromUtf8(bytes), QString::fromLatin1(bytes)}) {
        PortDescriptor d;
        QString error;
        if (!parsePortDescriptor(text, &d, &error)) {
            FUZZ_CHECK(!error.isEmpty());
            continue;
        }
        switch (d.kind) {
        case PortDescriptor::Kind::Serial:
            FUZZ_CHECK(isSupportedBaud(d.baud));
            FUZZ_CHECK(d.dataBits == 7 || d.dataBits == 8);
            FUZZ_CHECK(d.stopBits == 1 || d.stopBits == 2);
            [[fallthrough]];
        case PortDescriptor::Kind::Parallel:
            FUZZ_CHECK(d.device.startsWith('/'));
            break;
        case PortDescriptor::Kind::Net:
            FUZZ_CHECK(!d.host.isEmpty());
            FUZZ_CHECK(d.tcpPort != 0);
            break;
        case PortDescriptor::Kind::Usb:
        case PortDescriptor::Kind::Invalid:
            break;
        }
    }
    return 0;
}
