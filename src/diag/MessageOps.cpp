/*
 * Message helpers that send information and errors through the reporter and questions through the
 * context's prompts, with titles from the language file.
 */
#include "diag/MessageOps.h"

#include "base/AppContext.h"
#include "diag/Prompts.h"
#include "diag/Reporter.h"

void ShowInfo(const QString& text) {
    ReportInfo(text);
}

bool AskOkCancel(const QString& text) {
    return app().prompts->askOkCancel(LangText(QStringLiteral("_MSG_Title_Warn")), text);
}

void ShowError(const QString& text) {
    // The text becomes a failure Status, so Report also writes it to the debug log.
    Report(Status::failureText(text));
}

QString exceptionText(const QString& message, const QString& stamp) {
    return LangText(QStringLiteral("Lang_Word_BreakDown")) + QLatin1Char(' ') + message +
           QStringLiteral(" (ERRNO:") + stamp + QLatin1Char(')');
}
