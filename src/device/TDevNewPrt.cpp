/*
 * Keeps the selected printer's driver and the state of its port. CreateDriver replaces the driver
 * according to the command language. TryOpen binds the current printer object and opens the port.
 * IsOpen makes a repeated open or close do nothing. Open adds the failure text and reporting on
 * top of TryOpen, and DrainInput discards pending input through WireExchange.
 */
#include "device/TDevNewPrt.h"

#include "base/AppContext.h"
#include "device/SdkResult.h"
#include "device/WireExchange.h"
#include "diag/Reporter.h"

void TDevNewPrt::CreateDriver(int commandLanguage) {
    // The old driver is destroyed before the new one is built.
    Driver.reset();
    if (commandLanguage == 0)
        Driver = std::make_unique<TDevBaseEscPrt>(sdks_.esc);
    else if (commandLanguage == 3)
        Driver = std::make_unique<TDevBaseCpclPrt>(sdks_.cpcl);
    else
        Driver = std::make_unique<TDevBaseTsplTscPrt>(sdks_.tspl);
}

Status TDevNewPrt::TryOpen() {
    if (IsOpen) return Status::success();
    // The handle is taken again on every real open attempt, so a printer object that was
    // re-created is used.
    if (Driver && handleSource_) Driver->SetHandle(handleSource_());
    LastOpenResult = Driver ? Driver->OpenPort(PortDescriptor) : ToolResult::NoPrinter;
    if (LastOpenResult == 0) {
        IsOpen = true;
        return Status::success();
    }
    // The library's reason is only asked for when a driver exists and the failure did not come
    // from the tool's no-printer code.
    return OpenFailure(LastOpenResult,
                       Driver && LastOpenResult != ToolResult::NoPrinter ? Driver->LastError() : QString());
}

bool TDevNewPrt::Open(bool showError, QString* failureText) {
    const Status opened = TryOpen();
    if (opened) return true;
    if (failureText) *failureText = opened.text();
    if (showError) Report(opened);
    return false;
}

void TDevNewPrt::Close() {
    if (!IsOpen) return;
    if (Driver) Driver->ClosePort();
    IsOpen = false;
}

void TDevNewPrt::DrainInput() {
    // Does nothing while there is no driver.
    if (Driver) wire().discard();
}

int TDevNewPrt::PortTypeOf(const QString& portKind) {
    if (portKind == QLatin1String("USB")) return 1;
    if (portKind == QLatin1String("COM")) return 2;
    if (portKind == QLatin1String("LPT")) return 3;
    if (portKind == QLatin1String("NET")) return 4;
    return 0;
}
