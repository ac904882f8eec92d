#include "Screenshot.h"
#include "app/AppRuntime.h"
#include "app/Clock.h"
#include "app/DebugMarkers.h"
#include "diag/Prompts.h"
#include "lang/IniFile.h"
#include "main/T_frmMain_Mobile.h"
#include "support/TestApp.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The main window over a program folder holding the shipped files.
struct MainWindowRun {
    QTemporaryDir dir;
    VirtualClock clock;
    ScriptedPrompts prompts;
    std::unique_ptr<AppRuntime> runtime;

    explicit MainWindowRun(const QString& languageSwitch, bool debugMarkers = false) {
        const QString exe = dir.path() + "/";
        QDir().mkpath(exe + "files");
        QDir shipped(shippedFilesDir());
        for (const QString& f : shipped.entryList(QDir::Files)) QFile::copy(shipped.filePath(f), exe + "files/" + f);
        QDir().mkpath(exe + "debug");
        if (debugMarkers) {
            QFile(exe + "debug/" + kDebugMarker1).open(QIODevice::WriteOnly);
            QFile(exe + kDebugMarker2).open(QIODevice::WriteOnly);
        }
        IniFile::clearCache();
        AppRuntime::Options o;
        o.arguments = {exe + "printer-utility", languageSwitch};
        o.exeDir = exe;
        o.debugRoot = exe + "debug/";
        o.systemLanguageId = 1033;
        runtime = std::make_unique<AppRuntime>(o, clock, prompts);
        runtime->moduleInit();
        runtime->earlySwitches();
        runtime->createGlobals();
    }
};

TEST(MainWindowStartup, CaptionCarriesTheVersionInBothLanguages) {
    const struct {
        const char* sw;
        const char* caption;
    } cases[] = {{"-EN", "Portable Printer Utility  V"}, {"-CN", "\xE4\xBE\xBF\xE6\x90\xBA\xE6\x89\x93\xE5\x8D\xB0\xE6\x9C\xBA\xE5\xB7\xA5\xE5\x85\xB7  V"}};
    for (const auto& c : cases) {
        MainWindowRun run(c.sw);
        T_frmMain_Mobile w(*run.runtime);
        w.show();
        EXPECT_TRUE(w.windowTitle().startsWith(QString::fromUtf8(c.caption))) << w.windowTitle().toStdString();
        EXPECT_FALSE(w.windowTitle().contains("Area:"));
        EXPECT_EQ(w.width(), T_frmMain_Mobile::kWidth);
        EXPECT_FALSE(w.findChild<QPushButton*>("btnQuit")->text().isEmpty());
        saveScreenshot(&w, QString("main-window%1").arg(c.sw));
    }
}

TEST(MainWindowStartup, DebugModeAddsTheAreaToTheCaption) {
    MainWindowRun run("-EN", true);
    run.prompts.answers = {false, true}; // debug prompt cancelled (both markers count), factory accepted
    T_frmMain_Mobile w(*run.runtime);
    w.show();
    EXPECT_TRUE(w.windowTitle().endsWith(" Area:1(0_Factory____x,1_Customer____x)")) << w.windowTitle().toStdString();
    EXPECT_TRUE(w.findChild<QPushButton*>("btnMore")->isVisibleTo(&w));
}

TEST(MainWindowStartup, QuitRunsTheShutdownOrder) {
    MainWindowRun run("-EN");
    auto* w = new T_frmMain_Mobile(*run.runtime);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    w->findChild<QPushButton*>("btnQuit")->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(run.runtime->trace().contains("globalsFreed"));
    EXPECT_EQ(run.runtime->context().orva, nullptr);
}

} // namespace
