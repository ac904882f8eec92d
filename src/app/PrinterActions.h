#pragma once
#include "diag/Status.h"

#include <QByteArray>
#include <QString>

class SharedConnection;
class TDevNewPrt;

// The one-command actions of the main window that need no window, shared with the command line.
// GUI thread (or the command line's only thread); app() installed and a printer selected.

// What an action did. `status` is the failure with the operating system's reason; `silent` marks the
// failures the main window does not show (the command line still reports them). Nothing is shown here.
struct ActionResult {
    Status status;
    bool silent = false;
    QByteArray sent; // the bytes written, where the action writes a fixed command
    bool ok() const { return status.ok; }
};

// The read-basic-info step run before most functions: in debug mode the question
// "Test - ToDoReadPrtBasicInfo ?" (Cancel skips); for models with feature "FTNNo_ReadPrtBasicInfo_0" the
// link is opened without a box and, with feature "FTNNo_ProtocolTypeGet_0", key 312 is read once and a
// value of 0 or 1 becomes the driver's ProtocolType; the link is closed. Every failure is silent.
void ReadPrtBasicInfo(TDevNewPrt& link);

// Opens CurrentPort on the shared connection, writes `bytes` and closes the port. Failures: the open
// failure ("Lang_Word_cannotFindUSBPrinter" for a USB port), or "_Err_WriteData:<n>".
ActionResult WriteToCurrentPort(const QByteArray& bytes, const TDevNewPrt& link, SharedConnection& shared);

// The configuration print (after the read-basic-info step): the companion library may take it over;
// key-protocol models read their command style and ask for the self-test; the configuration-page model
// sends "do configguration_page"; the others get "SELFTEST\r\n" (TSPL), 12 57 ("GB5PrintSelf") or
// GS ( A. Open failures give the port error text; write failures "_Err_WriteData:<n>".
ActionResult PrintConfigInfo(TDevNewPrt& link, SharedConnection& shared);
