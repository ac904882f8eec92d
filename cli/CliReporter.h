#pragma once
#include "diag/Prompts.h"
#include "diag/Reporter.h"

#include <QStringList>
#include <vector>

// prtutil's reporter: nobody is there to close a box, so what the core reports is kept for the command
// to print. Single-threaded.
class CliReporter : public Reporter {
public:
    void error(const Status& status) override { errors_.push_back(status); }
    void info(const QString& text, const QString&) override { notices_ << text; }
    void notice(const QString& text) override { notices_ << text; }

    // The first failure reported since the last call (a success when there was none); forgets the rest.
    Status takeFirstError();
    // Forgets every report so far.
    void clear();

private:
    std::vector<Status> errors_;
    QStringList notices_;
};

// prtutil's prompts: a question answers Cancel, an input keeps its default, no file is chosen. A message
// box becomes a report: error and warning boxes failures, the others notices.
class CliPrompts : public Prompts {
public:
    explicit CliPrompts(CliReporter& reporter) : reporter_(reporter) {}
    void message(const QString& title, const QString& text, Icon icon,
                 const QString& detail = QString()) override;
    bool askOkCancel(const QString&, const QString&) override { return false; }
    QString input(const QString&, const QString&, const QString& defaultText) override { return defaultText; }
    QString openFile(const QString&, const QString&) override { return {}; }
    QString saveFile(const QString&, const QString&) override { return {}; }
    void messageForm(const QString&, const QString& text) override { reporter_.notice(text); }

private:
    CliReporter& reporter_;
};
