#pragma once
#include "base/AppContext.h"
#include "base/CompanionLibraries.h"
#include "diag/Reporter.h"

#include <QStringList>
#include <functional>
#include <memory>

class Clock;
class Prompts;

// The program's start-up and shutdown, in their fixed order, without any window: the main window calls
// the configuration steps from its FormShow and adds its own between them. Every step appends its name
// to trace() so the order can be checked. One instance per run (tests build their own); GUI thread only.
class AppRuntime {
public:
    struct Options {
        QStringList arguments;    // the whole command line, program path first
        QString exeDir;           // with trailing '/'
        QString filesDirOption;   // --files-dir, empty for the default
        QString debugRoot;        // empty: the per-user default
        int buildToolType = 1;    // 1 Mobile, 2 Label
        int systemLanguageId = 0; // 0: from the OS locale (language and ANSI code page)
    };

    // Failures and notices go to `reporter`; without one, to boxes through `prompts` (PromptsReporter).
    AppRuntime(Options options, Clock& clock, Prompts& prompts, Reporter* reporter = nullptr);
    ~AppRuntime();
    AppRuntime(const AppRuntime&) = delete;
    AppRuntime& operator=(const AppRuntime&) = delete;

    // Module initialisation, the first step of the run: installs the context as app() and decides the
    // ANSI code page.
    void moduleInit();
    // Early switches: the debug and factory prompts (first marker only) and the role switches.
    void earlySwitches();
    // Creates the global objects TConstVar, TConstLangV, TGlobalVar, TOrvaVar, in this order.
    void createGlobals();
    // The main window's FormCreate: the companion libraries, then the language switch.
    void formCreate();
    // The configuration load up to the model names: file names, paths and Option.ini, feature lists,
    // edition, language library, key table, model names. The main window's own steps follow it.
    void loadConfiguration();
    // The companion command library's settings and ready flag (after the main window's texts).
    void initCompanionLibrary();
    // After formCreate: the warning the front ends show once at start when the command library or its
    // name transforms are missing (models are then matched by their listed names); empty otherwise.
    QString companionWarning() const;
    // The five I/O callbacks of the shared connection (the last step of the configuration load).
    void registerIoCallbacks();
    // Debug mode only, after the configuration load: the hex parser and companion self-test, traced.
    void debugSelfTest();
    // The shutdown order; runs once (also from the destructor).
    void shutdown();

    AppContext& context() { return ctx_; }
    CompanionLibraries& companion() { return companion_; }
    const QStringList& trace() const { return trace_; }
    // Milliseconds the configuration load took (loadConfiguration … registerIoCallbacks).
    double configurationLoadMs() const { return configMs_; }
    void addConfigurationTime(double ms) { configMs_ += ms; }

    // Hook for the forms that the runtime frees at shutdown (the test menu form).
    std::function<void()> freeTestMenu;

private:
    int systemLanguageId() const;
    void step(const QString& name) { trace_ << name; }

    Options options_;
    AppContext ctx_;
    PromptsReporter promptsReporter_;
    CompanionLibraries companion_;
    std::unique_ptr<TConstVar> constVar_;
    std::unique_ptr<TConstLangV> constLang_;
    std::unique_ptr<TGlobalVar> globalVar_;
    std::unique_ptr<TOrvaVar> orva_;
    QStringList trace_;
    QStringList refreshedFiles_; // default files replaced in the per-user folder at start-up
    double configMs_ = 0;
    bool shutDown_ = false;
    bool installed_ = false;
};
