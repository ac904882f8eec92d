/*
 * Exercises the command console and both print-text dialogs against a simulated printer. ToolSim
 * builds a virtual printer with a label handler, copies the shipped configuration files, selects
 * the model and command language in the context, installs its own shared connection and switches
 * the ANSI code page to 936. Its destructor puts the earlier connection and code page 1252 back,
 * so each test holds one ToolSim for as long as its forms live. Controls are found by object name
 * through child, typeAndSend fills the console page and presses Send, and shot lets pending events
 * run before saving a screenshot.
 */
#include "LabelHandler.h"
#include "Screenshot.h"
#include "app/TOrvaVar.h"
#include "device/DeviceTestSupport.h"
#include "device/SharedConnection.h"
#include "lang/AnsiCodec.h"
#include "tools/ui/T_frmPrintText.h"
#include "tools/ui/T_frmPrintTextMobile.h"
#include "tools/ui/T_frm_Mobile_CommandTest.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// A virtual printer of `model` with its paper, the shipped configuration and the model selected.
struct ToolSim : SimApp {
    // The order matters: orva is created before the context points at it and before its
    // capabilities are refreshed for the model, and the shared connection is installed before its
    // library is created for the chosen language.
    ToolSim(const QString& model, int language) : SimApp(model) {
        printer.registerHandler(std::make_unique<LabelHandler>());
        for (const char* f : {"PrinterTypeList_Mobile.ini", "ProtocolType.ini", "PrinterMap.ini",
                              "Option.ini", "Permissions.ini", "UtilityForMobileLanguage.ini"})
            copyShipped(f);
        orva = std::make_unique<TOrvaVar>();
        ctx.orva = orva.get();
        ctx.g.current = {model, model, model, language, "USB", 256};
        ctx.g.uiLanguageId = "1033";
        orva->capabilities.refresh(model);
        // The returned connection is kept so the destructor can reinstall it.
        previous = installSharedConnection(&shared);
        shared.LibCreate(SharedConnection::libFor(language), model);
        // Code page 936 is what lets the console show the bytes B0 A1 as one Chinese character in
        // the DataKind test.
        AnsiCodec::setCodePage(936);
    }
    ~ToolSim() {
        installSharedConnection(previous);
        AnsiCodec::setCodePage(1252);
    }
    std::unique_ptr<TOrvaVar> orva;
    SharedConnection shared;
    SharedConnection* previous = nullptr;
};

// A missing control records a non-fatal failure naming it, and the test goes on with the null
// pointer returned.
template <typename T> T* child(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// Events are processed first so the form is laid out and painted before it is grabbed.
void shot(QWidget* form, const QString& name) {
    QCoreApplication::processEvents();
    saveScreenshot(form, name);
}

void typeAndSend(QDialog& form, const QString& page) {
    child<QPlainTextEdit>(&form, "RE1")->setPlainText(page);
    child<QPushButton>(&form, "btnSend")->click();
}
} // namespace

// The demo's check: 10 04 01 reading 1 byte shows 16 as hex and as text; the port stays open.
TEST(CommandTestForm, SendAndReadShowsTheReply) {
    // A fresh ToolSim per language, so the prompts, the connection and the printer start empty
    // each time.
    for (const char* lang : {"1033", "2052"}) {
        ToolSim sim("KV-PX60", 3);
        sim.ctx.g.uiLanguageId = lang;
        T_frm_Mobile_CommandTest form;
        form.show();
        child<QCheckBox>(&form, "chkSendAndRead")->setChecked(true);
        child<QLineEdit>(&form, "txtReadLen")->setText("1");
        typeAndSend(form, "10 04 01");
        // The single reply byte comes back as hex with a trailing space, and as "." in the text
        // view.
        EXPECT_EQ(child<QPlainTextEdit>(&form, "txtReadData")->toPlainText(), "16 ");
        EXPECT_EQ(child<QPlainTextEdit>(&form, "txtReadText")->toPlainText(), ".");
        EXPECT_TRUE(child<QLabel>(&form, "lblSendTip")->isVisible());
        EXPECT_TRUE(sim.prompts.boxes.empty());
        EXPECT_TRUE(sim.printer.connected());
        shot(&form, QStringLiteral("console-%1").arg(lang == QLatin1String("2052") ? "zh" : "en"));
        // Rejecting the dialog is what closes the port.
        form.reject();
        EXPECT_FALSE(sim.printer.connected());
        // A CPCL printer had no ESC object before the console: none is left behind.
        EXPECT_EQ(sim.shared.LibHandle(SharedConnection::Esc), nullptr);
    }
}

// A cycle counts its sends; Stop closes the port and keeps the counter; a bad page sends nothing.
TEST(CommandTestForm, CycleStopAndRefusedPages) {
    ToolSim sim("KV-PX60", 3);
    T_frm_Mobile_CommandTest form;
    form.show();
    child<QCheckBox>(&form, "chkRecycle")->click();
    child<QLineEdit>(&form, "txtSleepTime")->setText("200");
    typeAndSend(form, "10 04 01");
    auto* send = child<QPushButton>(&form, "btnSend");
    // While a cycle runs, Send shows its second caption and acts as Stop.
    EXPECT_EQ(send->text(), LangText("FormCommandTest_btnSend2"));
    for (int i = 0; i < 3; ++i)
        form.timSendTimer();
    EXPECT_EQ(form.engine().counter(), 3);
    send->click();
    EXPECT_EQ(send->text(), LangText("FormCommandTest_btnSend1"));
    EXPECT_FALSE(sim.printer.connected());
    EXPECT_TRUE(child<QLabel>(&form, "lblRecycleTimes")->text().startsWith("3"));

    child<QCheckBox>(&form, "chkRecycle")->click();
    sim.printer.clearRecord();
    // The token "zz" is not hex, so the page is refused before anything reaches the printer; the
    // error text carries the bad token.
    typeAndSend(form, "1B zz");
    EXPECT_EQ(sim.prompts.texts(), QStringList{"Command Error!1|zz"});
    EXPECT_TRUE(sim.printer.received().isEmpty());
}

// No reply to a single send: the read error; to a Read: silence. A dropped line: the write error, once.
TEST(CommandTestForm, SilentAndDroppedPrinters) {
    ToolSim sim("KV-PX60", 3);
    sim.printer.setFault(VirtualPrinter::Fault::NoReply);
    T_frm_Mobile_CommandTest form;
    form.show();
    child<QCheckBox>(&form, "chkSendAndRead")->setChecked(true);
    typeAndSend(form, "10 04 01");
    EXPECT_EQ(sim.prompts.texts(), QStringList{LangText("_Err_ReadData")});
    child<QPushButton>(&form, "btnReadData")->click();
    // Read with no reply adds no box, so the count stays at the one from the send.
    EXPECT_EQ(sim.prompts.boxes.size(), 1u);

    sim.prompts.boxes.clear();
    sim.printer.setFault(VirtualPrinter::Fault::DropConnection, 0);
    child<QCheckBox>(&form, "chkRecycle")->click();
    typeAndSend(form, "10 04 01");
    form.timSendTimer(); // the printer hangs up on these bytes
    form.timSendTimer(); // this write fails: the cycle stops
    EXPECT_FALSE(form.engine().cycling());
    ASSERT_EQ(sim.prompts.boxes.size(), 1u);
    EXPECT_TRUE(sim.prompts.boxes[0].text.startsWith(LangText("_Err_WriteData") + ":"));
}

// Hex <-> text of the current page, and the saved log.
TEST(CommandTestForm, DataKindAndLog) {
    ToolSim sim("KV-PX60", 3);
    T_frm_Mobile_CommandTest form;
    form.show();
    auto* page = child<QPlainTextEdit>(&form, "RE1");
    page->setPlainText("B0 A1 41");
    child<QRadioButton>(&form, "rdoChar")->click();
    // With code page 936, B0 A1 decodes to one character and 41 to "A"; switching back to hex adds
    // a trailing space after each byte.
    EXPECT_EQ(page->toPlainText(), QString::fromUtf8("啊A"));
    child<QRadioButton>(&form, "rdoHex")->click();
    EXPECT_EQ(page->toPlainText(), "B0 A1 41 ");
    page->setPlainText("41 00");
    child<QRadioButton>(&form, "rdoChar")->click();
    // A page holding a 00 byte is not converted: the radio stays on Hex and the text is unchanged.
    EXPECT_TRUE(child<QRadioButton>(&form, "rdoHex")->isChecked());
    EXPECT_EQ(page->toPlainText(), "41 00");

    sim.prompts.boxes.clear();
    typeAndSend(form, "1B 40");
    const QString log = sim.dir.filePath("console.log");
    // The queued path answers the save-file prompt that btnSaveLog raises.
    sim.prompts.files.push_back(log);
    child<QPushButton>(&form, "btnSaveLog")->click();
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Each sent page is logged as " TX " followed by its hex bytes and CRLF.
    EXPECT_TRUE(f.readAll().endsWith(" TX 1B 40\r\n"));
}

// Both print dialogs put two lines on the paper.
TEST(PrintTextForms, TwoLinesOnThePaper) {
    for (const char* lang : {"1033", "2052"}) {
        const QString suffix = lang == QLatin1String("2052") ? "zh" : "en";
        {
            ToolSim sim("KV-PX40", 1);
            sim.ctx.g.uiLanguageId = lang;
            T_frmPrintTextMobile form("56");
            form.show();
            child<QPlainTextEdit>(&form, "txtPrintText")->setPlainText(QString::fromUtf8("Hello\n测试"));
            child<QLineEdit>(&form, "txtPrintableWidth")->setText("80");
            child<QPushButton>(&form, "btnPrint")->click();
            // The width typed as 80 is back at 56, the value given to the constructor.
            EXPECT_EQ(child<QLineEdit>(&form, "txtPrintableWidth")->text(), "56");
            const auto paper = sim.printer.state().paper;
            // The label dialog puts both lines on one paper.
            ASSERT_EQ(paper.size(), 1u);
            EXPECT_EQ(paper[0].lines, (QStringList{"Hello", QString::fromUtf8("测试")}));
            EXPECT_TRUE(sim.prompts.boxes.empty());
            shot(&form, "print-text-label-" + suffix);
        }
        {
            ToolSim sim("GB5-II", 0);
            sim.ctx.g.uiLanguageId = lang;
            T_frmPrintText form;
            form.show();
            child<QPlainTextEdit>(&form, "txtPrintText")->setPlainText("Hello\nWorld");
            child<QPushButton>(&form, "btnPrint")->click();
            const auto paper = sim.printer.state().paper;
            // The plain dialog yields one paper per line, so the second paper holds only "World".
            ASSERT_EQ(paper.size(), 2u);
            EXPECT_EQ(paper[1].lines, QStringList{"World"});
            shot(&form, "print-text-" + suffix);
        }
    }
}
