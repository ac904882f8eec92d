/*
 * Holds one SDK printer object per library and routes each Lib... call to the library named or to
 * the one picked by the current command language. handles_ and models_, both indexed by Lib, are
 * the shared state: LibCreate fills both, and LibDestroy clears the handle but keeps the model so
 * handleForOpen can re-create the object. ComPortOpen and HeldOpen let repeated opens return
 * early. sharedConnection picks the instance in order: the thread's own, then the installed one,
 * then a built-in static.
 */
#include "device/SharedConnection.h"

#include "base/AppContext.h"
#include "base/Clock.h"
#include "device/OpenFailure.h"
#include "device/PortDescriptor.h"
#include "device/SdkResult.h"
#include "device/TDevNewPrt.h"
#include "device/WireExchange.h"
#include "diag/Reporter.h"

#include <algorithm>
#include <vector>

namespace {
// A descriptor that does not parse counts as not serial.
bool isSerial(const QString& descriptor) {
    PortDescriptor d;
    return parsePortDescriptor(descriptor, &d, nullptr) && d.kind == PortDescriptor::Kind::Serial;
}

// A function-local static gives the installed pointer one home; reads and writes of it are not
// synchronised.
SharedConnection*& installed() {
    static SharedConnection* connection = nullptr;
    return connection;
}

// The connection of a thread that serves one printer of many (the command line's fleets).
thread_local SharedConnection* t_connection = nullptr;
} // namespace

SharedConnection::Lib SharedConnection::libFor(int commandLanguage) {
    if (commandLanguage == 0) return Esc;
    if (commandLanguage == 3) return Cpcl;
    return Tspl;
}

SharedConnection::Lib SharedConnection::current() {
    return libFor(app().g.current.language);
}

SharedConnection::SharedConnection(const SdkSet& sdks) : sdks_(sdks) {}

WireExchange SharedConnection::wire(Lib lib) const {
    return WireExchange(sdk(lib), handles_[lib]);
}

WireExchange SharedConnection::wire() const {
    return wire(current());
}

// Each PrinterDestroy also nulls the handle it is given.
SharedConnection::~SharedConnection() {
    for (Lib lib : {Esc, Tspl, Cpcl})
        if (handles_[lib]) sdk(lib)->PrinterDestroy(&handles_[lib]);
}

PrinterSdk* SharedConnection::sdk(Lib lib) const {
    return lib == Esc ? sdks_.esc : lib == Cpcl ? sdks_.cpcl : sdks_.tspl;
}

int SharedConnection::LibCreate(Lib lib, const QString& sdkModelName) {
    // Going through LibDestroy also clears ComPortOpen and HeldOpen as that function does.
    if (handles_[lib]) LibDestroy(lib);
    handles_[lib] = nullptr;
    const int rc = sdk(lib)->PrinterCreator(&handles_[lib], sdkModelName);
    // The model is remembered only on success, so a failed create (an empty name gives BadModel)
    // also stops handleForOpen from re-creating the object.
    models_[lib] = rc == 0 ? sdkModelName : QString();
    return rc;
}

int SharedConnection::LibDestroy(Lib lib) {
    // The flags are cleared before the handle check, so they drop even when there is no object and
    // BadHandle comes back. HeldOpen drops only for the current library.
    if (lib == Tspl) ComPortOpen = false;
    if (lib == current()) HeldOpen = false;
    if (!handles_[lib]) return SdkResult::BadHandle;
    return sdk(lib)->PrinterDestroy(&handles_[lib]);
}

SdkHandle SharedConnection::handleForOpen(Lib lib) {
    if (!handles_[lib] && !models_[lib].isEmpty()) {
        // A copy, because LibCreate overwrites models_[lib] while it still uses its argument.
        const QString model = models_[lib];
        LibCreate(lib, model);
    }
    return handles_[lib];
}

int SharedConnection::LibOpen(Lib lib, const QString& descriptor) {
    const bool serial = lib == Tspl && isSerial(descriptor);
    // A TSPL serial port already open through this connection returns 0 without touching the port.
    if (serial && ComPortOpen) return 0;
    const SdkHandle handle = handleForOpen(lib);
    if (!handle) return ToolResult::NoPrinter;
    int rc = sdk(lib)->PortOpen(handle, descriptor);
    // Only TSPL treats AlreadyOpen as a port to close and reopen with the new descriptor; the
    // other libraries return AlreadyOpen as it is.
    if (lib == Tspl && rc == SdkResult::AlreadyOpen) {
        sdk(lib)->PortClose(handle);
        rc = sdk(lib)->PortOpen(handle, descriptor);
    }
    if (serial) ComPortOpen = rc == 0;
    return rc;
}

int SharedConnection::LibClose(Lib lib) {
    if (lib == Tspl) ComPortOpen = false;
    // A null handle is passed as it is, and the library answers BadHandle.
    return sdk(lib)->PortClose(handles_[lib]);
}

int SharedConnection::LibWrite(Lib lib, const unsigned char* data, int count) {
    return sdk(lib)->WriteData(handles_[lib], data, count);
}

int SharedConnection::LibRead(Lib lib, unsigned char* buffer, int capacity, int* count) {
    return sdk(lib)->ReadData(handles_[lib], buffer, capacity, count);
}

int SharedConnection::LibReadUntilIdle(Lib lib, unsigned char* buffer, int capacity, int* count,
                                       unsigned char endByte) {
    return sdk(lib)->ReadDataEOF(handles_[lib], buffer, 0, capacity, 0, endByte, count);
}

int SharedConnection::LibReadNow(Lib lib, unsigned char* buffer, int capacity, int* count, int endByte) {
    return sdk(lib)->ReadDataNow(handles_[lib], buffer, capacity, endByte, count);
}

int SharedConnection::LibReadRetry(Lib lib, unsigned char* buffer, int count, int* received, int pauseMs,
                                   int attempts) {
    *received = 0;
    int rc = 0;
    // At least one element, so data() is valid even for count 0.
    std::vector<unsigned char> scratch(static_cast<std::size_t>(std::max(count, 1)));
    for (int attempt = 0; attempt < attempts && *received < count; ++attempt) {
        if (attempt > 0) app().clock->sleep(pauseMs);
        int got = 0;
        rc = LibRead(lib, scratch.data(), count - *received, &got);
        // Each read asks only for the missing bytes: with count 10 and 4 bytes from the first
        // read, the second asks for 6. The clamp keeps a bad byte count from running past buffer.
        got = std::clamp(got, 0, count - *received);
        std::copy_n(scratch.data(), got, buffer + *received);
        *received += got;
        if (rc != 0) break;
    }
    // With zero attempts this returns 0 and *received stays 0; a read of 0 bytes with result 0
    // just uses up an attempt.
    return rc;
}

Status SharedConnection::openFailure(Lib lib, int rc, Status::Form form) const {
    // -6 means there is no object to ask, so no reason is added.
    return OpenFailure(rc, rc == ToolResult::NoPrinter ? QString() : LibLastError(lib), form);
}

Status SharedConnection::LibTryOpen() {
    LastResult = LibOpen(Port);
    // AlreadyOpen counts as success here, while LastResult keeps the actual code.
    if (LastResult == 0 || LastResult == SdkResult::AlreadyOpen) return Status::success();
    return openFailure(current(), LastResult);
}

bool SharedConnection::LibOpenOrReport() {
    const Status opened = LibTryOpen();
    if (!opened) Report(opened);
    return opened.ok;
}

void SharedConnection::LibRelease() {
    // The results of both calls are dropped.
    LibClose();
    LibDestroy();
}

Status SharedConnection::LibTryHoldOpen() {
    if (HeldOpen) return Status::success();
    LastResult = LibOpen(Port);
    if (LastResult != 0) return openFailure(current(), LastResult);
    HeldOpen = true;
    return Status::success();
}

bool SharedConnection::LibHoldOpen() {
    const Status held = LibTryHoldOpen();
    if (!held) Report(held);
    return held.ok;
}

void SharedConnection::LibEndHold() {
    if (!HeldOpen) return;
    LibClose();
    HeldOpen = false;
}

SharedConnection& sharedConnection() {
    static SharedConnection builtIn;
    // Order: the thread's own connection, then the installed one, then the built-in static.
    if (t_connection) return *t_connection;
    return installed() ? *installed() : builtIn;
}

SharedConnection* installThreadSharedConnection(SharedConnection* connection) {
    SharedConnection* previous = t_connection;
    t_connection = connection;
    return previous;
}

SharedConnection* installSharedConnection(SharedConnection* connection) {
    SharedConnection* previous = installed();
    installed() = connection;
    return previous;
}

int BindSelectedPrinter(TDevNewPrt& link, SharedConnection& shared, const QString& portKind) {
    const CurrentPrinter& current = app().g.current;
    shared.Port = current.port;
    link.PortKind = portKind;
    link.PortTypeNo = TDevNewPrt::PortTypeOf(portKind);
    // Its result is returned, but the binding goes on, so the driver may receive a null handle.
    const int rc = shared.LibCreate(current.sdkModel);
    link.CreateDriver(current.language);
    link.Driver->ModelName = current.model;
    link.Driver->SdkModelName = current.sdkModel;
    link.PortDescriptor = current.port;
    link.Driver->SetHandle(shared.LibHandle());
    const SharedConnection::Lib lib = SharedConnection::libFor(current.language);
    // The lambda holds shared by reference, so shared must outlive every use of the link's handle
    // source.
    link.setHandleSource([&shared, lib] { return shared.handleForOpen(lib); });
    return rc;
}

Status TryConnectionTest(SharedConnection& shared, const QString& descriptor, const QString& portKind,
                         bool usbHint) {
    const int rc = shared.LibOpen(descriptor);
    shared.LastResult = rc;
    if (rc == 0 || rc == SdkResult::AlreadyOpen) {
        // Only a fresh open is closed again; an AlreadyOpen port is left open.
        if (rc == 0) shared.LibClose(); // leave the port as we found it
        return Status::success();
    }
    const Status failed = shared.openFailure(SharedConnection::libFor(app().g.current.language), rc);
    // Only with usbHint and a port kind of exactly "USB" is the failure rebuilt for the port type,
    // keeping the library's detail.
    const bool usb = usbHint && portKind == QLatin1String("USB");
    return usb ? OpenFailureOnPort(rc, TDevNewPrt::PortTypeOf(portKind), failed.detail) : failed;
}

bool ConnectionTest(SharedConnection& shared, const QString& descriptor, const QString& portKind,
                    bool usbHint) {
    const Status tested = TryConnectionTest(shared, descriptor, portKind, usbHint);
    if (tested)
        ReportInfo(LangText(QStringLiteral("_ConnectOK")));
    else
        Report(tested);
    return tested.ok;
}
