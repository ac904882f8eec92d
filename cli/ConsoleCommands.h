#pragma once
#include "CliOutput.h"

#include <QString>

class CliSession;

// The command console's cyclic send and Read button, and the test print, over the same core as the
// dialogs (ConsoleEngine, TestPrintJob). Every port is closed before the command returns.
namespace ConsoleCommands {

// COUNT sends of bytes, intervalMs apart from start to start; "sent K/COUNT" on standard error after
// each; with readCount one reply read after each (a hex line each). A failed write ends it (exit 1).
CommandResult sendRepeat(CliSession& session, const QByteArray& bytes, int readCount, int count,
                         int intervalMs);
// The Read button: up to count bytes with two attempts; nothing came: "_Err_ReadData" (exit 1).
CommandResult read(CliSession& session, int count);

struct PrintTextArgs {
    QString text, file;
    int codePage = 0;      // 0: no conversion
    QString width, height; // TSPL only; empty: the defaults
};
// read-basic-info, then the main window's print dialog for the command language.
CommandResult printText(CliSession& session, const PrintTextArgs& args);

} // namespace ConsoleCommands
