/*
 * Builds the transport for a parsed port descriptor. makeTransport uses the installed maker when
 * one is set, and otherwise the built-in switch over port kinds. The maker lives in one
 * function-local static, so setTransportMaker and every later makeTransport share it; an empty
 * maker means the default.
 */
#include "device/TransportFactory.h"

#include "device/ParallelTransport.h"
#include "device/SerialTransport.h"
#include "device/TcpTransport.h"
#include "device/UsbTransport.h"

namespace {
TransportMaker& currentMaker() {
    static TransportMaker maker;
    return maker;
}
} // namespace

// An Invalid kind, or any kind the switch does not return for, gives nullptr, so callers must
// check the result.
std::unique_ptr<Transport> makeSystemTransport(const PortDescriptor& d, const PortTimeouts& t) {
    switch (d.kind) {
    case PortDescriptor::Kind::Usb:
        return std::make_unique<UsbTransport>(t.writeMs);
    case PortDescriptor::Kind::Serial:
        return std::make_unique<SerialTransport>(d, t.writeMs);
    case PortDescriptor::Kind::Parallel:
        return std::make_unique<ParallelTransport>(d.device, t.writeMs);
    case PortDescriptor::Kind::Net:
        return std::make_unique<TcpTransport>(d.host, d.tcpPort, t.connectMs, t.writeMs);
    case PortDescriptor::Kind::Invalid:
        break;
    }
    return nullptr;
}

std::unique_ptr<Transport> makeTransport(const PortDescriptor& d, const PortTimeouts& t) {
    const TransportMaker& maker = currentMaker();
    return maker ? maker(d, t) : makeSystemTransport(d, t);
}

TransportMaker setTransportMaker(TransportMaker maker) {
    TransportMaker previous = std::move(currentMaker());
    currentMaker() = std::move(maker);
    return previous;
}
