/*
 * Appends timestamped lines to a per-day log file below a base folder, one DebugLog serialising
 * its own appends under a mutex. Each append reads the injected clock once, derives both the line
 * and the file from that time, then creates the folder, opens, writes and closes the file.
 * GlobalLogLine keeps one process-wide DebugLog and writes only while debug mode is on.
 */
#include "diag/DebugLog.h"

#include "base/AppContext.h"
#include "base/DebugMode.h"
#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// An empty clock is replaced by the system clock, so now_ can always be called.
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
    // The time is read under the lock, so lines in a file keep the order of their timestamps. The
    // same instant names both the line and the day's file.
    const QDateTime t = now_();
    const QByteArray line =
        (t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")) + QLatin1Char(':') + text).toUtf8() + "\r\n";
    const QString path = logFile(baseFolder, t.date());
    QString reason;
    if (!QDir().mkpath(logFolder(baseFolder))) {
        reason = QStringLiteral("cannot create the folder");
    } else {
        // The log may hold what the printer and the person said: only its owner reads it.
        const int fd = ::open(QFile::encodeName(path).constData(),
                              O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
        if (fd < 0) {
            reason = QString::fromLocal8Bit(std::strerror(errno));
        } else {
            struct stat st {};
            // The creation mode applies only when open creates the file, so a file left from
            // earlier with group or other bits is narrowed to 0600 here.
            if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 077) != 0) ::fchmod(fd, 0600);
            qsizetype done = 0;
            // write may take only part of the line, so the loop resumes at done. EINTR retries
            // without moving done.
            while (done < line.size()) {
                const ssize_t n = ::write(fd, line.constData() + done, std::size_t(line.size() - done));
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) {
                    reason = QString::fromLocal8Bit(std::strerror(errno));
                    break;
                }
                done += n;
            }
            ::close(fd);
        }
    }
    if (reason.isEmpty()) {
        failing_ = false;
        return true;
    }
    // Only the first failure after a success reaches stderr, so a full disk does not print once
    // for every line.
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
