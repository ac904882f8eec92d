#pragma once
#include "device/PortDescriptor.h"
#include "device/PortTimeouts.h"
#include "device/Transport.h"

#include <functional>
#include <memory>

// Makes the transport for a parsed descriptor. The default maker builds the real transports; tests and
// the demo install one that connects every port to an in-process virtual printer.
using TransportMaker = std::function<std::unique_ptr<Transport>(const PortDescriptor&, const PortTimeouts&)>;

std::unique_ptr<Transport> makeTransport(const PortDescriptor& descriptor, const PortTimeouts& timeouts);
std::unique_ptr<Transport> makeSystemTransport(const PortDescriptor& descriptor,
                                               const PortTimeouts& timeouts);

// Replaces the maker (an empty function restores the default) and returns the previous one.
// Set it before any port opens; not synchronised with open calls on other threads.
TransportMaker setTransportMaker(TransportMaker maker);

// Installs a maker for its lifetime.
class ScopedTransportMaker {
public:
    explicit ScopedTransportMaker(TransportMaker maker) : previous_(setTransportMaker(std::move(maker))) {}
    ~ScopedTransportMaker() { setTransportMaker(std::move(previous_)); }
    ScopedTransportMaker(const ScopedTransportMaker&) = delete;
    ScopedTransportMaker& operator=(const ScopedTransportMaker&) = delete;

private:
    TransportMaker previous_;
};
