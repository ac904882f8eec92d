#pragma once
// Every port the device layer opens leads to one ReplyPeer: the printer's replies are the fuzzer's bytes.
#include "FuzzSupport.h"
#include "device/LoopbackTransport.h"
#include "device/TransportFactory.h"

#include <memory>

class FuzzPrinter : public FuzzApp {
public:
    FuzzPrinter()
        : maker_([this](const PortDescriptor&, const PortTimeouts&) {
              return std::make_unique<LoopbackTransport>(&peer);
          }) {
        ctx.g.current.port = "USB";
    }
    ReplyPeer peer;

private:
    ScopedTransportMaker maker_;
};
