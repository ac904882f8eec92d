#pragma once
#include "diag/DebugLog.h"

#include <QString>

// The run's diagnostics object: its own debug flag and debug log, the three box titles and the message
// operations. One instance, created after TConstLangV and before TOrvaVar; reached through
// app().globalVar. GUI thread, except log(), which any thread may call.
class TGlobalVar {
public:
    // Reads the program folder and the debug root from app().g. The debug flag is set when both marker
    // files exist (see app/DebugMarkers.h), independent of the
    // start-up prompt; then the first log line "运行时间:" + "yyyy-MM-dd hh:mm:ss-zzz" is written.
    // `now` is the time source of the log (system clock by default).
    explicit TGlobalVar(DebugLog::Now now = {});
    TGlobalVar(const TGlobalVar&) = delete;
    TGlobalVar& operator=(const TGlobalVar&) = delete;

    // Fields, in the order of the original object. Folders end with '/'.
    bool isDebug = false;
    QString logBaseFolder; // debug root + "Base_Mobile_20191114_181001/" in debug mode, else "x/x\x"
    QString buildStamp = QLatin1String(kBuildStampMobile);
    QString driveRoot = QStringLiteral("/"); // root of the file system that holds the debug root
    QString debugRoot;
    QString lineSeparator = QStringLiteral("\r\n");
    QString programFolder;
    QString separator = QStringLiteral("/");
    QString errorTitle, messageTitle, warnTitle; // empty until setTitles
    // In debug mode: logBaseFolder + "SendAreaLoadFileTxt.txt" (the command console's preset); else empty.
    QString sendAreaPresetFile;

    // Handed over by the main window's InitLanguage.
    void setTitles(const QString& error, const QString& message, const QString& warn);

    // One line to this object's log (its own lock) while the debug flag is set; false when not written
    // (see DebugLog for how failures are reported).
    bool log(const QString& text);

    // Information box with the message title (empty before setTitles).
    void information(const QString& text);
    // The modal message form titled "_MSG_Title_Message".
    void messageForm(const QString& text);
    // Input box with OK and Cancel; the default text when cancelled.
    QString input(const QString& caption, const QString& prompt, const QString& defaultText);

    // Debug mode only (IsDebugMode), shown with ShowInfo: kind 1 the "Lang_Pos_00010030_11" text
    // with "{0}" replaced by text; kind 2 "Other Prt...(" + text + ")"; other kinds show nothing.
    void debugInfo(const QString& text, int kind);
    // Debug mode: an input box; otherwise the default, unchanged, without a box.
    QString debugInput(const QString& caption, const QString& prompt, const QString& defaultText);
    // Where a value is only traced; does nothing.
    void trace(const QString&) {}

private:
    DebugLog log_;
};
