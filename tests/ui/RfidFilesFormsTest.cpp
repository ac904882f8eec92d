/*
 * Exercises the RFID settings dialog, the printer file manager and the TSPL download dialog
 * against an in-process virtual printer. FormsSim copies the shipped catalogue, option and
 * language files, sets the current printer to the model over USB, and installs its own shared
 * connection before creating the library for the model. Forms must therefore be built after the
 * FormsSim, and it puts the earlier connection back when destroyed. Tests act through buttons and
 * fields found by object name. They judge the outcome by the recorded prompts (text, kind, icon),
 * the bytes the virtual printer received and its state: tag, files and printed paper.
 */
#include "Screenshot.h"
#include "device/SharedConnection.h"
#include "main/ui/FunctionForms.h"
#include "support/SimApp.h"
#include "tools/ui/T_frmDownloadFile_TSPL.h"
#include "tools/ui/T_frmTempletManage.h"
#include "tools/ui/TfrmRfidSet.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
using Icon = Prompts::Icon;
constexpr int kTspl = 1;

// The shared connection of `model` bound to its in-process virtual printer, with the shipped catalogue
// and language file, on the virtual clock.
struct FormsSim : SimApp {
    explicit FormsSim(const QString& model = QStringLiteral("JS21R"), const char* lang = "1033")
        : SimApp(model) {
        for (const char* f : {"PrinterTypeList_Mobile.ini", "Option.ini", "UtilityForMobileLanguage.ini"})
            copyShipped(f);
        ctx.g.current = {model, model, model, kTspl, QStringLiteral("USB"), 256};
        ctx.g.uiLanguageId = lang;
        // The connection in place before is kept so the destructor can restore it. Connections
        // from one loop iteration or test therefore do not reach the next.
        previous = installSharedConnection(&shared);
        shared.LibCreate(model);
    }
    // The destructor body runs before the members are destroyed, so the restore happens while
    // `shared` is still alive.
    ~FormsSim() { installSharedConnection(previous); }
    SimState state() const { return printer.state(); }
    // Call this only after at least one box has been recorded, since it reads the last element.
    const ScriptedPrompts::Box& lastBox() const { return prompts.boxes.back(); }
    SharedConnection shared;
    SharedConnection* previous = nullptr;
};

// A missing widget is reported with its name as a test failure, but nullptr is still returned to
// the caller.
template <typename T> T* child(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
}
void click(QWidget* form, const char* button) {
    child<QPushButton>(form, button)->click();
}
void showAndSettle(QDialog& form) {
    form.show();
    QCoreApplication::processEvents();
}
QStringList entries(QWidget* form) {
    QStringList out;
    auto* list = child<QListWidget>(form, "lstImagesList");
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}
// ASSERT in a void helper only ends the helper, so a name that is not listed exactly once leaves
// the selection as it was.
void select(QWidget* form, const QString& name) {
    auto* list = child<QListWidget>(form, "lstImagesList");
    const auto found = list->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << name.toStdString();
    list->setCurrentItem(found[0]);
}
// Builds a download body: the quoted file name line, a 40 x 30 mm label with one TEXT line holding
// `text`, PRINT 1, and EOP, all with CRLF endings.
QByteArray program(const QByteArray& name, const QByteArray& text) {
    return "\"" + name + "\"\r\nSIZE 40 mm,30 mm\r\nCLS\r\nTEXT 10,10,\"3\",0,1,1,\"" + text +
           "\"\r\nPRINT 1\r\nEOP\r\n";
}
} // namespace

// Gives the screenshot name suffix: 2052 maps to zh and any other id to en.
QString suffix(const char* lang) {
    return QLatin1String(lang) == QLatin1String("2052") ? QStringLiteral("zh") : QStringLiteral("en");
}

TEST(RfidForm, ReadShowsTheTagAndTheVerdictIsAnInformationBox) {
    for (const char* lang : {"1033", "2052"}) {
        FormsSim sim("JS21R", lang);
        TfrmRfidSet form;
        showAndSettle(form);
        // The 591 floor is checked in both languages, so the longer texts must not shrink the
        // window.
        EXPECT_GE(form.width(), 591);
        // The read length starts at 12, the most the form accepts.
        EXPECT_EQ(child<QLineEdit>(&form, "edtRfidRLen")->text(), "12");
        click(&form, "btnRfidR");
        // The read fills the tag field with the virtual printer's tag. Its verdict is one
        // information box, and afterwards the panel and the read button are enabled again.
        EXPECT_EQ(child<QLineEdit>(&form, "edtRfidR")->text(), "E28011606000020A1B2C3D4E");
        ASSERT_EQ(sim.prompts.boxes.size(), 1u);
        EXPECT_EQ(sim.lastBox().text, LangText("Lang_All_00210142_11"));
        EXPECT_EQ(sim.lastBox().icon, Icon::Information);
        EXPECT_TRUE(child<QWidget>(&form, "pnlC")->isEnabled());
        EXPECT_TRUE(child<QPushButton>(&form, "btnRfidR")->isEnabled());
        saveScreenshot(&form, "rfid-" + suffix(lang));
    }
}

// The printer's verdicts on a write are information boxes, failures included; a failed read is an
// error box.
TEST(RfidForm, WriteVerdictsAreInformationBoxes) {
    FormsSim sim;
    TfrmRfidSet form;
    showAndSettle(form);
    auto* data = child<QLineEdit>(&form, "edtRfidW");
    data->clear();
    QTest::keyClicks(data, "0a1b-2c3d");
    // Eight hex digits are counted as 4 bytes in the length label.
    EXPECT_EQ(data->text(), "0A1B2C3D"); // letters become capitals, the dash stays out
    EXPECT_EQ(child<QLabel>(&form, "lblRfidIpnutLen")->text(), "(4 bytes)");
    // With chkWR checked and a read length of 4, the write is followed by a read that puts the
    // written data into the read field.
    child<QCheckBox>(&form, "chkWR")->setChecked(true);
    child<QLineEdit>(&form, "edtRfidRLen")->setText("4");
    click(&form, "btnRfidW");
    ASSERT_EQ(sim.prompts.boxes.size(), 1u);
    EXPECT_EQ(sim.lastBox().text, "Writing succeeded");
    EXPECT_EQ(sim.lastBox().icon, Icon::Information);
    EXPECT_EQ(child<QLineEdit>(&form, "edtRfidR")->text(), "0A1B2C3D");

    // With no tag present, the write still ends in an information box, while the read that follows
    // ends in an error box.
    sim.printer.update([](SimState& s) { s.rfid.noTag = true; });
    child<QCheckBox>(&form, "chkWR")->setChecked(false);
    click(&form, "btnRfidW");
    EXPECT_EQ(sim.lastBox().text, "Writing failed");
    EXPECT_EQ(sim.lastBox().icon, Icon::Information);
    click(&form, "btnRfidR");
    EXPECT_EQ(sim.lastBox().text, "Reading failed");
    EXPECT_EQ(sim.lastBox().icon, Icon::Error);
}

TEST(RfidForm, BadValuesAreRefusedBeforeAnythingIsSent) {
    FormsSim sim;
    TfrmRfidSet form;
    showAndSettle(form);
    // A quote character is refused with an error box before sending.
    child<QLineEdit>(&form, "edtRfidW")->setText("0A1B\"");
    click(&form, "btnRfidW");
    EXPECT_EQ(sim.lastBox().icon, Icon::Error);
    child<QLineEdit>(&form, "edtRfidRLen")->setText("13");
    click(&form, "btnRfidR");
    EXPECT_EQ(sim.lastBox().text, "The read length must be a whole number not above 12");
    child<QLineEdit>(&form, "edtTranPower")->setText("151");
    click(&form, "btnWTranPower");
    EXPECT_EQ(sim.lastBox().text, "The transmit power ranges from 0 to 150");
    EXPECT_EQ(sim.lastBox().icon, Icon::Information);
    // None of the three refused values caused any bytes to reach the printer.
    EXPECT_TRUE(sim.printer.received().isEmpty());

    // Power 120 is accepted and read back silently.
    child<QLineEdit>(&form, "edtTranPower")->setText("120");
    click(&form, "btnWTranPower");
    EXPECT_EQ(sim.lastBox().text, "Writing succeeded");
    // The box count is taken here so the check after the parameter read shows that the read added
    // no box.
    const auto boxes = sim.prompts.boxes.size();
    child<QLineEdit>(&form, "edtTranPower")->clear();
    click(&form, "btnReadPara");
    EXPECT_EQ(child<QLineEdit>(&form, "edtTranPower")->text(), "120");
    EXPECT_EQ(sim.prompts.boxes.size(), boxes);
}

// The tag operations wait up to 9 s with the window pumped. Closing then asks to stop: confirmed,
// the operation ends at its next wait step and the dialog closes with no result box after it;
// declined, the operation runs on to its result box and the dialog stays.
TEST(RfidForm, ClosingDuringATagOperationAsksToStop) {
    struct Case {
        const char* name;
        const char* operation;
        bool byEscape; // else btnClose
        bool stop;
    } cases[] = {
        {"Close during a read, stop", "btnRfidR", false, true},
        {"Close during a read, go on", "btnRfidR", false, false},
        {"Escape during a write, stop", "btnRfidW", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FormsSim sim;
        TfrmRfidSet form;
        showAndSettle(form);
        child<QLineEdit>(&form, "edtRfidW")->setText("0A1B");
        // The single recorded answer replies to the stop question: true stops, false goes on.
        sim.prompts.answers = {c.stop};
        bool asked = false;
        bool panelDisabled = false, closeEnabled = false;
        // Each virtual-clock wait calls this. The `asked` flag limits the action to the first
        // wait: record the panel and Close states in mid-operation, then close once.
        sim.clock.onSleep = [&](std::uint32_t) {
            if (asked) return;
            asked = true;
            panelDisabled = !child<QWidget>(&form, "pnlC")->isEnabled();
            closeEnabled = child<QPushButton>(&form, "btnClose")->isEnabled();
            if (c.byEscape)
                QTest::keyClick(&form, Qt::Key_Escape);
            else
                click(&form, "btnClose");
        };
        click(&form, c.operation);
        // Cleared so later waits do not touch this case's form.
        sim.clock.onSleep = nullptr;
        EXPECT_TRUE(panelDisabled);
        EXPECT_TRUE(closeEnabled);
        ASSERT_FALSE(sim.prompts.boxes.empty());
        EXPECT_EQ(sim.prompts.boxes[0].kind, "ask");
        EXPECT_EQ(sim.prompts.boxes[0].text, LangText("FormRfidSet_MsgStopAndClose"));
        if (c.stop) {
            EXPECT_EQ(sim.prompts.boxes.size(), 1u); // no result box after the dialog is gone
            EXPECT_FALSE(form.isVisible());
            // Escape rejects the dialog and the Close button accepts it.
            EXPECT_EQ(form.result(), c.byEscape ? QDialog::Rejected : QDialog::Accepted);
        } else {
            ASSERT_EQ(sim.prompts.boxes.size(), 2u);
            EXPECT_EQ(sim.lastBox().text, LangText("Lang_All_00210142_11"));
            EXPECT_TRUE(form.isVisible());
            EXPECT_TRUE(child<QWidget>(&form, "pnlC")->isEnabled());
        }
        // Closing when nothing runs asks nothing.
        if (form.isVisible()) {
            const auto boxes = sim.prompts.boxes.size();
            click(&form, "btnClose");
            EXPECT_FALSE(form.isVisible());
            EXPECT_EQ(sim.prompts.boxes.size(), boxes);
        }
    }
}

TEST(TempletManage, ShowsFilesAndSpaceOfEachMemory) {
    for (const char* lang : {"1033", "2052"}) {
        FormsSim sim("JS21R", lang);
        sim.printer.update([](SimState& s) {
            // Flash holds 2048 + 1024 = 3072 bytes, 3 KB, so the English label reads 4093 KB free
            // of 4096.
            s.files.flash["A.BAS"] = QByteArray(2048, 'a');
            s.files.flash["LOGO.PCX"] = QByteArray(1024, 'l');
            s.files.dram["B.DAT"] = "b";
        });
        T_frmTempletManage form;
        showAndSettle(form);
        EXPECT_EQ(entries(&form), (QStringList{"A.BAS", "LOGO.PCX"}));
        EXPECT_TRUE(child<QPushButton>(&form, "btnDelAll")->isEnabled());
        if (QLatin1String(lang) == QLatin1String("1033")) {
            EXPECT_EQ(child<QLabel>(&form, "lblSpaceInfo")->text(), "Free: 4093 KB of 4096 KB");
        }
        saveScreenshot(&form, "files-" + suffix(lang));
        // Index 1 of the save-position combo switches the list to the DRAM files.
        child<QComboBox>(&form, "cmbTempletSavePosition")->setCurrentIndex(1);
        EXPECT_EQ(entries(&form), QStringList{"B.DAT"});
        EXPECT_TRUE(sim.prompts.boxes.empty());
        // Closes the form before the next language's FormsSim replaces the connection.
        form.accept();
    }
}

// Delete asks, sends the listed name and lists again; a cancelled question still lists again.
TEST(TempletManage, DeleteRefreshesAlsoAfterCancel) {
    FormsSim sim;
    sim.printer.update([](SimState& s) {
        s.files.flash["A.BAS"] = "a";
        s.files.flash["B.BAS"] = "b";
    });
    T_frmTempletManage form;
    showAndSettle(form);
    select(&form, "A.BAS");
    sim.prompts.answers = {false};
    // The record is cleared so the declined delete can be checked for a KILL and for the listing
    // command it still sends.
    sim.printer.clearRecord();
    click(&form, "btnDelCurrent");
    EXPECT_FALSE(sim.printer.received().contains("KILL"));
    EXPECT_TRUE(sim.printer.received().contains("ZZZFILES F\r\n"));
    select(&form, "A.BAS");
    sim.prompts.answers = {true};
    click(&form, "btnDelCurrent");
    EXPECT_EQ(sim.lastBox().kind, "ask");
    // The confirmed delete removes the file both from the list and from the virtual flash.
    EXPECT_EQ(entries(&form), QStringList{"B.BAS"});
    EXPECT_EQ(sim.state().files.flash.count("A.BAS"), 0u);

    sim.prompts.answers = {true};
    click(&form, "btnDelAll");
    EXPECT_TRUE(entries(&form).isEmpty());
    // Delete All empties the list and then disables itself.
    EXPECT_FALSE(child<QPushButton>(&form, "btnDelAll")->isEnabled());
}

// A listed name that would change the command is refused with a box; nothing is sent.
TEST(TempletManage, RefusesANameThatWouldChangeTheCommand) {
    FormsSim sim;
    sim.printer.update([](SimState& s) {
        s.files.flash["A.BAS"] = "a";
        // The hostile names add "*" and a name containing a quote to the listing, as the assertion
        // below shows.
        s.files.hostileNames = true;
    });
    T_frmTempletManage form;
    showAndSettle(form);
    ASSERT_EQ(entries(&form), (QStringList{"A.BAS", "*", "A\"B"}));
    for (const char* name : {"*", "A\"B"}) {
        select(&form, name);
        sim.printer.clearRecord();
        sim.prompts.answers = {true};
        click(&form, "btnDelCurrent");
        EXPECT_FALSE(sim.printer.received().contains("KILL")) << name;
        EXPECT_TRUE(sim.prompts.texts().contains(LangText("FormTempletManage_NameRefused"))) << name;
        select(&form, name);
        click(&form, "btnPrint");
        // Print is refused for the same names, so no RUN is sent.
        EXPECT_FALSE(sim.printer.received().contains("RUN")) << name;
    }
    EXPECT_EQ(sim.state().files.flash.count("A.BAS"), 1u);
}

// The download dialog sends a program through the open port; the manager lists it afterwards, and
// Print runs it onto the paper without listing again.
TEST(TempletManage, DownloadThenPrint) {
    for (const char* lang : {"1033", "2052"}) {
        FormsSim sim("JS21R", lang);
        T_frmTempletManage form;
        showAndSettle(form);
        const QString path = sim.writeFile("p.bas", program("P.BAS", "HELLO"));
        // The timer fires once the download dialog's modal loop is running. The dialog is found as
        // the active modal widget, the file is sent through it, and reject returns control to the
        // manager's click.
        QTimer::singleShot(0, [&] {
            auto* download = qobject_cast<T_frmDownloadFile_TSPL*>(QApplication::activeModalWidget());
            ASSERT_NE(download, nullptr);
            download->addPath(path);
            saveScreenshot(download, "files-download-" + suffix(lang));
            child<QPushButton>(download, "btnDownload")->click();
            download->reject();
        });
        click(&form, "btnDownload");
        EXPECT_EQ(sim.lastBox().text, LangText("_DownloadSuccess"));
        EXPECT_EQ(entries(&form), QStringList{"P.BAS"});
        select(&form, "P.BAS");
        sim.printer.clearRecord();
        click(&form, "btnPrint");
        // Print sends only the RUN line with no listing command, and one page holding HELLO comes
        // out.
        EXPECT_EQ(sim.printer.received(), "RUN \"P.BAS\"\r\n");
        ASSERT_EQ(sim.state().paper.size(), 1u);
        EXPECT_EQ(sim.state().paper.back().lines, QStringList{"HELLO"});
    }
}

TEST(RfidFilesForms, AreRegisteredWithTheMainWindow) {
    // The forms are looked up by their class names once the shipped forms are registered.
    FunctionForms::registerShipped();
    EXPECT_NE(FunctionForms::find("TfrmRfidSet"), nullptr);
    EXPECT_NE(FunctionForms::find("T_frmTempletManage"), nullptr);
}
