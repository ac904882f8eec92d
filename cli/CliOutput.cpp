/*
 * Prints a CommandResult: either its plain lines or one compact JSON object on standard output,
 * then warnings, the error and its detail on standard error, and returns the exit status. Every
 * string is escaped through PrintableText first, so printer replies cannot inject terminal
 * controls.
 */
#include "CliOutput.h"

#include "lang/PrintableText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cstdio>

namespace {
// Every line may carry printer text: its controls are shown escaped, so a reply cannot move the cursor,
// retitle the terminal or forge a line of its own. Tabs stay: they separate prtutil's columns.
QByteArray printable(const QString& line) {
    return PrintableText::escaped(line, PrintableText::Tabs::Keep).toLocal8Bit();
}
} // namespace

int printResult(const QString& command, const CommandResult& result, bool json) {
    if (json) {
        // The fixed keys inserted next overwrite any command field named command, ok, error,
        // warnings or detail.
        QJsonObject object = result.fields;
        object.insert(QStringLiteral("command"), command);
        // Only exit 0 gives true; PrinterFailure and UsageError both give false.
        object.insert(QStringLiteral("ok"), result.exit == CommandResult::Success);
        if (!result.error.isEmpty()) object.insert(QStringLiteral("error"), result.error);
        if (!result.warnings.isEmpty())
            object.insert(QStringLiteral("warnings"), QJsonArray::fromStringList(result.warnings));
        if (!result.detail.isEmpty()) object.insert(QStringLiteral("detail"), result.detail);
        object = PrintableText::escapedJson(object).toObject();
        std::fputs(QJsonDocument(object).toJson(QJsonDocument::Compact).constData(), stdout);
        std::fputc('\n', stdout);
    } else {
        for (const QString& line : result.lines) {
            std::fputs(printable(line).constData(), stdout);
            std::fputc('\n', stdout);
        }
    }
    // Flushed before anything goes to standard error, so on a shared terminal the results appear
    // above the warnings and the error.
    std::fflush(stdout);
    for (const QString& warning : result.warnings) {
        std::fputs(printable("prtutil: warning: " + warning).constData(), stderr);
        std::fputc('\n', stderr);
    }
    if (!result.error.isEmpty()) {
        std::fputs(printable("prtutil: " + result.error).constData(), stderr);
        std::fputc('\n', stderr);
        if (!result.detail.isEmpty()) {
            std::fputs(printable("prtutil: " + result.detail).constData(), stderr);
            std::fputc('\n', stderr);
        }
    }
    return result.exit;
}
