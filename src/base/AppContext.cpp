/*
 * Resolves which context is in force and reads language texts through it. A thread-local pointer
 * set with setThreadApp takes precedence over the program-wide one set with setApp, and app()
 * aborts when neither is set. ReadFilesIni, LangText and EnglishLangText only forward to app(), so
 * they follow whichever context the calling thread sees.
 */
#include "base/AppContext.h"

#include "lang/BuiltInTexts.h"
#include "lang/IniFile.h"

#include <cstdio>
#include <cstdlib>

namespace {
AppContext* g_app = nullptr;
// A thread that serves one printer of a fleet runs on a context of its own; every other thread sees the
// program's.
thread_local AppContext* t_app = nullptr;

AppContext* current() {
    return t_app ? t_app : g_app;
}
} // namespace

QString AppContext::readFilesIni(const QString& fileName, const QString& section, const QString& key) const {
    return IniFile::read(g.filesDir + fileName, section, key);
}

QString AppContext::text(const QString& key) const {
    const QString t = readFilesIni(g.languageFile, g.uiLanguageId, key);
    // An empty value falls back to the built-in text, whether the key is absent or present with
    // nothing after '='.
    return t.isEmpty() ? BuiltInTexts::text(key) : t;
}

QString AppContext::englishText(const QString& key) const {
    const QString t = readFilesIni(g.languageFile, QStringLiteral("1033"), key);
    return t.isEmpty() ? BuiltInTexts::text(key) : t;
}

AppContext& app() {
    AppContext* context = current();
    if (!context) {
        std::fputs("internal error: no application context installed\n", stderr);
        std::abort();
    }
    return *context;
}

void setApp(AppContext* context) {
    g_app = context;
}
AppContext* setThreadApp(AppContext* context) {
    AppContext* previous = t_app;
    t_app = context;
    return previous;
}
bool hasApp() {
    return current() != nullptr;
}

QString ReadFilesIni(const QString& fileName, const QString& section, const QString& key) {
    return app().readFilesIni(fileName, section, key);
}

QString LangText(const QString& key) {
    return app().text(key);
}

QString EnglishLangText(const QString& key) {
    return app().englishText(key);
}
