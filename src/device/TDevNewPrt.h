#pragma once
#include "device/SdkLibrary.h"
#include "device/TDevBasePrt.h"

#include <QString>
#include <functional>
#include <memory>

// The printer link of the selected printer: owns one driver (replaced at every selection) and opens,
// closes and drains its port. The key protocol is built on it. Not thread-safe: the GUI thread uses it.
class TDevNewPrt {
public:
    explicit TDevNewPrt(const SdkSet& sdks = systemSdks()) : sdks_(sdks) {}

    // Frees the driver and creates the one of the command language: 0 ESC, 3 CPCL, anything else TSPL.
    void CreateDriver(int commandLanguage);
    // True at once when IsOpen is set. Otherwise OpenPort(PortDescriptor) into LastOpenResult: 0 sets
    // IsOpen and gives true; anything else gives false with the open-failure text ("_Err_OpenPort:<n>")
    // in *failureText, shown in the error box when showError is set. No driver counts as -6.
    bool Open(bool showError, QString* failureText = nullptr);
    bool OpenOrReport() { return Open(true); }
    // ClosePort and clear IsOpen when IsOpen is set; nothing otherwise.
    void Close();
    // Reads and discards one byte at a time until a read fails or brings nothing (at most 64 KiB).
    void DrainInput();
    // "USB" 1, "COM" 2, "LPT" 3, "NET" 4 (exact case), anything else 0.
    static int PortTypeOf(const QString& portKind);

    // Where Open takes the printer object from (set when a printer is bound): the shared connection's
    // handle, re-created there when it was destroyed. Without a source the driver's Handle is used as is.
    void setHandleSource(std::function<SdkHandle()> source) { handleSource_ = std::move(source); }

    std::unique_ptr<TDevBasePrt> Driver;
    int PortTypeNo = 1;
    QString PortKind;
    int IsOpen = 0; // -1 while this link holds the port open
    QString PortDescriptor = QStringLiteral("USB");
    int LastOpenResult = 0;

private:
    SdkSet sdks_;
    std::function<SdkHandle()> handleSource_;
};

// "_Err_OpenPort" text, ":" and the result in decimal.
QString OpenFailureText(int result);
// The error box: captioned with "_MSG_Title_Error", error icon.
void ShowErrorBox(const QString& text);
