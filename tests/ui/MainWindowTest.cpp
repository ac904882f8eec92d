/*
 * Drives the mobile main window through MainRun: the printer list file and its rows, the current
 * printer a selection sets, deleting rows, and the function buttons whose commands reach the
 * virtual printer or whose forms open. Each test builds its own MainRun, so the list file, the
 * scripted answers and the recorded bytes start fresh. The FunctionForms registry, though, is
 * process-wide, and the form test changes it and then restores it. Results are read back from the
 * list file, the window's widgets, the runtime's current printer, the printer's received bytes and
 * the scripted prompts' boxes.
 */
#include "MainRun.h"
#include "ModelProfile.h"
#include "Screenshot.h"
#include "VirtualPrinter.h"
#include "app/AppRuntime.h"
#include "base/CompanionLibraries.h"
#include "device/LoopbackTransport.h"
#include "device/TDevNewPrt.h"
#include "device/TransportFactory.h"
#include "lang/IniFile.h"
#include "main/ui/FunctionForms.h"
#include "main/ui/T_frmMain_Mobile.h"
#include "support/PcapngReader.h"
#include "support/TestApp.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Returns an empty array when the file cannot be opened, so a missing file and an empty one
// compare the same.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Three records of four '|'-separated fields, with the model first, the port third and the note
// last; row 1 is the KV-PX40 on a network port.
const QByteArray kThree = "A1|NET|NET,10.0.0.1|one\r\nKV-PX40|NET|NET,10.0.0.2|two\r\nGB52|USB|USB|three\r\n";

TEST(MainWindowList, MissingFileGetsTheDefaultPrinterSelectedAndBound) {
    // A null list means no file: the window writes a one-line default and selects it, and with a
    // single printer delete stays disabled.
    MainRun run{QByteArray()};
    EXPECT_EQ(readFile(run.listPath()), "GB5-II|USB|USB|\r\n");
    ASSERT_EQ(run.list()->topLevelItemCount(), 1);
    EXPECT_EQ(run.selected(), 0);
    const CurrentPrinter& cur = run.runtime->context().g.current;
    EXPECT_EQ(cur.displayName, "GB5-II");
    EXPECT_EQ(cur.model, "GB5-II");
    EXPECT_EQ(cur.sdkModel, "GB5-II");
    EXPECT_EQ(cur.language, 0);
    EXPECT_EQ(cur.port, "USB");
    EXPECT_FALSE(run.button("btnDeletePrinter")->isEnabled());
    EXPECT_TRUE(run.prompts.boxes.empty());
}

TEST(MainWindowList, SelectionSetsTheCurrentPrinterAndTheButtons) {
    MainRun run(kThree);
    run.clickRow(1);
    const CurrentPrinter& cur = run.runtime->context().g.current;
    EXPECT_EQ(cur.model, "KV-PX40");
    EXPECT_EQ(cur.language, 1);
    EXPECT_EQ(cur.port, "NET,10.0.0.2");
    EXPECT_EQ(run.window->printerLink().PortDescriptor, "NET,10.0.0.2");
    EXPECT_EQ(run.window->printerLink().PortTypeNo, 4);
    // KV-PX40 shows eight buttons; the parameter button is the sixth: row 2, right column.
    EXPECT_TRUE(run.button("btnTempletManage")->isVisibleTo(run.window.get()));
    EXPECT_FALSE(run.button("Button1")->isVisibleTo(run.window.get()));
    // Rows are 30 + 19 = 49 pixels apart from y 27, so row 2 is at y 125 and row 3 at y 174; the
    // left column is at x 33 and the right one at 2 * 33 + 185 = 251.
    EXPECT_EQ(run.button("btnParameterSetting")->pos(), QPoint(2 * 33 + 185, 2 * (30 + 19) + 27));
    EXPECT_EQ(run.button("btnCommandTest")->pos(), QPoint(33, 3 * (30 + 19) + 27));
    saveScreenshot(run.window.get(), "main-KV-PX40-en");
}

TEST(MainWindowList, DeleteSelectsTheSameIndexAndEmptyClicksDoNotRestoreTheDeletedRow) {
    MainRun run(kThree);
    run.clickRow(1);
    // One yes answer for the delete confirmation.
    run.prompts.answers = {true};
    run.button("btnDeletePrinter")->click();
    // The KV-PX40 record is gone; the rewritten file starts with an empty line and keeps the other
    // two records in order.
    EXPECT_EQ(readFile(run.listPath()), "\r\nA1|NET|NET,10.0.0.1|one\r\nGB52|USB|USB|three\r\n");
    // Index 1 stays selected, which is now the GB52 row, and that row becomes the current printer.
    EXPECT_EQ(run.selected(), 1);
    EXPECT_EQ(run.runtime->context().g.current.model, "GB52");
    run.clickEmptySpace();
    EXPECT_EQ(run.selected(), -1) << "the first empty click after a delete is not restored";
    run.clickEmptySpace();
    EXPECT_EQ(run.selected(), 1) << "later empty clicks restore the last selection";

    // Deleting the last row selects the new last row; a single printer cannot be deleted.
    run.prompts.answers = {true};
    // Row 1 is now the last of two rows, so row 0 is selected and, as the only printer left,
    // cannot be deleted.
    run.button("btnDeletePrinter")->click();
    EXPECT_EQ(run.selected(), 0);
    EXPECT_FALSE(run.button("btnDeletePrinter")->isEnabled());
    // Cancel keeps everything.
    MainRun again(kThree);
    // A no answer: the file stays byte for byte as written.
    again.prompts.answers = {false};
    again.button("btnDeletePrinter")->click();
    EXPECT_EQ(readFile(again.listPath()), kThree);
}

// Delete removes the shown printer from the file as it is now: a printer prtutil added while the window
// was open stays, and a note in another code page keeps its bytes.
TEST(MainWindowList, DeleteKeepsWhatOthersAddedMeanwhile) {
    const QByteArray gbk = "GB52|USB|USB|" + QByteArray::fromHex("b2d6bfe24120") + "\r\n"; // "仓库A " in GBK
    // Four records when the window opens; the fifth is appended behind its back with an extra
    // field, and after the delete the list shows the four records left in the file.
    MainRun run(kThree + gbk);
    run.clickRow(1);
    const QByteArray added = "KV-RK20|NET|NET,10.0.0.9|added by prtutil|5th\r\n";
    QFile f(run.listPath());
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write(added);
    f.close();
    run.prompts.answers = {true};
    run.button("btnDeletePrinter")->click();
    EXPECT_EQ(readFile(run.listPath()),
              "\r\nA1|NET|NET,10.0.0.1|one\r\nGB52|USB|USB|three\r\n" + gbk + added);
    EXPECT_EQ(run.list()->topLevelItemCount(), 4);
    EXPECT_EQ(run.selected(), 1);
}

// No printer, no function buttons: which apply is the selection's to decide.
TEST(MainWindowList, AnUnreadableListShowsNoFunctionButtons) {
    MainRun run(kThree);
    ASSERT_TRUE(QFile::remove(run.listPath()));
    ASSERT_TRUE(QDir().mkpath(run.listPath())); // a folder where the file should be cannot be read
    // Reloading from a folder finds no records, which must hide every button in the function
    // group.
    run.window->LoadPrinterList();
    EXPECT_EQ(run.list()->topLevelItemCount(), 0);
    for (QPushButton* b : run.window->findChild<QGroupBox*>("gpbFunction")->findChildren<QPushButton*>())
        EXPECT_FALSE(b->isVisibleTo(run.window.get())) << b->objectName().toStdString();
}

// A damaged file with megabytes in one field: the list shows the start of it, the record keeps it all.
TEST(MainWindowList, HugeFieldsAreShownShortened) {
    // Two million bytes in the note field, shown in column 3 cut to kShownFieldLength characters.
    const QByteArray notes(2'000'000, 'n');
    MainRun run("KV-PX40|USB|USB|" + notes + "\r\n");
    ASSERT_EQ(run.list()->topLevelItemCount(), 1);
    EXPECT_EQ(run.list()->topLevelItem(0)->text(3).size(), PrinterList::kShownFieldLength);
}

TEST(MainWindowList, ShortLinesAreReportedOnceAndKept) {
    // The first line has only two fields and is not shown; the second line is the one row.
    MainRun run("broken|USB\r\nKV-PX40|USB|USB|x\r\n");
    EXPECT_EQ(run.list()->topLevelItemCount(), 1);
    ASSERT_EQ(run.prompts.boxes.size(), 1u);
    EXPECT_TRUE(run.prompts.boxes[0].text.startsWith("1 line(s)"));
    // Loading again must not show a second box for the same line.
    run.window->LoadPrinterList();
    EXPECT_EQ(run.prompts.boxes.size(), 1u) << "told once";
    // The short line stays at the head of the file.
    EXPECT_TRUE(readFile(run.listPath()).startsWith("broken|USB\r\n"));
}

// The configuration page request each command language gets.
TEST(MainWindowFunctions, ConfigurationPrintSendsTheLanguagesRequest) {
    // Each case pairs the model written in the list with the virtual printer that serves it, and
    // the exact bytes one press must send.
    const struct {
        const char* model;
        const char* sim;
        QByteArray bytes;
    } cases[] = {
        {"KV-PX40", "KV-PX40", "SELFTEST\r\n"},
        {"GB52", "GB5-II", QByteArray("\x12\x57", 2)},
        {"KV-VN10", "KV-VN10", QByteArray("\x1D\x28\x41\x02\x00\x00\x02", 7)},
        {"KV-RK20", "KV-RK20", QByteArray("\x1D\x28\x41\x02\x00\x00\x02", 7)},
    };
    for (const auto& c : cases) {
        // The address is never dialled: the transport maker sends every port to the virtual
        // printer.
        MainRun run(QByteArray(c.model) + "|NET|NET,127.0.0.1:9|\r\n", c.sim);
        // Drops whatever start-up sent, so only the button's bytes are compared.
        run.printer->clearRecord();
        run.button("btnPrintConfigInfo")->click();
        EXPECT_EQ(run.printer->received(), c.bytes) << c.model;
        EXPECT_TRUE(run.prompts.boxes.empty()) << c.model;
    }
}

TEST(MainWindowFunctions, KeyProtocolModelsReadTheirCommandStyleThenAskForTheSelfTest) {
    MainRun run("KV-PX60|NET|NET,127.0.0.1:9|\r\n", "KV-PX60");
    run.printer->clearRecord();
    // The virtual printer's count of self-test requests; each press must add exactly one.
    const int before = run.printer->state().keyZone.selfTests;
    run.button("btnPrintConfigInfo")->click();
    // getkey 312 (command style), then the self-test request of that style.
    EXPECT_TRUE(run.printer->received().contains(QByteArray("getkey", 6)))
        << run.printer->received().toHex(' ').toStdString();
    EXPECT_EQ(run.printer->state().keyZone.selfTests, before + 1);
    EXPECT_TRUE(run.prompts.boxes.empty());

    // The style never comes: a read that brings nothing is not a failure, the self-test goes out in the
    // style last known, without a message.
    run.printer->setFault(VirtualPrinter::Fault::NoReply);
    run.button("btnPrintConfigInfo")->click();
    EXPECT_EQ(run.printer->state().keyZone.selfTests, before + 2);
    EXPECT_TRUE(run.prompts.boxes.empty());
    run.printer->setFault(VirtualPrinter::Fault::None);
}

TEST(MainWindowFunctions, PrintLengthAndLabelLearningTalkToThePrinter) {
    // Two list rows served by the one KV-VN10 virtual printer; row 0 is the current printer at
    // first.
    MainRun run("KV-VN10|NET|NET,127.0.0.1:9|\r\nKV-RK10|NET|NET,127.0.0.1:9|\r\n", "KV-VN10");
    const auto counter = run.printer->state().keyZone.maintenanceCounter; // the printer counts in 1/8000
    run.button("Button1")->click();
    ASSERT_EQ(run.prompts.boxes.size(), 1u);
    // The one box shows the printer's counter converted with the same division by 8000.
    EXPECT_EQ(run.prompts.boxes[0].text, "Printed length: " + QString::number(counter / 8000));
    run.printer->setFault(VirtualPrinter::Fault::NoReply);
    run.button("Button1")->click();
    ASSERT_EQ(run.prompts.boxes.size(), 2u);
    // With no reply the length cannot be read, and the second box carries the error icon.
    EXPECT_EQ(run.prompts.boxes[1].icon, Prompts::Icon::Error);
    run.printer->setFault(VirtualPrinter::Fault::None);

    // Row 1 is the KV-RK10, whose label-learning command goes to the same virtual printer.
    run.clickRow(1);
    run.printer->clearRecord();
    run.button("btnLabelAutoLearn")->click();
    EXPECT_TRUE(run.printer->received().contains("\"paper_learn\"")) << run.printer->received().toStdString();
    // The printer answers nothing: the window's status line says the command went out, or that it did not.
    auto* status = run.window->findChild<QLabel*>("lblStatus");
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text(), LangText("Lang_LabelLearnSent"));
    const std::size_t boxes = run.prompts.boxes.size();
    run.printer->setFault(VirtualPrinter::Fault::BusyPort);
    run.button("btnLabelAutoLearn")->click();
    EXPECT_EQ(status->text(), LangText("Lang_LabelLearnFailed"));
    EXPECT_EQ(run.prompts.boxes.size(), boxes + 1); // the open failure's box
    run.printer->setFault(VirtualPrinter::Fault::None);
    run.clickRow(0);
    // Selecting another printer clears the status line.
    EXPECT_TRUE(status->text().isEmpty());
}

// The status line after label learning, on screen in both languages: beside the firmware button, whole.
TEST(MainWindowFunctions, LabelLearningStatusLineScreenshots) {
    // Each language gets a fresh MainRun, so the status text is looked up in that language.
    for (const char* language : {"-EN", "-CN"}) {
        MainRun run("KV-RK10|NET|NET,127.0.0.1:9|\r\n", "KV-RK10", language);
        run.button("btnLabelAutoLearn")->click();
        auto* status = run.window->findChild<QLabel*>("lblStatus");
        ASSERT_NE(status, nullptr);
        EXPECT_EQ(status->text(), LangText("Lang_LabelLearnSent"));
        // Lets the layout settle before the label's size is measured.
        QCoreApplication::processEvents();
        // The label must be tall enough for its text wrapped at its current width, so none of it
        // is cut off.
        EXPECT_GE(status->height(), status->heightForWidth(status->width()));
        saveScreenshot(run.window.get(), QStringLiteral("main-label-learning-") +
                                             (language == QLatin1String("-CN") ? "zh" : "en"));
    }
}

TEST(MainWindowFunctions, ConnectionTestReportsOpenResults) {
    // Row 0 is a network port and row 1 a USB port, both for the KV-PX40.
    MainRun run("KV-PX40|NET|NET,127.0.0.1:9|\r\nKV-PX40|USB|USB|\r\n");
    run.button("btnConnectTest")->click();
    ASSERT_EQ(run.prompts.boxes.size(), 1u);
    EXPECT_EQ(run.prompts.boxes[0].text, "Connected");
    // BusyPort makes opening the port fail, and the box text starts with the open-failure prefix.
    run.printer->setFault(VirtualPrinter::Fault::BusyPort);
    run.button("btnConnectTest")->click();
    ASSERT_EQ(run.prompts.boxes.size(), 2u);
    EXPECT_TRUE(run.prompts.boxes[1].text.startsWith("The port could not be opened:"))
        << run.prompts.boxes[1].text.toStdString();
    // The USB row's test ends with the no-USB-printer text as the latest box.
    run.clickRow(1);
    run.button("btnConnectTest")->click();
    EXPECT_EQ(run.prompts.boxes.back().text, "No USB printer was found");
}

TEST(MainWindowFunctions, FirmwareUpdateNeedsTheToolBeforeTouchingThePrinter) {
    MainRun run("KV-PX40|NET|NET,127.0.0.1:9|\r\n");
    run.printer->clearRecord();
    run.button("btnDFU")->click();
    ASSERT_EQ(run.prompts.boxes.size(), 1u);
    EXPECT_TRUE(run.prompts.boxes[0].text.startsWith("The firmware update program was not found"));
    // Nothing reaches the printer before the tool has been found.
    EXPECT_TRUE(run.printer->received().isEmpty());

    // An executable shell script named printer-dfu in the program folder that exits with 0.
    const QString tool = run.dir.path() + "/printer-dfu";
    QFile f(tool);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\nexit 0\n");
    f.close();
    // Owner read, write and execute, so the script can be run.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    run.button("btnDFU")->click();
    // No further box once the script has run, and the printer has received this sequence from the
    // second press.
    EXPECT_EQ(run.prompts.boxes.size(), 1u) << run.prompts.boxes.back().text.toStdString();
    EXPECT_EQ(run.printer->received(), QByteArray("\x1D\x75\x55\xAA", 4));
}

TEST(MainWindowFunctions, ButtonsOpenTheirFormOrSayItIsNotThereYet) {
    MainRun run("KV-PX40|USB|USB|\r\nKV-RK25|USB|USB|\r\n");
    QStringList opened;
    FunctionFormArgs lastArgs;
    // Registers a recorder under each form name, so a button press appends the name and keeps its
    // arguments instead of opening a dialog; nothing pressed here should reach
    // T_frmWifiSetting_Mobile.
    for (const char* form : {"T_frmParaSet_PX40", "T_frmPrintTextMobile", "T_frmWifiSetting_Mobile",
                             "TfrmWifiSetting_Mobile_3", "TfrmParaSet_RK25", "T_frmDownloadImages"})
        FunctionForms::add(form, [&opened, &lastArgs, form](QWidget*, const FunctionFormArgs& a) {
            opened << form;
            lastArgs = a;
        });
    run.button("btnParameterSetting")->click();
    run.button("btnPrintText")->click();
    // The KV-PX40's print-text form is given a paper width of 56.
    EXPECT_EQ(lastArgs.paperWidth, "56");
    run.button("btnDownloadImages")->click();
    // Row 1 is the KV-RK25, whose parameter and Wi-Fi buttons open other forms than the KV-PX40's.
    run.clickRow(1);
    run.button("btnParameterSetting")->click();
    run.button("btnWifi")->click();
    EXPECT_EQ(opened, (QStringList{"T_frmParaSet_PX40", "T_frmPrintTextMobile", "T_frmDownloadImages",
                                   "TfrmParaSet_RK25", "TfrmWifiSetting_Mobile_3"}));
    EXPECT_TRUE(run.prompts.boxes.empty());
    EXPECT_TRUE(run.window->isEnabled());
    // Takes the recorders out of the process-wide registry before the next set goes in.
    for (const char* form : {"T_frmParaSet_PX40", "T_frmPrintTextMobile", "T_frmWifiSetting_Mobile",
                             "TfrmWifiSetting_Mobile_3", "TfrmParaSet_RK25", "T_frmDownloadImages"})
        FunctionForms::remove(form);

    // Every visible function button either opens its form or says that it is not there yet, and none
    // leaves the window disabled. The shipped forms are replaced by recorders so no modal dialog blocks.
    QStringList shippedOpened;
    for (const char* form :
         {"T_frmParaSet_PX40", "T_frmSetCodepage", "T_frmSetArabic", "T_frm_Mobile_CommandTest",
          "T_frmPrintTextMobile", "T_frmPrintText", "TfrmWifiSetting_Mobile_3", "TfrmWifiSetting_Mobile_2",
          "TfrmWifiSetting_Mobile_4_Alike2_NumKey__KV_RK10", "T_frmDownloadFont", "T_frmDownloadFont_PX45",
          "TfrmDFU_PX45", "TfrmDLF"})
        FunctionForms::add(
            form, [&shippedOpened, form](QWidget*, const FunctionFormArgs&) { shippedOpened << form; });
    // Row 1, the KV-RK25, is still selected, so these are its buttons; hidden ones are skipped,
    // and each click must leave the window enabled.
    for (const char* name : FunctionDispatch::buttonNames()) {
        QPushButton* b = run.button(name);
        if (!b->isVisibleTo(run.window.get())) continue;
        const size_t before = run.prompts.boxes.size();
        const qsizetype formsBefore = shippedOpened.size();
        b->click();
        EXPECT_TRUE(run.window->isEnabled()) << name;
        if (QString(name) == "btnPrintConfigInfo") continue; // sends to the printer (tested above)
        if (shippedOpened.size() > formsBefore) continue;    // a shipped form opened
        // A button that opened no form must have shown a new box, and that box must be the
        // not-available text.
        ASSERT_GT(run.prompts.boxes.size(), before) << name;
        EXPECT_EQ(run.prompts.boxes.back().text, "This function is not available yet.") << name;
    }
    EXPECT_TRUE(shippedOpened.contains("T_frmSetCodepage"));
    EXPECT_TRUE(shippedOpened.contains("T_frm_Mobile_CommandTest"));
    EXPECT_TRUE(shippedOpened.contains("TfrmWifiSetting_Mobile_3")); // the KV-RK25's Wi-Fi dialog
    EXPECT_TRUE(shippedOpened.contains("TfrmDLF"));                  // its vector fonts
    // Puts the shipped form registrations back for tests that run later in the same process.
    FunctionForms::registerShipped();
}

} // namespace

// The testers' menu records the traffic into a pcapng file for support; the caption says so while it
// records, and the file holds every byte the printer was sent.
TEST(MainWindowFunctions, RecordTrafficFromTheMenuWhileTheCaptionSaysSo) {
    MainRun run("KV-PX40|NET|NET,127.0.0.1:9|\r\n");
    const QString path = run.dir.filePath("support.pcapng");
    auto* record = run.window->findChild<QAction*>("mitemRecordTraffic");
    ASSERT_NE(record, nullptr);
    const QString recording = LangText("FormMain_Mobile_Recording");
    // Queued as the scripted answer for the file the action asks for, so recording goes to this
    // path.
    run.prompts.files.push_back(path);
    record->trigger();
    EXPECT_TRUE(run.window->windowTitle().endsWith(recording)) << run.window->windowTitle().toStdString();
    // Cleared right after recording starts, so the printer's record and the trace cover the same
    // span.
    run.printer->clearRecord();
    run.button("btnPrintConfigInfo")->click();
    record->trigger(); // chosen again: stops
    EXPECT_FALSE(run.window->windowTitle().endsWith(recording));

    const PcapngTrace trace = PcapngTrace::read(path);
    ASSERT_TRUE(trace.valid);
    ASSERT_FALSE(trace.interfaces.empty());
    // The trace's first interface is named after the current printer's port.
    EXPECT_EQ(trace.interfaces.front().name, "NET,127.0.0.1:9");
    EXPECT_FALSE(run.printer->received().isEmpty());
    // The bytes gathered from the trace by all(2) must equal those the printer received.
    EXPECT_EQ(trace.all(2), run.printer->received());
}
