#include "diag/DebugLog.h"

#include "base/AppContext.h"
#include "base/DebugMode.h"
#include "lang/AnsiCodec.h"

#include <QDir>
#include <QFile>
#include <cstdio>

DebugLog::DebugLog(Now now) : now_(now ? std::move(now) : Now([] { return QDateTime::currentDateTime(); })) {}

QString DebugLog::logFolder(const QString& baseFolder) {
    return baseFolder + QStringLiteral("Log/DebugLog/");
}

QString DebugLog::logFile(const QString& baseFolder, const QDate& day) {
    return logFolder(baseFolder) + QStringLiteral("logfile") + day.toString(QStringLiteral("yyyyMMdd")) +
           QStringLiteral(".log");
}

bool DebugLog::append(const QString& baseFolder, const QString& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    const QDateTime t = now_();
    const QByteArray line =
        AnsiCodec::toAnsi(t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")) + QLatin1Char(':') + text) +
        "\r\n";
    const QString path = logFile(baseFolder, t.date());
    QString reason;
    if (!QDir().mkpath(logFolder(baseFolder))) {
        reason = QStringLiteral("cannot create the folder");
    } else {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
            reason = f.errorString();
        else if (f.write(line) != line.size() || !f.flush())
            reason = f.errorString();
    }
    if (reason.isEmpty()) {
        failing_ = false;
        return true;
    }
    if (!failing_) std::fprintf(stderr, "debug log: %s: %s\n", qUtf8Printable(path), qUtf8Printable(reason));
    failing_ = true;
    return false;
}

QString globalLogBaseFolder(const QString& debugRoot, const QString& toolType) {
    if (toolType == QLatin1String("Mobile"))
        return debugRoot + QStringLiteral("Base_Mobile_") + QLatin1String(kBuildStampMobile) +
               QLatin1Char('/');
    return debugRoot + QStringLiteral("Base_Label_") + QLatin1String(kBuildStampLabel) + QLatin1Char('/');
}

bool GlobalLogLine(const QString& text) {
    static DebugLog log; // the process-wide log lock lives in it
    if (!IsDebugMode()) return false;
    const AppContext& a = app();
    return log.append(globalLogBaseFolder(a.g.debugRoot, a.g.toolType), text);
}
