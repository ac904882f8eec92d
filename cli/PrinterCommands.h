#pragma once
#include "CliOutput.h"

#include <QString>

class CliSession;

// Commands that need no printer: the local ports and the printer list. The list follows the printer
// manager's rules: model names from the catalogue's list, port kinds USB, COM, LPT and NET, notes of at
// most 64 characters, no "|" or line break in a field, no character the code page cannot store, and every
// save replaces the file only when the whole new file was written.
namespace PrinterCommands {

// kind: "COM", "LPT" or empty for both. Names without the trailing ":" (as descriptors use them).
CommandResult ports(const QString& kind);

CommandResult list(CliSession& session);
struct RecordArgs {
    QString name, kind, descriptor, notes;
};
// Each change locks the file, re-reads it, applies the one change and saves (PrinterList::change), so
// concurrent runs and an open main window keep each other's printers.
CommandResult add(CliSession& session, const RecordArgs& args);
CommandResult modify(CliSession& session, int index, const RecordArgs& args);
// The last printer cannot be deleted (the main window allows delete only while the list holds more).
CommandResult remove(CliSession& session, int index);

} // namespace PrinterCommands
