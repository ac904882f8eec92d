#pragma once
#include "device/SdkLibrary.h"
#include "diag/Status.h"

#include <QString>

class TDevNewPrt;
class WireExchange;

// The shared connection: one printer object per SDK library and the Lib... operations over them. The
// dispatching forms pick the library by app().g.current.language (0 ESC, 3 CPCL, else TSPL) and the
// composite ones open Port. Results: the library's codes (SdkResult.h), -6 when no
// printer object exists. Not thread-safe; one exchange at a time (the vector font thread included).
//
// Decisions where the system leaves a choice:
// - A destroyed printer object is never used. LibDestroy clears the handle; the next LibOpen (and the
//   link's Open, through handleForOpen) re-creates the object from the last SDK model name given to
//   LibCreate, so "open, exchange, release" can be repeated. -6 only when no model was ever created.
// - LibCreate destroys the library's previous object (closing its port) instead of leaking it.
// - LibHoldOpen sets HeldOpen only when the open succeeded; a failed attempt leaves it clear.
// - LibDestroy and every TSPL LibClose clear ComPortOpen, and LibDestroy clears HeldOpen: a closed
//   port is never reported as open.
class SharedConnection {
public:
    enum Lib { Esc = 0, Tspl = 1, Cpcl = 2 };
    static Lib libFor(int commandLanguage);

    explicit SharedConnection(const SdkSet& sdks = systemSdks());
    ~SharedConnection();
    SharedConnection(const SharedConnection&) = delete;
    SharedConnection& operator=(const SharedConnection&) = delete;

    // Per library.
    int LibCreate(Lib lib, const QString& sdkModelName);
    int LibDestroy(Lib lib);
    SdkHandle LibHandle(Lib lib) const { return handles_[lib]; }
    int LibOpen(Lib lib, const QString& descriptor);
    int LibClose(Lib lib);
    int LibWrite(Lib lib, const unsigned char* data, int count);
    int LibRead(Lib lib, unsigned char* buffer, int capacity, int* count);
    int LibReadUntilIdle(Lib lib, unsigned char* buffer, int capacity, int* count, unsigned char endByte);
    // ReadDataNow: no wait for a first byte (endByte -1 none), for read series and drains; a reply is read
    // with LibRead / LibReadUntilIdle (or WireExchange), which wait for its first byte.
    int LibReadNow(Lib lib, unsigned char* buffer, int capacity, int* count, int endByte = -1);
    // Up to attempts reads for the count - received missing bytes, pausing (app().clock) between them;
    // stops when count bytes came or a read failed. Returns the last read's result.
    int LibReadRetry(Lib lib, unsigned char* buffer, int count, int* received, int pauseMs, int attempts);

    // Dispatching forms (app().g.current.language).
    int LibCreate(const QString& sdkModelName) { return LibCreate(current(), sdkModelName); }
    int LibDestroy() { return LibDestroy(current()); }
    SdkHandle LibHandle() const { return LibHandle(current()); }
    int LibOpen(const QString& descriptor) { return LibOpen(current(), descriptor); }
    int LibClose() { return LibClose(current()); }
    int LibWrite(const unsigned char* data, int count) { return LibWrite(current(), data, count); }
    int LibRead(unsigned char* buffer, int capacity, int* count) {
        return LibRead(current(), buffer, capacity, count);
    }
    int LibReadUntilIdle(unsigned char* buffer, int capacity, int* count, unsigned char endByte) {
        return LibReadUntilIdle(current(), buffer, capacity, count, endByte);
    }
    int LibReadNow(unsigned char* buffer, int capacity, int* count, int endByte = -1) {
        return LibReadNow(current(), buffer, capacity, count, endByte);
    }
    int LibReadRetry(unsigned char* buffer, int count, int* received, int pauseMs, int attempts) {
        return LibReadRetry(current(), buffer, count, received, pauseMs, attempts);
    }

    // Composite operations over Port. The Try… forms show nothing: a failure comes back
    // as the open failure (OpenFailure) with the library's reason; the others report it (Report).
    // LibOpen into LastResult; 0 or 5 is success.
    Status LibTryOpen();
    bool LibOpenOrReport();
    // LibClose then LibDestroy.
    void LibRelease();
    // Success at once while HeldOpen; else LibOpen into LastResult, only 0 succeeds (HeldOpen set), a
    // failure leaves HeldOpen clear.
    Status LibTryHoldOpen();
    bool LibHoldOpen();
    // LibClose and clear HeldOpen when it is set.
    void LibEndHold();

    // The exchanges (WireExchange) over the library's printer object.
    WireExchange wire(Lib lib) const;
    WireExchange wire() const;

    // The library's handle for an open through the printer link: re-created when it was destroyed.
    SdkHandle handleForOpen(Lib lib);
    QString lastSdkModel(Lib lib) const { return models_[lib]; }
    PrinterSdk* sdk(Lib lib) const;
    // The library's reason for the last failure on its printer object (English; empty without one).
    QString LibLastError(Lib lib) const {
        return handles_[lib] ? sdk(lib)->lastErrorOf(handles_[lib]) : QString();
    }
    QString LibLastError() const { return LibLastError(current()); }
    // The open failure of result rc on the library (OpenFailure), with the library's reason (none for -6).
    Status openFailure(Lib lib, int rc, Status::Form form = Status::Form::TextColonCode) const;

    // The port descriptor of the selected printer (set by BindSelectedPrinter; "USB" until then): every
    // open of the selected printer's port takes it from here.
    QString Port = QStringLiteral("USB");
    int LastResult = -1;
    bool HeldOpen = false;    // while LibHoldOpen keeps the port open
    bool ComPortOpen = false; // TSPL only: while a serial port opened through it is open

private:
    static Lib current();
    SdkSet sdks_;
    SdkHandle handles_[3] = {nullptr, nullptr, nullptr};
    QString models_[3];
};

// The connection of the process (companion callbacks and forms use it). install() replaces it for tests
// and returns the previous one (nullptr restores the built-in instance).
SharedConnection& sharedConnection();
SharedConnection* installSharedConnection(SharedConnection* connection);
// Gives the calling thread a connection of its own, ahead of the installed one (nullptr: none again);
// returns the previous one. Each thread of a command-line fleet talks to its printer through its own.
SharedConnection* installThreadSharedConnection(SharedConnection* connection);

// Binds the selected printer (run by the selection handler after it set app().g.current): the shared
// connection's Port, the link's port kind and type, LibCreate with app().g.current.sdkModel (its result is
// returned; the binding goes on when it fails, and the caller reports it), a new driver for the command
// language with the model names, the link's descriptor and the shared handle. Neither closes nor opens a
// port.
int BindSelectedPrinter(TDevNewPrt& link, SharedConnection& shared, const QString& portKind);

// Connection test of the printer manager and the main window: opens the descriptor with the current
// library and closes it again. A failure is the open failure, told with "Lang_Word_cannotFindUSBPrinter"
// for a USB port when usbHint is set (the main window). Shows nothing.
Status TryConnectionTest(SharedConnection& shared, const QString& descriptor, const QString& portKind,
                         bool usbHint);
// TryConnectionTest, then "_ConnectOK" in the information box or the failure reported. True on success.
bool ConnectionTest(SharedConnection& shared, const QString& descriptor, const QString& portKind,
                    bool usbHint);
