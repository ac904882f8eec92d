#pragma once
#include "diag/Status.h"

#include <QString>

// Where reports go: the one way core code tells the user something. The desktop program shows boxes
// (PromptsReporter), prtutil prints (its own reporter); the operations that report take it from app().
// Called on the GUI thread (the command line's only thread).
class Reporter {
public:
    virtual ~Reporter() = default;
    // A failure: the error box with status.text(); status.detail, when there is one, as its detail.
    virtual void error(const Status& status) = 0;
    // A notice in the information box titled `title`.
    virtual void info(const QString& text, const QString& title) = 0;
    // A longer notice in the message form.
    virtual void notice(const QString& text) = 0;
};

// The desktop program's reporter: boxes through app().prompts, titled "_MSG_Title_Error" (error icon,
// the detail as the box's detailed text) and "_MSG_Title_Message" (information icon, message form).
class PromptsReporter : public Reporter {
public:
    void error(const Status& status) override;
    void info(const QString& text, const QString& title) override;
    void notice(const QString& text) override;
};

// Reports a failure through app().reporter (the prompts when the context installed none) and records
// its text and detail in the debug log. Does nothing for a status without a message.
void Report(const Status& status);
// The information box titled "_MSG_Title_Message", or the given title (TGlobalVar's handed-over one).
void ReportInfo(const QString& text);
void ReportInfo(const QString& text, const QString& title);
void ReportNotice(const QString& text);
