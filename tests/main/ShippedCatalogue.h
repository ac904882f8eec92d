#pragma once
#include "app/TOrvaVar.h"
#include "base/CompanionLibraries.h"
#include "support/TestApp.h"

#include <QDir>
#include <QFile>
#include <memory>

// A test program folder with the shipped configuration, our companion command library and the tool
// state loaded as the start-up does; select() makes a model the current one as the selection handler
// does (companion name, permissions, catalogue).
struct ShippedCatalogue {
    TestApp t;
    CompanionLibraries companion;
    std::unique_ptr<TOrvaVar> orva;

    ShippedCatalogue() {
        for (const char* f :
             {"PrinterTypeList_Mobile.ini", "ProtocolType.ini", "PrinterMap.ini", "Option.ini",
              "Permissions.ini", "CompanyPrinterList_Mobile.txt", "UtilityForMobileLanguage.ini"})
            t.copyShipped(f);
        QDir().mkpath(t.ctx.g.exeDir + "PrtDll");
        QFile::copy(QStringLiteral(PRT_COMMANDS_LIBRARY),
                    CompanionLibraries::commandLibraryPath(t.ctx.g.exeDir));
        companion.load(t.ctx.g.exeDir);
        t.ctx.companion = &companion;
        orva = std::make_unique<TOrvaVar>();
        t.ctx.orva = orva.get();
        orva->loadFeatureLists();
        orva->CreateEdition("Mobile", "");
        orva->loadCatalogueLists();
    }
    void select(const QString& model) {
        t.ctx.g.current.model = model;
        companion.cmdsSetPrinterBasName(model);
        orva->refreshForSelection();
    }
};
