#include "CliOutput.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cstdio>

int printResult(const QString& command, const CommandResult& result, bool json) {
    if (json) {
        QJsonObject object = result.fields;
        object.insert(QStringLiteral("command"), command);
        object.insert(QStringLiteral("ok"), result.exit == CommandResult::Success);
        if (!result.error.isEmpty()) object.insert(QStringLiteral("error"), result.error);
        if (!result.warnings.isEmpty())
            object.insert(QStringLiteral("warnings"), QJsonArray::fromStringList(result.warnings));
        if (!result.detail.isEmpty()) object.insert(QStringLiteral("detail"), result.detail);
        std::fputs(QJsonDocument(object).toJson(QJsonDocument::Compact).constData(), stdout);
        std::fputc('\n', stdout);
    } else {
        for (const QString& line : result.lines) {
            std::fputs(line.toLocal8Bit().constData(), stdout);
            std::fputc('\n', stdout);
        }
    }
    std::fflush(stdout);
    for (const QString& warning : result.warnings) {
        std::fputs(("prtutil: warning: " + warning).toLocal8Bit().constData(), stderr);
        std::fputc('\n', stderr);
    }
    if (!result.error.isEmpty()) {
        std::fputs(("prtutil: " + result.error).toLocal8Bit().constData(), stderr);
        std::fputc('\n', stderr);
        if (!result.detail.isEmpty()) {
            std::fputs(("prtutil: " + result.detail).toLocal8Bit().constData(), stderr);
            std::fputc('\n', stderr);
        }
    }
    return result.exit;
}
