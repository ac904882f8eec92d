#pragma once
#include <QString>
#include <optional>

class BlockHandler;
class VirtualPrinter;

// The misbehaviour prtsim shows on request: `--fault NAME[=VALUE]`, repeatable. Every fault is one entry of
// one table (FaultOptions.cpp): its name, its value's range, its help line and what it changes, so a new
// fault is a new entry and --help lists it.
struct FaultChoice {
    int entry = -1; // index into the table
    int value = 0;  // 0 for faults without a value
};

// "NAME" or "NAME=VALUE"; nullopt and a message naming the problem when the name is unknown, a value is
// missing, given where none is taken, or not a whole number in the fault's range.
std::optional<FaultChoice> parseFault(const QString& text, QString* error);
// Puts the fault in force on the printer (its key zone included) and its block handler.
void applyFault(const FaultChoice& choice, VirtualPrinter& printer, BlockHandler& block);
// One line per fault, "  name=VALUE  what it does", for the help text.
QString faultHelp();
