/*
 * Builds a throwaway program folder for one UI test, holding the shipped files, the command
 * library when asked for and a printer list, then starts the application runtime and shows the
 * main window over it. One VirtualPrinter answers every port, because the installed transport
 * maker gives each opened port a LoopbackTransport to it. The scripted prompts, the virtual clock
 * and the runtime live as long as the MainRun. The helpers drive the printer list as a user would,
 * by selecting rows and clicking below them, and read back the boxes shown.
 */
#pragma once
#include "ModelProfile.h"
#include "VirtualPrinter.h"
#include "app/AppRuntime.h"
#include "base/Clock.h"
#include "base/CompanionLibraries.h"
#include "base/DebugMarkers.h"
#include "device/LoopbackTransport.h"
#include "device/TransportFactory.h"
#include "diag/Prompts.h"
#include "lang/IniFile.h"
#include "main/ui/T_frmMain_Mobile.h"
#include "support/TestApp.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <deque>
#include <memory>

// The main window over a program folder with the shipped files, our companion library and a printer
// list; every port leads to one in-process virtual printer of `simModel`.
struct MainRun {
    // Removed with its contents when the MainRun is destroyed; every path below is built under it.
    QTemporaryDir dir;
    VirtualClock clock;
    ScriptedPrompts prompts;
    std::unique_ptr<VirtualPrinter> printer;
    // Holds the raw printer pointer captured by its lambda, so it is declared after `printer` and
    // destroyed before it.
    std::unique_ptr<ScopedTransportMaker> maker;
    std::unique_ptr<AppRuntime> runtime;
    std::unique_ptr<T_frmMain_Mobile> window;

    // debugMarkers: both debug marker files exist; answers: the start-up questions' answers; companion:
    // our command library in PrtDll/ (else the folder is empty).
    MainRun(const QByteArray& printerList, const char* simModel = "KV-PX40", const char* language = "-EN",
            bool debugMarkers = false, std::deque<bool> answers = {}, bool companion = true) {
        const QString exe = dir.path() + "/";
        QDir().mkpath(exe + "files");
        QDir().mkpath(exe + "PrtDll");
        QDir shipped(shippedFilesDir());
        for (const QString& f : shipped.entryList(QDir::Files))
            QFile::copy(shipped.filePath(f), exe + "files/" + f);
        if (companion)
            QFile::copy(QStringLiteral(PRT_COMMANDS_LIBRARY), CompanionLibraries::commandLibraryPath(exe));
        // A null array means no list file at all, which lets a test start with the file missing;
        // an empty but non-null array writes an empty file.
        if (!printerList.isNull()) {
            QFile f(exe + "files/PrinterList.txt");
            f.open(QIODevice::WriteOnly);
            f.write(printerList);
        }
        printer = std::make_unique<VirtualPrinter>(*findProfile(simModel));
        VirtualPrinter* p = printer.get();
        maker = std::make_unique<ScopedTransportMaker>([p](const PortDescriptor&, const PortTimeouts&) {
            return std::make_unique<LoopbackTransport>(p);
        });
        QDir().mkpath(exe + "debug");
        if (debugMarkers) {
            QFile(exe + "debug/" + kDebugMarker1).open(QIODevice::WriteOnly);
            QFile(exe + kDebugMarker2).open(QIODevice::WriteOnly);
        }
        prompts.answers = std::move(answers);
        // Cleared before the runtime reads any settings, so values cached by an earlier MainRun in
        // the same process do not carry over.
        IniFile::clearCache();
        AppRuntime::Options o;
        o.arguments = {exe + "printer-utility", language};
        o.exeDir = exe;
        o.debugRoot = exe + "debug/";
        o.systemLanguageId = 1033;
        runtime = std::make_unique<AppRuntime>(o, clock, prompts);
        // The runtime is brought up in this order and only then is the window built, since the
        // window is constructed over the runtime.
        runtime->moduleInit();
        runtime->earlySwitches();
        runtime->createGlobals();
        window = std::make_unique<T_frmMain_Mobile>(*runtime);
        window->show();
    }
    // The window goes first, while the runtime, the transport maker and the printer it talks to
    // still exist.
    ~MainRun() { window.reset(); }

    QString listPath() const { return dir.path() + "/files/PrinterList.txt"; }
    QTreeWidget* list() const { return window->findChild<QTreeWidget*>("lvPrinterList"); }
    QPushButton* button(const char* name) const { return window->findChild<QPushButton*>(name); }
    // Returns -1 when no row is selected, else the index of the first selected top-level row.
    int selected() const {
        const auto items = list()->selectedItems();
        return items.isEmpty() ? -1 : list()->indexOfTopLevelItem(items.first());
    }
    // Selects exactly one row and calls the window's click handler directly, without a mouse
    // event.
    void clickRow(int row) {
        list()->clearSelection();
        list()->topLevelItem(row)->setSelected(true);
        window->lvPrinterListClick();
    }
    // A click below the last row.
    void clickEmptySpace() {
        QWidget* vp = list()->viewport();
        // Five pixels in and three above the viewport's bottom edge, which lies below the rows
        // only while the list is short enough to leave space there.
        const QPoint empty(5, vp->height() - 3);
        QMouseEvent press(QEvent::MouseButtonPress, empty, vp->mapToGlobal(empty), Qt::LeftButton,
                          Qt::LeftButton, {});
        QMouseEvent release(QEvent::MouseButtonRelease, empty, vp->mapToGlobal(empty), Qt::LeftButton, {},
                            {});
        QApplication::sendEvent(vp, &press);
        QApplication::sendEvent(vp, &release);
        // Lets anything the two events queued run before the caller checks the selection.
        QApplication::processEvents();
    }
    QStringList boxTexts() const { return prompts.texts(); }
};
