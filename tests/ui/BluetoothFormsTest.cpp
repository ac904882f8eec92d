/*
 * Tests the Bluetooth settings dialog and the mobile advanced-settings panel against a simulated
 * printer chosen by model and language id. Each test builds a SelectedPrinterSim, which records
 * prompts, the keys the printer holds, the commands it received and the shared connection's state.
 * The test then finds the form's widgets by object name, types or picks values and clicks buttons.
 * It checks what reached the simulated printer and what the form now shows. Screenshots are saved
 * in English and Chinese, and a PacketJob run checks the order of commands in a Wi-Fi module
 * firmware download.
 */
#include "Screenshot.h"
#include "app/TOrvaVar.h"
#include "device/SharedConnection.h"
#include "device/TDevNewPrt.h"
#include "diag/ui/QtPrompts.h"
#include "downloads/PacketJob.h"
#include "lang/AnsiCodec.h"
#include "main/ui/FunctionForms.h"
#include "support/SelectedPrinterSim.h"
#include "wireless/ui/TfrmMobileAdvancedSettings.h"
#include "wireless/ui/TfrmSet_Bt_1.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
QByteArray hex(const char* text) {
    return QByteArray::fromHex(text);
}
// Pads the text with NUL bytes to 32 bytes, the form key 116 is compared in; "Till 3" (6 bytes)
// becomes those 6 bytes followed by 26 zero bytes.
QByteArray field(const QByteArray& text) {
    return text + QByteArray(32 - text.size(), '\0');
}

using BtSim = SelectedPrinterSim;

// EXPECT rather than ASSERT, so a missing widget fails the test with its name but the test keeps
// running.
template <typename T> T* child(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
}
// Processing events after show lets the work the form queues on showing run before the test
// inspects the fields, such as the initial read the tests then check.
void showAndRead(QDialog& form) {
    form.show();
    QCoreApplication::processEvents();
}
// A failing ASSERT here returns only from this helper, so the combo keeps its previous selection
// and the calling test carries on, already marked failed.
void pick(QWidget* form, const char* list, const QString& text) {
    auto* c = child<QComboBox>(form, list);
    const int i = c->findText(text);
    ASSERT_GE(i, 0) << list << " has no " << text.toStdString();
    c->setCurrentIndex(i);
}
// Only "2052" maps to "zh"; every other id gives "en". Used as the suffix of screenshot names.
QString lang(const char* id) {
    return std::string(id) == "2052" ? QStringLiteral("zh") : QStringLiteral("en");
}
// Runs `inside` on the next modal dialog the click opens, then closes that dialog.
void onNextModal(const std::function<void(QWidget*)>& inside) {
    // The zero-delay timer fires inside the event loop of the modal the caller is about to open.
    // The extra processEvents lets that dialog become the active modal. With no modal open,
    // `inside` gets null and the cast skips the reject.
    QTimer::singleShot(0, [inside] {
        QCoreApplication::processEvents();
        QWidget* modal = QApplication::activeModalWidget();
        inside(modal);
        if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
    });
}

// The demo's story on the KV-RK10 and the KV-PX60: rename, PIN 4321, simple pairing on, Set; the
// printer holds them (with the model's simple-pairing code), saved and reset; opened again the dialog
// shows them with the PIN masked.
TEST(BluetoothForm, SetWritesTheModelsCodesAndReopeningShowsThem) {
    // Each model is paired with the byte key 106 must hold once simple pairing is enabled: 01 on
    // the KV-RK10, 00 on the KV-PX60.
    const struct {
        const char* model;
        const char* pairingByte;
    } cases[] = {{"KV-RK10", "01"}, {"KV-PX60", "00"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        BtSim sim(c.model);
        {
            TfrmSet_Bt_1 form;
            showAndRead(form);
            // Opening must raise no box; on failure the recorded prompt texts are printed joined
            // by "|".
            EXPECT_TRUE(sim.prompts.boxes.empty()) << sim.prompts.texts().join("|").toStdString();
            EXPECT_EQ(form.width(), 398);
            EXPECT_EQ(child<QLineEdit>(&form, "edtBtName")->text(), "Printer_BT");
            child<QLineEdit>(&form, "edtBtName")->setText("Till 3");
            auto* pin = child<QLineEdit>(&form, "edtBtPwd");
            pin->setText("4321");
            pick(&form, "cmbBtSimplePairing", LangText("_Enable"));
            child<QPushButton>(&form, "btnSet")->click();
            EXPECT_TRUE(sim.prompts.boxes.empty()) << sim.prompts.texts().join("|").toStdString();
        }
        // Key 116 holds the name padded to 32 bytes, key 105 the PIN as typed and key 106 the
        // model's simple-pairing code.
        EXPECT_EQ(sim.key(116), field("Till 3"));
        EXPECT_EQ(sim.key(105), QByteArray("4321"));
        EXPECT_EQ(sim.key(106), hex(c.pairingByte));
        // The first two commands on the key zone must be the save followed by the reset.
        EXPECT_EQ(sim.printer.state().keyZone.doCommands.mid(0, 2),
                  QStringList({"save_param_zone", "reset_printer"}));
        TfrmSet_Bt_1 again;
        showAndRead(again);
        auto* pin = child<QLineEdit>(&again, "edtBtPwd");
        EXPECT_EQ(pin->text(), "4321");
        EXPECT_EQ(pin->echoMode(), QLineEdit::Password);
        EXPECT_EQ(child<QComboBox>(&again, "cmbBtSimplePairing")->currentText(), LangText("_Enable"));
        // Checking the show-password box switches the PIN field from masked to plain text.
        child<QCheckBox>(&again, "chkShowPwd")->setChecked(true);
        EXPECT_EQ(pin->echoMode(), QLineEdit::Normal);
    }
}

// Set and Restore end with a status line and no box: what was sent and that the printer restarts.
// Restore reads the module again, so the fields show what it holds now; a re-read that fails says so and
// leaves the fields; a restore that cannot reach the printer is not called sent.
TEST(BluetoothForm, SetAndRestoreSayWhatWasSentAndRestoreReadsAgain) {
    // Each check runs in both languages, 1033 and 2052, and saves a screenshot for each.
    for (const char* id : {"1033", "2052"}) {
        SCOPED_TRACE(id);
        BtSim sim("KV-PX60", id);
        TfrmSet_Bt_1 form;
        showAndRead(form);
        auto* status = child<QLabel>(&form, "lblStatus");
        auto* name = child<QLineEdit>(&form, "edtBtName");
        auto* pin = child<QLineEdit>(&form, "edtBtPwd");
        EXPECT_TRUE(status->text().isEmpty());
        name->setText("Till 3");
        pin->setText("4321");
        pick(&form, "cmbBtSimplePairing", LangText("_Enable"));
        child<QPushButton>(&form, "btnSet")->click();
        EXPECT_EQ(status->text(), LangText("Lang_BtSetSent"));
        EXPECT_TRUE(status->isVisible());
        saveScreenshot(&form, "bt-px60-set-" + lang(id));

        auto* restore = child<QPushButton>(&form, "btnBtRestoreFactorySetting");
        restore->click();
        // btResets counts restore requests that reached the module; it must rise by exactly one
        // per restore that got through.
        EXPECT_EQ(sim.printer.state().keyZone.btResets, 1);
        EXPECT_EQ(status->text(), LangText("Lang_BtRestoreSent"));
        EXPECT_EQ(name->text(), "Printer_BT"); // the module's own values, read again
        EXPECT_EQ(pin->text(), "0000");

        name->setText("typed");
        // Silencing key 106 makes the read that follows a restore fail. The restore itself still
        // counts (2), the status says the re-read failed and the typed name is left in place.
        sim.printer.update([](SimState& s) { s.keyZone.silentKeys.insert(106); });
        restore->click();
        EXPECT_EQ(sim.printer.state().keyZone.btResets, 2);
        EXPECT_EQ(status->text(), LangText("Lang_BtRestoreReadFailed"));
        // The label must be tall enough for its wrapped text, so no line of a long message is cut
        // off.
        EXPECT_GE(status->height(), status->heightForWidth(status->width())); // every line of it shows
        EXPECT_EQ(name->text(), "typed");
        EXPECT_TRUE(sim.prompts.boxes.empty()) << sim.prompts.texts().join("|").toStdString();
        saveScreenshot(&form, "bt-px60-restore-read-failed-" + lang(id));

        sim.printer.update([](SimState& s) { s.keyZone.silentKeys.clear(); });
        // A successful Get after the keys answer again clears the status line.
        child<QPushButton>(&form, "btnGet")->click();
        EXPECT_TRUE(status->text().isEmpty());

        // With the port busy the restore never reaches the module: btResets stays 2 and one box is
        // raised. The status shows something other than "sent" or "read failed".
        sim.printer.setFault(VirtualPrinter::Fault::BusyPort);
        restore->click();
        EXPECT_EQ(sim.printer.state().keyZone.btResets, 2);
        ASSERT_EQ(sim.prompts.boxes.size(), 1u);
        EXPECT_FALSE(status->text().isEmpty());
        EXPECT_NE(status->text(), LangText("Lang_BtRestoreSent"));
        EXPECT_NE(status->text(), LangText("Lang_BtRestoreReadFailed"));
    }
}

// Typing "4a3b2" leaves "432" because the PIN field drops non-digits. Set with three digits then
// raises one prompt naming 4 digits, and nothing further reaches the printer. The name field is
// limited to 30 characters.
TEST(BluetoothForm, ChecksAndFiltersBeforeAnythingIsSent) {
    BtSim sim("KV-PX60");
    TfrmSet_Bt_1 form;
    showAndRead(form);
    const qsizetype before = sim.printer.received().size();
    auto* pin = child<QLineEdit>(&form, "edtBtPwd");
    pin->clear();
    QTest::keyClicks(pin, "4a3b2");
    EXPECT_EQ(pin->text(), "432"); // letters never get in
    child<QPushButton>(&form, "btnSet")->click();
    ASSERT_EQ(sim.prompts.texts().size(), 1);
    EXPECT_TRUE(sim.prompts.texts()[0].contains("4 digits")) << sim.prompts.texts()[0].toStdString();
    EXPECT_EQ(sim.printer.received().size(), before);
    EXPECT_EQ(child<QLineEdit>(&form, "edtBtName")->maxLength(), 30);
}

// Silencing key 138 leaves the state combo on the user's Disable choice without a box. Silencing
// key 106 as well raises one read-error prompt, keeps the typed name and leaves the printer
// closed.
TEST(BluetoothForm, AReadFailureKeepsTheDisplayAndNoStateByteKeepsTheList) {
    BtSim sim("KV-PX60");
    TfrmSet_Bt_1 form;
    showAndRead(form);
    auto* state = child<QComboBox>(&form, "cmbBtState");
    pick(&form, "cmbBtState", LangText("_Disable"));
    EXPECT_FALSE(child<QWidget>(&form, "pnlBt")->isVisible());
    sim.printer.update([](SimState& s) { s.keyZone.silentKeys.insert(138); });
    child<QPushButton>(&form, "btnGet")->click();
    EXPECT_EQ(state->currentText(), LangText("_Disable"));
    EXPECT_TRUE(sim.prompts.boxes.empty());

    sim.printer.update([](SimState& s) { s.keyZone.silentKeys.insert(106); });
    child<QLineEdit>(&form, "edtBtName")->setText("kept");
    child<QPushButton>(&form, "btnGet")->click();
    EXPECT_EQ(sim.prompts.texts(), QStringList{LangText("_Err_ReadData")});
    EXPECT_EQ(child<QLineEdit>(&form, "edtBtName")->text(), "kept");
    EXPECT_FALSE(sim.orva->printer->IsOpen);
}

TEST(BluetoothForm, ScreenshotsAfterARead) {
    for (const char* id : {"1033", "2052"})
        for (const char* model : {"KV-PX60", "KV-RK10"}) {
            BtSim sim(model, id);
            // A stored PIN makes the field non-empty, so the screenshot shows it masked.
            sim.printer.setKeys({{105, "4321"}});
            TfrmSet_Bt_1 form;
            showAndRead(form);
            EXPECT_EQ(child<QLineEdit>(&form, "edtBtPwd")->echoMode(), QLineEdit::Password);
            // The model becomes its lower-cased name without "kv-": "KV-PX60" gives "bt-px60-en"
            // or "bt-px60-zh".
            saveScreenshot(&form,
                           QStringLiteral("bt-%1-%2").arg(QString(model).toLower().remove("kv-"), lang(id)));
        }
}

// On the KV-RK10 the panel offers the head length and the Wi-Fi firmware in the first row; its
// Bluetooth button is not listed (the main window has its own).
TEST(AdvancedPanelForm, OffersTheModelsButtonsAndRunsThem) {
    // Registering the shipped forms first makes the registry lookups below, and the panel's own
    // buttons, find their forms.
    FunctionForms::registerShipped();
    ASSERT_NE(FunctionForms::find("TfrmSet_Bt_1"), nullptr);
    ASSERT_NE(FunctionForms::find("TfrmMobileAdvancedSettings"), nullptr);
    for (const char* id : {"1033", "2052"}) {
        BtSim sim("KV-RK10", id);
        TfrmMobileAdvancedSettings panel;
        panel.show();
        QCoreApplication::processEvents();
        EXPECT_FALSE(child<QPushButton>(&panel, "btnSetBTFunction")->isVisible());
        auto* head = child<QPushButton>(&panel, "btnHeadLength");
        auto* wifi = child<QPushButton>(&panel, "btnWifiFwUpdate");
        // One row: head length at a 6-pixel margin, Wi-Fi after it with a 6-pixel gap (head width
        // + 12), and the panel one button tall plus 6 pixels above and below.
        EXPECT_EQ(head->pos(), QPoint(6, 6));
        EXPECT_EQ(wifi->pos(), QPoint(head->width() + 12, 6));
        EXPECT_EQ(panel.height(), head->height() + 12);
        saveScreenshot(&panel, "advanced-" + lang(id));

        head->click();
        // The head-length button prompts once with the metres and the unit text, and must leave
        // the shared connection not held open.
        EXPECT_EQ(sim.prompts.texts(), QStringList{"313.56" + LangText("Lang_All_00210105_12")});
        EXPECT_EQ(sim.shared.HeldOpen, 0);

        bool wifiFirmware = false;
        // Replaces the firmware form in the registry with a recorder, so the click shows whether
        // the panel asked for the Wi-Fi module. The entry is removed again before the next
        // language.
        FunctionForms::add("TfrmDFU_PX45",
                           [&](QWidget*, const FunctionFormArgs& args) { wifiFirmware = args.wifiModule; });
        wifi->click();
        EXPECT_TRUE(wifiFirmware);
        FunctionForms::remove("TfrmDFU_PX45");
    }
    BtSim sim("KV-RK10");
    // A mileage value that is not a number gives one read-error prompt, and the connection is
    // still released.
    sim.printer.update([](SimState& s) { s.keyZone.values["mileage"] = "abc"; });
    TfrmMobileAdvancedSettings panel;
    child<QPushButton>(&panel, "btnHeadLength")->click();
    EXPECT_EQ(sim.prompts.texts(), QStringList{LangText("_Err_ReadData")});
    EXPECT_EQ(sim.shared.HeldOpen, 0);
}

// The box the head-length button shows on screen: the message title, the metres and the unit.
TEST(AdvancedPanelForm, HeadLengthBoxOnScreen) {
    for (const char* id : {"1033", "2052"}) {
        BtSim sim("KV-RK10", id);
        // Swapping in QtPrompts makes the head-length result appear as a real QMessageBox instead
        // of being recorded.
        QtPrompts onScreen;
        sim.ctx.prompts = &onScreen;
        TfrmMobileAdvancedSettings panel;
        panel.show();
        QCoreApplication::processEvents();
        QString title, text;
        // Queued before the click, this runs inside the box's modal loop, reads its title and
        // text, saves the screenshot and accepts it so the click returns.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            title = box->windowTitle();
            text = box->text();
            saveScreenshot(box, "head-length-" + lang(id));
            box->accept();
        });
        child<QPushButton>(&panel, "btnHeadLength")->click();
        EXPECT_EQ(title, LangText("_MSG_Title_Message"));
        EXPECT_EQ(text, "313.56" + LangText("Lang_All_00210105_12"));
        // Points the context back at the recorder before `onScreen` is destroyed at the end of the
        // iteration.
        sim.ctx.prompts = &sim.prompts;
    }
}

// Calls the registered opener directly, with no parent and default arguments; the modal it opens
// is identified by object name and then rejected.
TEST(AdvancedPanelForm, TheBluetoothDialogOpensFromTheRegistry) {
    FunctionForms::registerShipped();
    BtSim sim("KV-PX60");
    QString opened;
    onNextModal([&](QWidget* modal) { opened = modal ? modal->objectName() : QString(); });
    (*FunctionForms::find("TfrmSet_Bt_1"))(nullptr, {});
    EXPECT_EQ(opened, "TfrmSet_Bt_1");
}

// The Wi-Fi module's update: the module enters OTA before the packet size is asked, and the image lands
// in the module, not in the printer's firmware.
TEST(AdvancedPanelForm, WifiFirmwareUpdateEntersOtaFirst) {
    // The image is 10000 bytes of a repeating pattern, so a mix-up with an all-zero or truncated
    // buffer fails the final comparison.
    BtSim sim("KV-RK10");
    PacketJob::Options o = PacketJob::Options::current(PacketJob::Kind::Firmware);
    o.wifiModule = true;
    PacketJob job(o, sim.shared);
    QByteArray image(10000, '\0');
    for (int i = 0; i < image.size(); ++i)
        image[i] = char(i * 7);
    ASSERT_TRUE(job.startWith(image).ok) << job.status().text().toStdString();
    PacketJob::Step step = PacketJob::Step::More;
    // Steps the job until it stops asking for more; anything but Done fails.
    while (step == PacketJob::Step::More)
        step = job.step();
    ASSERT_EQ(step, PacketJob::Step::Done);
    EXPECT_TRUE(job.finish().ok);
    const QByteArray sent = sim.printer.received();
    // The OTA entry command must appear in the sent bytes before the packet-length query.
    const qsizetype enter = sent.indexOf("do \"wifi_enter_ota\"");
    ASSERT_GE(enter, 0);
    EXPECT_LT(enter, sent.indexOf("getval \"pack_length\""));
    // The image must land in the simulated Wi-Fi module's store while the printer firmware store
    // stays empty.
    EXPECT_EQ(sim.printer.state().downloads.wifiFirmware, image);
    EXPECT_TRUE(sim.printer.state().downloads.firmware.isEmpty());
}

} // namespace
