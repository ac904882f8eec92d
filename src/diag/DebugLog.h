#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>
#include <mutex>

// A daily debug log below a base folder: base + "Log/DebugLog/logfile" + yyyymmdd + ".log". Each entry is
// one line "yyyy-MM-dd hh:mm:ss.zzz:" + text + CR LF in UTF-8, so every language's text reads back; the
// file is created with mode 0600 (only its owner reads it) and is opened, appended to and closed for every
// line, so a day change starts a new file and nothing is lost on a crash.
//
// Thread-safe: appends of one writer are serialised by its own lock.
//
// Failures: append() returns false when a folder or the file cannot be created or written. The program
// goes on (a log must never stop it); the first failure is reported once on stderr, later failures stay
// silent until a write succeeds again. append() never throws and holds the lock only for one line.
class DebugLog {
public:
    using Now = std::function<QDateTime()>;
    // `now` gives the time of each line (and so the day of the file); the system clock by default.
    explicit DebugLog(Now now = {});

    bool append(const QString& baseFolder, const QString& text);

    // base + "Log/DebugLog/"
    static QString logFolder(const QString& baseFolder);
    // logFolder + "logfile" + yyyymmdd + ".log"
    static QString logFile(const QString& baseFolder, const QDate& day);

private:
    std::mutex mutex_;
    Now now_;
    bool failing_ = false; // a failure was reported and no write has succeeded since
};

// Build stamps that name the base folders below the debug root.
inline constexpr char kBuildStampMobile[] = "20191114_181001";
inline constexpr char kBuildStampLabel[] = "20200117_160501";

// Base folder of the global log: debug root + "Base_Mobile_20191114_181001/" when the tool type is
// "Mobile", else debug root + "Base_Label_20200117_160501/".
QString globalLogBaseFolder(const QString& debugRoot, const QString& toolType);

// Appends a line to the global log (process-wide lock) while IsDebugMode() is on; returns at once
// otherwise. False when not written.
bool GlobalLogLine(const QString& text);
