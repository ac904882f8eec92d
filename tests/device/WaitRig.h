#pragma once
// The printer link and the shared connection of one model over a virtual-time port with the TCP
// timeouts: reads wait on the virtual clock as the real transports wait in real time, and the virtual
// printer's late replies arrive during those waits.
#include "BlockHandler.h"
#include "DeviceTestSupport.h"
#include "device/SdkLibrary.h"
#include "device/SharedConnection.h"
#include "device/TDevNewPrt.h"
#include "support/VirtualTimePort.h"

inline const QString kNetPort = QStringLiteral("NET,127.0.0.1:9100");

// The link and the shared connection of one model over a virtual-time port (TCP timeouts).
class WaitRig : public TestApp {
public:
    WaitRig(const char* model, int language)
        : printer(*findProfile(model)), port(clock, &printer),
          maker_([this](const PortDescriptor&, const PortTimeouts&) { return port.transport(); }) {
        printer.setTimeSource([this] { return clock.tickCount(); });
        printer.registerHandler(std::make_unique<BlockHandler>(*findProfile(model)));
        writeFile(ctx.g.languageFile, "[1033]\n_MSG_Title_Error=Error\n_Err_OpenPort=Open failed\n");
        previous_ = installSharedConnection(&shared);
        ctx.g.current.language = language;
        ctx.g.current.port = kNetPort;
        shared.Port = kNetPort;
        ctx.g.current.sdkModel = model;
        shared.LibCreate(model);
        link.CreateDriver(language);
        link.Driver->ModelName = model;
        link.PortDescriptor = kNetPort;
        const auto lib = SharedConnection::libFor(language);
        link.setHandleSource([this, lib] { return shared.handleForOpen(lib); });
    }
    ~WaitRig() { installSharedConnection(previous_); }

    VirtualPrinter printer;
    VirtualTimePort port;
    SdkLibrary esc{PrinterSdk::Family::Esc}, tspl{PrinterSdk::Family::Tspl}, cpcl{PrinterSdk::Family::Cpcl};
    SharedConnection shared{SdkSet{&esc, &tspl, &cpcl}};
    TDevNewPrt link{SdkSet{&esc, &tspl, &cpcl}};

private:
    ScopedTransportMaker maker_;
    SharedConnection* previous_ = nullptr;
};
