#pragma once
#include "app/TOrvaVar.h"
#include "device/SharedConnection.h"
#include "device/TDevNewPrt.h"
#include "support/SimApp.h"

#include <memory>

// A virtual printer of `model` bound to the printer link as the main window binds a selection, with the
// shipped configuration and language file: the fixture of the dialog tests that talk to a selected printer.
struct SelectedPrinterSim : SimApp {
    explicit SelectedPrinterSim(const QString& model, const char* lang = "1033") : SimApp(model) {
        for (const char* f : {"PrinterTypeList_Mobile.ini", "ProtocolType.ini", "PrinterMap.ini",
                              "Option.ini", "Permissions.ini", "UtilityForMobileLanguage.ini"})
            copyShipped(f);
        orva = std::make_unique<TOrvaVar>();
        ctx.orva = orva.get();
        const int language = findProfile(model)->language;
        ctx.g.current = {model, model, model, language, "USB", 256};
        ctx.g.uiLanguageId = lang;
        orva->capabilities.refresh(model);
        previous = installSharedConnection(&shared);
        BindSelectedPrinter(*orva->printer, shared, "USB");
    }
    ~SelectedPrinterSim() { installSharedConnection(previous); }
    // The printer's stored bytes of key `k`; empty when it holds none.
    QByteArray key(int k) const {
        const auto keys = printer.state().keys;
        return keys.count(k) ? keys.at(k) : QByteArray();
    }
    std::unique_ptr<TOrvaVar> orva;
    SharedConnection shared;
    SharedConnection* previous = nullptr;
};
