#include "MainRun.h"
#include "Screenshot.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(MainWindowStartup, CaptionCarriesTheVersionInBothLanguages) {
    const struct {
        const char* sw;
        const char* caption;
    } cases[] = {
        {"-EN", "Portable Printer Utility  V"},
        {"-CN", "\xE4\xBE\xBF\xE6\x90\xBA\xE6\x89\x93\xE5\x8D\xB0\xE6\x9C\xBA\xE5\xB7\xA5\xE5\x85\xB7  V"}};
    for (const auto& c : cases) {
        MainRun run("KV-PX40|USB|USB|\r\n", "KV-PX40", c.sw);
        const QString title = run.window->windowTitle();
        EXPECT_TRUE(title.startsWith(QString::fromUtf8(c.caption))) << title.toStdString();
        EXPECT_FALSE(title.contains("Area:"));
        EXPECT_EQ(run.window->width(), T_frmMain_Mobile::kWidth);
        EXPECT_FALSE(run.button("btnQuit")->text().isEmpty());
        saveScreenshot(run.window.get(), QString("main-window%1").arg(c.sw));
    }
}

// Without the command library one warning box at start; the printers keep their own command language
// (models are matched by their listed names).
TEST(MainWindowStartup, WithoutTheCompanionLibraryWarnsOnceAndMatchesListedNames) {
    MainRun run("GB54|USB|USB|\r\n", "KV-PX40", "-EN", false, {}, false);
    ASSERT_EQ(run.prompts.boxes.size(), 1u) << run.boxTexts().join('\n').toStdString();
    EXPECT_EQ(run.prompts.boxes[0].title, "Warning");
    EXPECT_TRUE(run.prompts.boxes[0].text.startsWith("The companion command library "))
        << run.prompts.boxes[0].text.toStdString();
    const CurrentPrinter& cur = run.runtime->context().g.current;
    EXPECT_EQ(cur.model, "GB54");
    EXPECT_EQ(cur.language, 0); // ESC
    run.clickRow(0);
    EXPECT_EQ(run.prompts.boxes.size(), 1u); // said once, not per selection
}

// Installed, nothing but the program is in its folder: the main window takes its icon from the installed
// icons folder (../share/printer-utility/icons/), as the other windows do.
TEST(MainWindowStartup, TakesItsIconFromTheInstalledIconsFolder) {
    QTemporaryDir root;
    const QString exe = root.path() + "/bin/";
    const QString icons = root.path() + "/share/printer-utility/icons/";
    QDir().mkpath(exe + "files");
    QDir().mkpath(icons);
    for (const QString& f : QDir(shippedFilesDir()).entryList(QDir::Files))
        QFile::copy(shippedFilesDir() + f, exe + "files/" + f);
    ASSERT_TRUE(QFile::copy(QDir(shippedFilesDir()).filePath("../icons/icon.ico"), icons + "icon.ico"));

    VirtualClock clock;
    ScriptedPrompts prompts;
    IniFile::clearCache();
    AppRuntime::Options o;
    o.arguments = {exe + "printer-utility", "-EN"};
    o.exeDir = exe;
    o.debugRoot = root.path() + "/debug/";
    o.systemLanguageId = 1033;
    AppRuntime runtime(o, clock, prompts);
    runtime.moduleInit();
    runtime.earlySwitches();
    runtime.createGlobals();
    T_frmMain_Mobile window(runtime);
    window.show();
    EXPECT_FALSE(window.windowIcon().availableSizes().isEmpty());
}

TEST(MainWindowStartup, NoCompanionWarningWithTheLibrary) {
    MainRun run("GB54|USB|USB|\r\n");
    EXPECT_TRUE(run.prompts.boxes.empty()) << run.boxTexts().join('\n').toStdString();
}

TEST(MainWindowStartup, DebugModeAddsTheAreaToTheCaption) {
    // Debug prompt cancelled (both markers count all the same), factory prompt cancelled.
    MainRun run("KV-PX40|USB|USB|\r\n", "KV-PX40", "-EN", true, {false, false});
    EXPECT_TRUE(run.window->windowTitle().endsWith(" Area:1(0_Factory____x,1_Customer____x)"))
        << run.window->windowTitle().toStdString();
    EXPECT_TRUE(run.button("btnMore")->isVisibleTo(run.window.get()));
}

// The normal window keeps its width; in debug mode its border is sizeable: it grows both ways but never
// below the normal window's minimum, so no button is cut.
TEST(MainWindowStartup, DebugModeMakesTheBorderSizeableAboveTheNormalSize) {
    MainRun normal("KV-PX40|USB|USB|\r\n");
    const QSize normalMinimum = normal.window->minimumSize();
    EXPECT_EQ(normalMinimum.width(), T_frmMain_Mobile::kWidth);
    EXPECT_GT(normalMinimum.height(), 0);
    EXPECT_EQ(normal.window->maximumWidth(), T_frmMain_Mobile::kWidth);

    MainRun debug("KV-PX40|USB|USB|\r\n", "KV-PX40", "-EN", true, {true, false});
    EXPECT_EQ(debug.window->minimumSize(), normalMinimum);
    EXPECT_EQ(debug.window->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    debug.window->resize(T_frmMain_Mobile::kWidth + 200, normalMinimum.height() + 100);
    EXPECT_EQ(debug.window->size(), QSize(T_frmMain_Mobile::kWidth + 200, normalMinimum.height() + 100));
    debug.window->resize(1, 1);
    EXPECT_EQ(debug.window->size(), normalMinimum);
}

TEST(MainWindowStartup, QuitRunsTheShutdownOrder) {
    MainRun run("KV-PX40|USB|USB|\r\n");
    T_frmMain_Mobile* w = run.window.release();
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->findChild<QPushButton*>("btnQuit")->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(run.runtime->trace().contains("globalsFreed"));
    EXPECT_EQ(run.runtime->context().orva, nullptr);
}

} // namespace
