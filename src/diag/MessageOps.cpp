#include "diag/MessageOps.h"

#include "app/AppContext.h"
#include "diag/Prompts.h"

void ShowInfo(const QString& text) {
    app().prompts->message(LangText(QStringLiteral("_MSG_Title_Message")), text, Prompts::Icon::Information);
}

bool AskOkCancel(const QString& text) {
    return app().prompts->askOkCancel(LangText(QStringLiteral("_MSG_Title_Warn")), text);
}

void ShowError(const QString& text) {
    app().prompts->message(LangText(QStringLiteral("_MSG_Title_Error")), text, Prompts::Icon::Error);
}

QString exceptionText(const QString& message, const QString& stamp) {
    return LangText(QStringLiteral("Lang_Word_BreakDown")) + QLatin1Char(' ') + message +
           QStringLiteral(" (ERRNO:") + stamp + QLatin1Char(')');
}
