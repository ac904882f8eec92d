#pragma once
#include "ModelProfile.h"
#include "VirtualPrinter.h"
#include "device/LoopbackTransport.h"
#include "device/TransportFactory.h"
#include "support/TestApp.h"

// A test application whose ports all lead to one in-process virtual printer (loopback), with the
// language texts the device layer shows. For test programs that link prt_device and prt_sim.
class SimApp : public TestApp {
public:
    explicit SimApp(const QString& model = QStringLiteral("KV-PX40"))
        : printer(*findProfile(model)), maker_([this](const PortDescriptor&, const PortTimeouts&) {
              return std::make_unique<LoopbackTransport>(&printer);
          }) {
        printer.setTimeSource([this] { return clock.tickCount(); });
        writeFile(ctx.g.languageFile,
                  QByteArray("[1033]\n_MSG_Title_Error=Error\n_MSG_Title_Message=Message\n"
                             "_Err_OpenPort=Open failed\n_Err_CreatePrinter=Create failed\n"
                             "_ConnectOK=Connected\nLang_Word_cannotFindUSBPrinter=No USB printer\n"));
    }
    VirtualPrinter printer;

private:
    ScopedTransportMaker maker_;
};
