#pragma once
#include "CliOutput.h"

#include <QString>
#include <QStringList>

class CliSession;

// The image download dialog's run from the command line (ImageDownload): the Add checks, one definition,
// the progress pacing ("done/count" on standard error), the print check. Every port is closed before a
// command returns.
namespace ImageCommands {

// Files stored as images 1, 2, ... in order; alignment 0 left, 1 centre, 2 right.
CommandResult download(CliSession& session, const QStringList& files, int alignment, bool printCheck);
// ESC a and FS p number 0.
CommandResult print(CliSession& session, int number, int alignment);
// The Add checks without a port: size, stored bytes and print pause per file, and the warnings.
CommandResult check(CliSession& session, const QStringList& files);

} // namespace ImageCommands
