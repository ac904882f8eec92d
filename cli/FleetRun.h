#pragma once
#include "CliOutput.h"
#include "CliSession.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

// One command on many printers (--printers): the printers named, up to --jobs of them at a time, each
// selected anew on a connection of its own; one line (or JSON object) per printer, whatever the others do.
namespace Fleet {

constexpr int kDefaultJobs = 4;
constexpr int kMaxJobs = 64;
// An inventory names at most this many printers and is at most this large.
constexpr int kMaxPrinters = 4096;
constexpr qint64 kMaxInventoryBytes = 1 << 20;

// The printers of --printers WHICH: "all" (every record of the printer list), record indexes of the list
// separated by commas ("1,3,5"), or "@FILE", an inventory. A usage error naming the fault otherwise.
std::optional<CommandResult> resolve(CliSession& s, const QString& which, std::vector<FleetMember>* out);

// An inventory's text: a header line "name,model,port", then one printer a line (blank lines skipped),
// comma-separated, a field in double quotes when it holds commas ("" for a quote inside). Every model must
// be given and every port must be a port descriptor. The printers are numbered from 1 in the file's
// order. nullopt when taken, else what is wrong with which line.
std::optional<QString> parseInventory(const QByteArray& text, std::vector<FleetMember>* out);

// Runs `command` on each printer, on at most `jobs` threads at once (each on a session of its own, or the
// started session when one thread does; printers on one port take their turns on one thread), and prints
// "INDEX<TAB>MODEL<TAB>PORT<TAB>STATUS<TAB>MESSAGE" (STATUS ok, failed or differs) for each, in the printers'
// order as soon as the printers before it finished, or with `json` one array of the per-printer objects at
// the end; "K/N INDEX MODEL PORT" on standard error as each starts, and each printer's warnings. Returns the
// exit status: 1 when any printer failed, else 3 when any differs, else 0.
int run(CliSession& s, const QString& commandName, const std::function<CommandResult(CliSession&)>& command,
        const std::vector<FleetMember>& printers, int jobs, bool json);

} // namespace Fleet
