/*
 * Implements the printer link's port drivers. The base class answers every port slot with success
 * and no bytes. TDevSdkPrt forwards each slot to the class's library together with Handle. The
 * three concrete drivers differ only in the language id they hand to TDevSdkPrt, and the TSPL
 * driver also retries an open once. SetHandle has to come before OpenPort, since OpenPort refuses
 * to run while Handle is null.
 */
#include "device/TDevBasePrt.h"

#include "device/KeyProtocol.h"
#include "device/SdkResult.h"

QByteArray TDevBasePrt::UtilityBlock(const QByteArray& utilityName) const {
    return KeyProtocol::cpclUtilityBlock(utilityName);
}

QByteArray TDevBasePrt::SelfTestBytes() const {
    return KeyProtocol::hexCommandBytes(SelfTestHex);
}

QString TDevBasePrt::LastError() const {
    // Empty when either the library or the printer object is missing, so the library is only asked
    // about a handle that exists.
    return sdk_ && Handle ? sdk_->lastErrorOf(Handle) : QString();
}

// The base class has no library: its slots do nothing and report success, as an abstract driver would.
int TDevBasePrt::OpenPort(const QString&) {
    return 0;
}
int TDevBasePrt::WriteBytes(const unsigned char*, int) {
    return 0;
}
int TDevBasePrt::ReadBytes(unsigned char*, int, int* count) {
    // A null count is allowed; otherwise it is set to zero so callers that look at *count see that
    // no bytes came.
    if (count) *count = 0;
    return 0;
}
int TDevBasePrt::ReadUntilIdle(unsigned char*, int, int* count, unsigned char) {
    if (count) *count = 0;
    return 0;
}

TDevSdkPrt::TDevSdkPrt(PrinterSdk* sdk, int languageId) : TDevBasePrt(sdk) {
    LanguageId = languageId;
    // Overrides the field's initial value with ToolResult::NoPrinter, which OpenPort returns
    // without calling the library.
    NoPrinterResult = ToolResult::NoPrinter;
}

int TDevSdkPrt::ClosePort() {
    return sdk_->PortClose(Handle);
}

int TDevSdkPrt::OpenPort(const QString& descriptor) {
    if (!Handle) return NoPrinterResult;
    return sdk_->PortOpen(Handle, descriptor);
}

int TDevSdkPrt::WriteBytes(const unsigned char* data, int count) {
    return sdk_->WriteData(Handle, data, count);
}

int TDevSdkPrt::ReadBytes(unsigned char* buffer, int capacity, int* count) {
    return sdk_->ReadData(Handle, buffer, capacity, count);
}

int TDevSdkPrt::ReadUntilIdle(unsigned char* buffer, int capacity, int* count, unsigned char endByte) {
    return sdk_->ReadDataEOF(Handle, buffer, 0, capacity, 0, endByte, count);
}

// The language ids 0, 1 and 3 match the values CreateDriver uses to pick ESC, TSPL and CPCL.
TDevBaseEscPrt::TDevBaseEscPrt(PrinterSdk* sdk) : TDevSdkPrt(sdk, 0) {}
TDevBaseTsplTscPrt::TDevBaseTsplTscPrt(PrinterSdk* sdk) : TDevSdkPrt(sdk, 1) {}

int TDevBaseTsplTscPrt::OpenPort(const QString& descriptor) {
    if (!Handle) return NoPrinterResult;
    const int rc = sdk_->PortOpen(Handle, descriptor);
    // Any other result, success included, is returned as it is. On AlreadyOpen the port is closed
    // and opened exactly once more, and the second open's result is final.
    if (rc != SdkResult::AlreadyOpen) return rc;
    sdk_->PortClose(Handle);
    return sdk_->PortOpen(Handle, descriptor);
}

TDevBaseCpclPrt::TDevBaseCpclPrt(PrinterSdk* sdk) : TDevSdkPrt(sdk, 3) {}
