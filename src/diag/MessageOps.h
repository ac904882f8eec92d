#pragma once
#include <QString>

// The message boxes of the whole program, with titles from the language file (GUI thread). The error and
// information boxes go through the reporter (Reporter.h), the question through app().prompts.

// Information box titled "_MSG_Title_Message", OK button.
void ShowInfo(const QString& text);
// OK/Cancel question titled "_MSG_Title_Warn" (Cancel default, question icon, topmost); true for OK.
bool AskOkCancel(const QString& text);
// Error box titled "_MSG_Title_Error", OK button, recorded in the debug log. A failure with the
// operating system's reason is reported with Report(Status) instead.
void ShowError(const QString& text);

// The text of a caught exception: "Lang_Word_BreakDown" text + " " + message + " (ERRNO:" + stamp + ")".
// The stamp ("yyyymmdd_hhnnss") names the code site, e.g. "20191209_154301".
QString exceptionText(const QString& message, const QString& stamp);
