/*
 * Sets up the run's diagnostics state from app().g and takes the debug flag from the marker files.
 * Message and input calls are forwarded to the reporter functions and app().prompts. The log is
 * written only while that flag is set, into logBaseFolder.
 */
#include "diag/TGlobalVar.h"

#include "base/AppContext.h"
#include "base/AppPaths.h"
#include "base/DebugMode.h"
#include "diag/MessageOps.h"
#include "diag/Prompts.h"
#include "diag/Reporter.h"

TGlobalVar::TGlobalVar(DebugLog::Now now) : log_(now) {
    const RunGlobals& g = app().g;
    debugRoot = g.debugRoot;
    programFolder = g.exeDir;
    isDebug = AppPaths::hasBothDebugMarkers(debugRoot, programFolder);
    // Without the debug flag the constructor stops here. sendAreaPresetFile stays empty and no
    // first line is logged; log() returns false before logBaseFolder is used.
    if (!isDebug) {
        logBaseFolder = QStringLiteral("x/x\\x");
        return;
    }
    // buildStamp already holds its default value here, because member initialisers run before the
    // constructor body.
    logBaseFolder = debugRoot + QStringLiteral("Base_Mobile_") + buildStamp + QLatin1Char('/');
    sendAreaPresetFile = logBaseFolder + QStringLiteral("SendAreaLoadFileTxt.txt");
    // An empty `now` means the system clock.
    const QDateTime t = now ? now() : QDateTime::currentDateTime();
    log(QStringLiteral("运行时间:") + t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss-zzz")));
}

void TGlobalVar::setTitles(const QString& error, const QString& message, const QString& warn) {
    errorTitle = error;
    messageTitle = message;
    warnTitle = warn;
}

bool TGlobalVar::log(const QString& text) {
    // The debug flag is fixed at construction, so a run without the markers never writes a log
    // line.
    if (!isDebug) return false;
    return log_.append(logBaseFolder, text);
}

void TGlobalVar::information(const QString& text) {
    ReportInfo(text, messageTitle);
}

void TGlobalVar::messageForm(const QString& text) {
    ReportNotice(text);
}

QString TGlobalVar::input(const QString& caption, const QString& prompt, const QString& defaultText) {
    return app().prompts->input(caption, prompt, defaultText);
}

void TGlobalVar::debugInfo(const QString& text, int kind) {
    // Gated by IsDebugMode(), not by isDebug from the marker files, so the two flags can differ.
    if (!IsDebugMode()) return;
    if (kind == 1)
        ShowInfo(LangText(QStringLiteral("Lang_Pos_00010030_11")).replace(QStringLiteral("{0}"), text));
    else if (kind == 2)
        ShowInfo(QStringLiteral("Other Prt...(") + text + QLatin1Char(')'));
}

QString TGlobalVar::debugInput(const QString& caption, const QString& prompt, const QString& defaultText) {
    // Outside debug mode the caller gets defaultText back at once and no box is shown.
    if (!IsDebugMode()) return defaultText;
    return app().prompts->input(caption, prompt, defaultText);
}
