#include "app/PrinterSelection.h"

#include "app/TOrvaVar.h"
#include "base/AppContext.h"
#include "base/Clock.h"
#include "base/CompanionLibraries.h"
#include "catalogue/Catalogue.h"
#include "catalogue/PrinterMap.h"
#include "device/PortDescriptor.h"
#include "device/SharedConnection.h"
#include "device/TDevNewPrt.h"

namespace {
constexpr int kProtocolTypeReads = 4;
constexpr int kProtocolTypePauseMs = 100;
} // namespace

SelectionResult SelectPrinter(const PrinterRecord& record, TDevNewPrt& link, SharedConnection& shared) {
    AppContext& a = app();
    CurrentPrinter& cur = a.g.current;
    // The names: shown as listed, the model through the companion library's name transform (the listed
    // name when the library cannot transform it).
    cur.displayName = record.name;
    cur.model = a.companion ? a.companion->modelNameFor(record.name) : record.name;
    // The companion library learns both names.
    if (a.companion) {
        a.companion->cmdsSetPrinterDefName(cur.displayName);
        a.companion->cmdsSetPrinterBasName(cur.model);
    }
    // The SDK model through the printer map.
    cur.sdkModel = MapPrinterModel(cur.model, QStringLiteral("GB5-II"), a.orva->edition());
    // Capabilities, permissions (with "Cmds_DoAfterInitPara_SetPermission"), option tables.
    a.orva->refreshForSelection();
    // The command language; kept when the model is in no list.
    cur.language = a.orva->languageOf(cur.model, cur.language);
    cur.port = record.descriptor;
    cur.paraLength = a.orva->catalogue.paraBlockLength(cur.model);
    // Bind the printer object, the link's port kind and its driver. The creation failure comes back to the
    // caller.
    SelectionResult result;
    const int rc = BindSelectedPrinter(link, shared, record.portType);
    if (rc != 0)
        result.createError = LangText(QStringLiteral("_Err_CreatePrinter")) + ":" + QString::number(rc);
    return result;
}

PrinterRecord RecordFor(const QString& model, const QString& descriptor) {
    PrinterRecord record;
    record.name = model;
    record.descriptor = descriptor;
    PortDescriptor parsed;
    QString error;
    if (parsePortDescriptor(descriptor, &parsed, &error)) {
        switch (parsed.kind) {
        case PortDescriptor::Kind::Usb:
            record.portType = QStringLiteral("USB");
            break;
        case PortDescriptor::Kind::Serial:
            record.portType = QStringLiteral("COM");
            break;
        case PortDescriptor::Kind::Parallel:
            record.portType = QStringLiteral("LPT");
            break;
        case PortDescriptor::Kind::Net:
            record.portType = QStringLiteral("NET");
            break;
        case PortDescriptor::Kind::Invalid:
            break;
        }
    }
    return record;
}

bool KeyProtocolSelfTest(TDevNewPrt& link, QString* error, bool* openFailed) {
    if (openFailed) *openFailed = false;
    QString openFailure;
    if (!link.Open(false, &openFailure)) {
        if (error) *error = openFailure;
        if (openFailed) *openFailed = true;
        return false;
    }
    std::uint8_t value = 0;
    int rc = -1;
    for (int attempt = 0; attempt < kProtocolTypeReads && rc < 0; ++attempt) {
        if (attempt > 0) app().clock->sleep(kProtocolTypePauseMs);
        // Only a failed read is tried again; a printer that does not answer keeps its known protocol.
        rc = link.GetKey1(std::uint8_t(app().g.area), link.Driver ? link.Driver->KeyProtocolType : 312,
                          &value);
    }
    link.Close();
    if (rc < 0) {
        if (error) *error = LangText(QStringLiteral("_Err_ReadData"));
        return false;
    }
    if (rc > 0 && link.Driver && value <= 1) link.Driver->ProtocolType = value;
    // The self-test opens the link again (without a box: the caller reports).
    if (!link.Open(false, &openFailure)) {
        if (error) *error = openFailure;
        if (openFailed) *openFailed = true;
        return false;
    }
    const bool written = link.SelfTest(false);
    link.Close();
    if (!written && error) *error = LangText(QStringLiteral("_Err_WriteData"));
    return written;
}
