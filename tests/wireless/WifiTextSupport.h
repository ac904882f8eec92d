#pragma once
#include "device/SharedConnection.h"
#include "support/SimApp.h"

#include <QStringList>

// The shared connection of a model bound to the in-process virtual printer of that model, with the
// shipped catalogue and language file, on the virtual clock.
struct WifiTextRig : SimApp {
    explicit WifiTextRig(const QString& model = QStringLiteral("KV-VN15")) : SimApp(model) {
        for (const char* f : {"PrinterTypeList_Mobile.ini", "UtilityForMobileLanguage.ini"})
            copyShipped(f);
        ctx.g.uiLanguageId = QStringLiteral("1033");
        ctx.g.current = {model, model, model, 0, QStringLiteral("USB"), 256};
        previous = installSharedConnection(&shared);
        shared.LibCreate(SharedConnection::Esc, model);
    }
    ~WifiTextRig() { installSharedConnection(previous); }
    KeyZone zone() const { return printer.state().keyZone; }
    QByteArray value(const char* name) const { return zone().values[name]; }
    void setValue(const char* name, const QByteArray& v) {
        printer.update([&](SimState& s) { s.keyZone.values[name] = v; });
    }
    SharedConnection shared;
    SharedConnection* previous = nullptr;
};
