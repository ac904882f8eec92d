#pragma once
#include <QByteArray>
#include <QString>

// Hexadecimal text as the command console reads it: every "0x" (lower-case x) removed, CR LF and ","
// taken as blanks, trimmed, split at blanks (runs of blanks give no piece), each piece a hexadecimal
// number of which the low byte is kept ("1b 4" gives 1B 04, "123" gives 23). Pure; thread-safe.
struct HexInputResult {
    QByteArray bytes;
    bool ok = true;
    // When not ok: "Command Error!" + the bad piece's index (from 0) + "|" + the piece.
    QString error;
};
HexInputResult parseConsoleHex(const QString& text);
