#pragma once
#include "base/RunGlobals.h"

#include <QString>

class Clock;
class Prompts;
class Reporter;
class TConstVar;
class TConstLangV;
class TGlobalVar;
class TOrvaVar;
class CompanionLibraries;

// What the whole program reaches through one accessor: the run-time globals, the clock, the prompts, the
// reporter, the companion libraries and the four global objects. The objects are owned by whoever built the
// context (the start-up sequence in the program, a fixture in tests); the context only points at them and is
// never re-pointed while the program runs. Not thread-safe: the GUI thread owns it (a thread that installed a
// context of its own owns that one).
class AppContext {
public:
    RunGlobals g;
    Clock* clock = nullptr;
    Prompts* prompts = nullptr;
    Reporter* reporter = nullptr; // where failures and notices go (Reporter.h); none: through the prompts
    CompanionLibraries* companion = nullptr;
    TConstVar* constVar = nullptr;
    TConstLangV* constLang = nullptr;
    TGlobalVar* globalVar = nullptr;
    TOrvaVar* orva = nullptr;

    // FilesDir + file name, read with the INI rules; empty when missing.
    QString readFilesIni(const QString& fileName, const QString& section, const QString& key) const;
    // A text of the language file in the current language (the INI file, never the companion library);
    // the built-in English text (BuiltInTexts) when the file gives none.
    QString text(const QString& key) const;
    // The key's English text (section [1033] of the language file), else the built-in English text.
    QString englishText(const QString& key) const;
};

// The context in force: the calling thread's own when it installed one, else the program's. Aborts with a
// clear message when none was installed.
AppContext& app();
void setApp(AppContext* context);
// Gives the calling thread a context of its own (nullptr: the program's again); returns the previous one.
// A command-line thread that serves one printer of many selects, reports and waits on its own context.
AppContext* setThreadApp(AppContext* context);
bool hasApp();

// Free-function forms used throughout the code.
QString ReadFilesIni(const QString& fileName, const QString& section, const QString& key);
// Language text of the current language: ReadFilesIni(LanguageFile, UiLanguageId, key), else the
// built-in English text of the key.
QString LangText(const QString& key);
// The English text of a key, whatever the interface language (for output that cannot carry the
// interface language's text).
QString EnglishLangText(const QString& key);
