#pragma once
#include "device/SharedConnection.h"
#include "support/SimApp.h"

// The shared connection of a model bound to the in-process virtual printer of that model, with the
// shipped catalogue, on the virtual clock.
struct RfidRig : SimApp {
    explicit RfidRig(const QString& model, int language) : SimApp(model) {
        copyShipped("PrinterTypeList_Mobile.ini");
        ctx.g.current = {model, model, model, language, QStringLiteral("USB"), 256};
        previous = installSharedConnection(&shared);
        shared.LibCreate(model);
    }
    ~RfidRig() { installSharedConnection(previous); }
    SimState state() const { return printer.state(); }
    SharedConnection shared;
    SharedConnection* previous = nullptr;
};
