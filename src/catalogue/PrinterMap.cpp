/*
 * Turns a chosen model name into the SDK's name by passing it through the ini map, the edition's
 * pairs and built-in aliases, and the companion library, with a tool-type default when the outcome
 * is empty.
 */
#include "catalogue/PrinterMap.h"

#include "base/AppContext.h"
#include "base/CompanionLibraries.h"
#include "catalogue/Catalogue.h"
#include "catalogue/Editions.h"
#include "catalogue/ModelNames.h"

bool BuiltInAlias(const QString& model, QString* sdkModel) {
    namespace MN = ModelName;
    if (model == MN::KV_PX40L() || model == MN::KV_PX40S() || model == MN::KV_PX40W()) {
        if (sdkModel) *sdkModel = MN::KV_PX40();
        return true;
    }
    return false;
}

QString ToolTypeWithBuildDefault() {
    const QString t =
        ReadFilesIni(QStringLiteral("Option.ini"), QStringLiteral("Option"), QStringLiteral("ToolType"));
    if (!t.isEmpty()) return t;
    // Any build type other than 2 gives "Mobile".
    return app().g.buildToolType == 2 ? QStringLiteral("Label") : QStringLiteral("Mobile");
}

QString MapPrinterModel(const QString& model, const QString& defaultModel, const TOemClass& edition) {
    QString result;
    bool found = false;
    const int mode = edition.mapMode;
    if (mode == TOemClass::MapFileOnly || mode == TOemClass::MapFileThenEdition) {
        result = ReadFilesIni(CatalogueFile::printerMap(), CatalogueFile::printerMapSection(), model);
        found = !result.isEmpty();
    }
    // In map mode 0 a missing ini entry leaves the result empty here, so only the companion and
    // the default can fill it.
    if (!found && (mode == TOemClass::MapEditionOnly || mode == TOemClass::MapFileThenEdition)) {
        result = edition.pairFor(model, &found);
        if (!found) {
            result = model;
            QString alias;
            // Example: "KV-PX40S" with no edition pair becomes "KV-PX40"; an unknown model stays
            // as given.
            if (BuiltInAlias(model, &alias)) result = alias;
        }
    }
    CompanionLibraries* companion = app().companion;
    if (companion) result = companion->mapModelFor(result);
    if (result.isEmpty()) {
        const QString toolType = ToolTypeWithBuildDefault();
        // Other tool types return the empty result.
        if (toolType == QLatin1String("Mobile") || toolType == QLatin1String("Label")) result = defaultModel;
    }
    return result;
}
