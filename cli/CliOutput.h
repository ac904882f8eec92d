#pragma once
#include "diag/Status.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

// What one command produced: exit status, the lines for people, the fields for scripts and, on failure,
// the message (a language text where the desktop program would show one) and the operating system's
// reason behind it.
struct CommandResult {
    enum Exit { Success = 0, PrinterFailure = 1, UsageError = 2 };
    int exit = Success;
    QStringList lines;  // plain output, one line each
    QJsonObject fields; // --json output besides "command", "ok" and "error"
    QString error;
    QStringList warnings; // things that did not stop the command, on standard error ("warnings" in JSON)
    bool showHelp = true; // a usage error is followed by the command's help unless the help cannot help
    QString detail;

    static CommandResult failure(const QString& message, int exit = PrinterFailure) {
        CommandResult r;
        r.exit = exit;
        r.error = message;
        return r;
    }
    static CommandResult failure(const Status& status, int exit = PrinterFailure) {
        CommandResult r = failure(status.text(), exit);
        r.detail = status.detail;
        return r;
    }
};

// Writes the result: the lines (or one JSON object, with "error" and "detail" on failure) on standard
// output; the error on standard error, and the detail on the line below it. Returns the exit status.
int printResult(const QString& command, const CommandResult& result, bool json);
