#pragma once
#include "CliOutput.h"

#include <QString>

class CliSession;

// prtutil firmware dfu: the update of a printer in USB DFU mode, as the update tool behind the main
// window's firmware button does it. The printer is switched to update mode (1D 75 55 AA) unless a device
// in DFU mode is attached already; then the tool waits for the device, checks the file against it and
// downloads it, with progress on standard error; SIGINT and SIGTERM stop between blocks (DFU_ABORT).
namespace DfuCommands {

struct Args {
    QString file;
    int waitSeconds = 30;
    QString device; // VID:PID, or empty
    int alt = -1;   // alternate setting; -1: the device's first
};
CommandResult firmwareDfu(CliSession& session, const Args& args);

} // namespace DfuCommands
