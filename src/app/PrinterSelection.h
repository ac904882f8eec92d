#pragma once
#include "main/PrinterList.h"

#include <QString>

class SharedConnection;
class TDevNewPrt;

// Making a printer of the list the current printer, without any window: what the main window's selection
// handler does once a row is selected. GUI thread (or the command line's only thread); app() installed.

struct SelectionResult {
    // Empty when the SDK printer object was created; else the text the main window shows in its error
    // box ("_Err_CreatePrinter" text, ":" and the result). The binding has gone on in both cases.
    QString createError;
    bool created() const { return createError.isEmpty(); }
};

// Sets the current-printer globals from `record` and binds the printer: display name; model name through
// the companion library's name transform (the listed name without it) and the library told both names; SDK
// model through the printer map (default "GB5-II"); capability, permission and option-table refresh; command
// language (kept when the model is in no list); port descriptor; parameter block length; then the
// printer object, the link's driver and port kind (BindSelectedPrinter). Opens no port. A failed printer
// creation is returned, not shown.
SelectionResult SelectPrinter(const PrinterRecord& record, TDevNewPrt& link, SharedConnection& shared);

// A record for a printer given by model and descriptor instead of a list row: the model is the display
// name; the port kind is the descriptor's ("USB", "NET", "COM" for serial, "LPT" for parallel; "" when the
// descriptor cannot be parsed, which opens nothing).
PrinterRecord RecordFor(const QString& model, const QString& descriptor);

// The self-test of the key-protocol models: opens the link (false with the open-failure text in *error
// when it fails), reads key 312 with GetKey1 up to four times 100 ms apart until a read does not fail
// (only -1 fails: a read that brings nothing ends the loop and leaves ProtocolType as it is), takes 0 or
// 1 as the driver's ProtocolType, closes, then runs the link's SelfTest (which opens and closes again).
// After four failed reads nothing is sent and *error says so ("_Err_ReadData" text).
// True when the self-test request was written. *openFailed tells that a port open failed (the failure the
// main window shows; it says nothing when the printer did not tell its command style).
bool KeyProtocolSelfTest(TDevNewPrt& link, QString* error, bool* openFailed = nullptr);
