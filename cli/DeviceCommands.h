#pragma once
#include "CliOutput.h"

#include <QString>
#include <QStringList>

class CliSession;

// Commands that talk to the selected printer, each over the same core operation as the desktop program's
// button or dialog. Every port is closed (or released) before the command returns; every wait is the
// core operation's bounded one. Failures carry the language text the program would show.
namespace DeviceCommands {

CommandResult connectionTest(CliSession& session);

enum class KeyCoding { Number, Text, Utf8, Block, Hex };
// getkey through the printer link: Number (LENGTH 1, 2 or 4), Text / Utf8 (a text field of LENGTH
// bytes) or Block (LENGTH raw bytes, printed as hex).
CommandResult keyGet(CliSession& session, int key, int length, KeyCoding coding);
// setkey through the printer link: Number (LENGTH 1, 2 or 4; decimal or 0x hex), Text / Utf8 (a field
// of LENGTH bytes) or Hex (exactly LENGTH bytes in console hex); with ack the acknowledgement is awaited.
CommandResult keySet(CliSession& session, int key, int length, const QString& value, KeyCoding coding,
                     bool ack);

// Text commands over the shared connection; names without quotes.
CommandResult getVal(CliSession& session, const QString& name);
CommandResult setVal(CliSession& session, const QString& name, const QString& value, bool asIs);
CommandResult doCommand(CliSession& session, const QString& name, const QStringList& args);

// Raw bytes through the ESC library on the printer's port; with readCount > 0 one reply read 100 ms
// later, printed as hex. Text line breaks go as CR LF. A file must be a regular file; it is sent piece by
// piece, and the result holds the number of bytes sent, not the bytes. With repeat > 0 the bytes (hex or
// text) are sent that many times as the console's cycle (ConsoleCommands::sendRepeat).
struct SendArgs {
    QString hex, text, file;
    int readCount = 0;
    int repeat = 0;
    int intervalMs = 1000;
};
CommandResult send(CliSession& session, const SendArgs& args);

// The main window's printer commands.
CommandResult selfTest(CliSession& session);
CommandResult configPrint(CliSession& session);
CommandResult printLength(CliSession& session);
CommandResult labelLearn(CliSession& session);

// The parameter block exchange of the printer's library, the block length of the model. The block file
// of a write must be a regular file no longer than a block's hex text.
CommandResult blockRead(CliSession& session, const QString& outFile);
CommandResult blockWrite(CliSession& session, const QString& inFile);

// "arabic_mode": the reply to getval (two bytes), setval of a mode 0-3.
CommandResult arabicGet(CliSession& session);
CommandResult arabicSet(CliSession& session, int mode);

// The code page of the name (ESC t n, or the CPCL COUNTRY line for CPCL models), as the code-page dialog
// sends it.
CommandResult codepageSet(CliSession& session, const QString& name);

} // namespace DeviceCommands
