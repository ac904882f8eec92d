/*
 * Sends reports to the reporter installed in the application context. When none is installed, it
 * falls back to a static PromptsReporter that shows boxes through app().prompts.
 */
#include "diag/Reporter.h"

#include "base/AppContext.h"
#include "diag/Prompts.h"
#include "diag/TGlobalVar.h"

namespace {
Reporter& reporter() {
    static PromptsReporter viaPrompts;
    return app().reporter ? *app().reporter : viaPrompts;
}
} // namespace

void PromptsReporter::error(const Status& status) {
    app().prompts->message(LangText(QStringLiteral("_MSG_Title_Error")), status.text(), Prompts::Icon::Error,
                           status.detail);
}

void PromptsReporter::info(const QString& text, const QString& title) {
    app().prompts->message(title, text, Prompts::Icon::Information);
}

void PromptsReporter::notice(const QString& text) {
    app().prompts->messageForm(LangText(QStringLiteral("_MSG_Title_Message")), text);
}

void Report(const Status& status) {
    const QString text = status.text();
    // An empty text is neither logged nor shown. Otherwise the log line gets " | " and the detail
    // when there is one, and it is written before the box appears.
    if (text.isEmpty()) return;
    if (app().globalVar)
        app().globalVar->log(status.detail.isEmpty() ? text : text + QStringLiteral(" | ") + status.detail);
    reporter().error(status);
}

void ReportInfo(const QString& text) {
    // The one-argument form supplies the language file's message title.
    ReportInfo(text, LangText(QStringLiteral("_MSG_Title_Message")));
}

void ReportInfo(const QString& text, const QString& title) {
    reporter().info(text, title);
}

void ReportNotice(const QString& text) {
    reporter().notice(text);
}
