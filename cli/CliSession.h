#pragma once
#include "CliOutput.h"
#include "CliReporter.h"

#include "app/AppRuntime.h"
#include "app/PrinterSelection.h"
#include "base/Clock.h"
#include "main/PrinterList.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class SharedConnection;
class TDevNewPrt;
class TOrvaVar;

// The options every command shares.
struct GlobalOptions {
    QString filesDir;     // --files-dir; empty: the program's default
    int printerIndex = 0; // --printer
    QString model;        // --model (with --port instead of a list record)
    QString port;         // --port
    int area = -1;        // --area 0|1; -1 keeps the start-up's
    QString languageId;   // --lang (e.g. 1033, 2052); empty: the usual choice
    bool json = false;
};

// One printer of a fleet (--printers): its number in the printer list or the inventory file, the name the
// inventory gives it (the model for a list record) and the record it is selected by.
struct FleetMember {
    int index = 0;
    QString name;
    PrinterRecord record;
};

// One run of the command line: the desktop program's start-up without its windows, then the selection
// of one printer. Nothing waits for a person: questions answer Cancel and what the core reports is kept
// (CliReporter) for the commands to print. A session belongs to the thread that started it; a fleet's
// other threads each serve their printers on a session of their own (forThread).
class CliSession {
public:
    CliSession(QStringList arguments, QString exeDir, GlobalOptions options);
    // A session for the calling thread, made from a started one and used only on this thread until it
    // is destroyed there: the start-up's files, texts and companion libraries are shared, the printer
    // object, the catalogue lists and option tables, the connection and what the core reports are its
    // own. Printers are selected one thread at a time (the companion library holds the selected model).
    static std::unique_ptr<CliSession> forThread(const CliSession& started);
    ~CliSession();
    CliSession(const CliSession&) = delete;
    CliSession& operator=(const CliSession&) = delete;

    // Module initialisation, early switches, globals, companion libraries, configuration, companion
    // settings and I/O callbacks, the catalogue lists and the message titles, in the program's order.
    void start();

    // The "_Err_FilesDir" failure when the files folder is missing or unusable (the commands that need
    // the catalogue or the printer list check it first: without it they could only fail obscurely).
    std::optional<CommandResult> filesProblem() const;
    // The printer list as the main window loads it: the default record is written when the file holds
    // none. A failure (unreadable list, no model names) in the result; a default record that could not be
    // saved is still listed, with a warning kept in warnings().
    std::optional<CommandResult> loadList(PrinterList* list);
    const QStringList& warnings() const { return warnings_; }
    // Makes the printer of --printer (or --model/--port) the current one. A failure in the result: an
    // index outside the list or a --model/--port mistake (usage), the printer object not created (1).
    std::optional<CommandResult> selectPrinter();
    // While a fleet runs: the printer selectPrinter() selects instead of --printer or --model/--port.
    void setFleetMember(std::optional<FleetMember> member) { fleetMember_ = std::move(member); }
    const std::optional<FleetMember>& fleetMember() const { return fleetMember_; }
    // Closes the selected printer's connection and forgets what the core reported, so the next printer
    // starts on a connection of its own.
    void releasePrinter();

    TDevNewPrt& link();
    const GlobalOptions& options() const { return options_; }

    // The first failure the core reported since the last call (a success when none); forgets the rest.
    Status takeReportedFailure() { return reporter_.takeFirstError(); }

private:
    struct ThreadState;

    GlobalOptions options_;
    QStringList arguments_;
    QString exeDir_;
    RealClock clock_;
    CliReporter reporter_;
    CliPrompts prompts_{reporter_};
    std::unique_ptr<AppRuntime> runtime_;
    QStringList warnings_;
    std::optional<FleetMember> fleetMember_;
    std::unique_ptr<ThreadState> thread_; // a session made by forThread
};
