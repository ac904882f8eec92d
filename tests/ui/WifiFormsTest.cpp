#include "Screenshot.h"
#include "app/TOrvaVar.h"
#include "base/DebugMode.h"
#include "device/SharedConnection.h"
#include "device/TDevNewPrt.h"
#include "diag/TGlobalVar.h"
#include "lang/AnsiCodec.h"
#include "main/ui/FunctionForms.h"
#include "support/SelectedPrinterSim.h"
#include "wireless/ui/WifiKeyForms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
QByteArray hex(const char* text) {
    return QByteArray::fromHex(text);
}
QByteArray field(const QByteArray& text) {
    return text + QByteArray(32 - text.size(), '\0');
}

// With the Chinese code page, so names that need it can be written.
struct WifiSim : SelectedPrinterSim {
    explicit WifiSim(const QString& model, const char* lang = "1033") : SelectedPrinterSim(model, lang) {
        AnsiCodec::setCodePage(936);
    }
    ~WifiSim() { AnsiCodec::setCodePage(1252); }
};

template <typename T> T* child(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
}

void showAndRead(QDialog& form) {
    form.show();
    QCoreApplication::processEvents();
}

void pick(QWidget* form, const char* list, const QString& text) {
    auto* c = child<QComboBox>(form, list);
    const int i = c->findText(text);
    ASSERT_GE(i, 0) << list << " has no " << text.toStdString();
    c->setCurrentIndex(i);
}

// The demo's station: "Office", a password and fixed addresses.
void typeStation(QWidget* form, const QString& password) {
    pick(form, "cmbWifiState", LangText("_Enable"));
    pick(form, "cmbWifiMode", LangText("Lang_WifiModeCaptionSTA"));
    if (auto* name = form->findChild<QLineEdit*>("txtWifiSTA_WifiName"))
        name->setText("Office");
    else
        child<QComboBox>(form, "cmbWifiSTA_WifiName")->setEditText("Office");
    pick(form, "cmbWifiSTA_DHCP", LangText("_Disable"));
    child<QLineEdit>(form, "edtWifiSTA_Ip")->setText("192.168.1.10");
    if (auto* gateway = form->findChild<QLineEdit*>("edtWifiSTA_DefGateway")) gateway->setText("192.168.1.1");
    child<QLineEdit>(form, "edtWifiSTA_Pwd")->setText(password);
}

QString shotName(const char* model, const char* lang, const char* extra = "") {
    return QStringLiteral("wifi-%1%2-%3")
        .arg(QString::fromLatin1(model).toLower().remove("kv-"), QLatin1String(extra),
             QLatin1String(std::string(lang) == "2052" ? "zh" : "en"));
}
} // namespace

// Each dispatch type's dialog reads its printer when shown, and a station set by the user reaches the
// printer with the model's byte order and mode code, saved and reset; opened again it shows the values,
// the password masked.
TEST(WifiKeyForms, EachDialogWritesAStationAndShowsItAgain) {
    const struct {
        const char* model;
        const char* formClass;
        const char* stateByte;
        const char* address; // 192.168.1.10 as stored
        const char* gateway; // 192.168.1.1, "" when the dialog does not write it
    } cases[] = {
        {"KV-PX60", "TfrmWifiSetting_Mobile_2", "01", "0A01A8C0", "0101A8C0"},
        {"KV-RK10", "TfrmWifiSetting_Mobile_4_Alike2_NumKey__KV_RK10", "02", "C0A8010A", ""},
        {"KV-RK25", "TfrmWifiSetting_Mobile_3", "01", "0A01A8C0", ""},
    };
    FunctionForms::registerShipped();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        WifiSim sim(c.model);
        {
            std::unique_ptr<QDialog> form;
            const QString cls = QString::fromLatin1(c.formClass);
            if (cls == "TfrmWifiSetting_Mobile_2") form = std::make_unique<TfrmWifiSetting_Mobile_2>();
            if (cls == "TfrmWifiSetting_Mobile_3") form = std::make_unique<TfrmWifiSetting_Mobile_3>();
            if (cls.startsWith("TfrmWifiSetting_Mobile_4"))
                form = std::make_unique<TfrmWifiSetting_Mobile_4_Alike2_NumKey__KV_RK10>();
            ASSERT_NE(FunctionForms::find(cls), nullptr);
            showAndRead(*form);
            EXPECT_TRUE(sim.prompts.boxes.empty()) << sim.prompts.texts().join("|").toStdString();
            EXPECT_EQ(form->windowTitle(), LangText("_ParaSet"));
            typeStation(form.get(), "secret12");
            child<QPushButton>(form.get(), "btnWrite")->click();
            // Silent on success, except the basic dialog, which reports its outcome.
            if (cls == "TfrmWifiSetting_Mobile_3")
                EXPECT_EQ(sim.prompts.texts(), QStringList{LangText("_ParaSet_OK")});
            else
                EXPECT_TRUE(sim.prompts.boxes.empty()) << sim.prompts.texts().join("|").toStdString();
        }
        EXPECT_EQ(sim.key(120), hex(c.stateByte));
        EXPECT_EQ(sim.key(124), field("Office"));
        EXPECT_EQ(sim.key(130), hex("00"));
        EXPECT_EQ(sim.key(129), hex(c.address));
        EXPECT_EQ(sim.key(133), hex(c.gateway));
        EXPECT_EQ(sim.key(125), field("secret12"));
        const QStringList done = sim.printer.state().keyZone.doCommands;
        EXPECT_TRUE(done.endsWith("reset_printer"));
        EXPECT_TRUE(done.contains("save_param_zone"));
        EXPECT_FALSE(sim.orva->printer->IsOpen);

        TfrmWifiSetting_Mobile_2 again; // reopened on the KV-PX60: its dialog shows what it wrote
        if (std::string(c.model) == "KV-PX60") {
            showAndRead(again);
            auto* pwd = child<QLineEdit>(&again, "edtWifiSTA_Pwd");
            EXPECT_EQ(pwd->text(), "secret12");
            EXPECT_EQ(pwd->echoMode(), QLineEdit::Password);
            EXPECT_EQ(child<QLineEdit>(&again, "edtWifiSTA_Ip")->text(), "192.168.1.10");
            EXPECT_EQ(child<QLineEdit>(&again, "edtWifiSTA_DefGateway")->text(), "192.168.1.1");
            child<QCheckBox>(&again, "chkShowPwd")->setChecked(true);
            EXPECT_EQ(pwd->echoMode(), QLineEdit::Normal);
            for (const char* lang : {"1033", "2052"}) {
                sim.ctx.g.uiLanguageId = lang;
                TfrmWifiSetting_Mobile_2 shown;
                showAndRead(shown);
                saveScreenshot(&shown, shotName(c.model, lang));
            }
        }
    }
}

// The screenshots of the full and the basic dialog after a read, in both languages, the full one also
// with its test pages (-SwitchProgrammer).
TEST(WifiKeyForms, ScreenshotsAfterARead) {
    for (const char* lang : {"1033", "2052"}) {
        {
            WifiSim sim("KV-RK10", lang);
            sim.printer.setKeys({{120, hex("02")}}); // on, station (the KV-RK10's code)
            TfrmWifiSetting_Mobile_4_Alike2_NumKey__KV_RK10 form;
            showAndRead(form);
            EXPECT_EQ(child<QLineEdit>(&form, "txtWifiMac")->text(), "98:D8:63:1A:2B:3C");
            EXPECT_EQ(child<QLineEdit>(&form, "txtWifiProgramVer")->text(), "1.0.3");
            EXPECT_EQ(child<QComboBox>(&form, "cmbWifiMode")->currentText(),
                      LangText("Lang_WifiModeCaptionSTA"));
            auto* tabs = child<QTabWidget>(&form, "pgcWifi");
            EXPECT_EQ(tabs->indexOf(child<QWidget>(&form, "tabsSTA_2")), -1);
            EXPECT_EQ(tabs->count(), 1); // the station page only
            saveScreenshot(&form, shotName("KV-RK10", lang));
            sim.ctx.g.programmerSwitch = true;
            TfrmWifiSetting_Mobile_4_Alike2_NumKey__KV_RK10 programmer;
            showAndRead(programmer);
            auto* tabs2 = child<QTabWidget>(&programmer, "pgcWifi");
            EXPECT_EQ(tabs2->count(), 4); // station and the three test pages
            saveScreenshot(&programmer, shotName("KV-RK10", lang, "-programmer"));
        }
        WifiSim sim("KV-RK25", lang);
        sim.printer.setKeys({{120, hex("02")}, {128, hex("0104A8C0")}}); // on, access point
        TfrmWifiSetting_Mobile_3 form;
        showAndRead(form);
        EXPECT_EQ(form.findChild<QWidget*>("cmbWifiApWifiAuth"), nullptr);
        EXPECT_EQ(form.findChild<QWidget*>("edtWifiSTA_DefGateway"), nullptr);
        EXPECT_EQ(child<QLineEdit>(&form, "edtWifiAP_Ip")->text(), "192.168.4.1"); // always reversed
        saveScreenshot(&form, shotName("KV-RK25", lang));
    }
}

// The full dialog opened for another model says so, sends nothing and closes itself through its timer.
TEST(WifiKeyForms, FullDialogRefusesAnotherModelAndClosesItself) {
    WifiSim sim("KV-PX60");
    TfrmWifiSetting_Mobile_4_Alike2_NumKey__KV_RK10 form;
    showAndRead(form);
    EXPECT_EQ(sim.prompts.texts(), QStringList{LangText("Lang_All_00210257_11").replace("{0}", "KV-RK10")});
    auto* timer = child<QTimer>(&form, "tmCloseForm");
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 100);
    EXPECT_TRUE(form.isVisible()); // not closed inside the show handler
    form.tmCloseFormTimer();
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(sim.printer.received().isEmpty());
}

// The KV-RK10's scan fills the station name list while the dialog is disabled; picking a network
// selects its authentication; a reply too short to hold a network keeps the list.
TEST(WifiKeyForms, ScanFillsTheStationListAndPicksTheAuthentication) {
    WifiSim sim("KV-RK10");
    sim.orva->permissions.setValue(QStringLiteral("0103160002"), 1); // station authentication on
    TfrmWifiSetting_Mobile_4_Alike2_NumKey__KV_RK10 form;
    showAndRead(form);
    auto* dhcp = child<QComboBox>(&form, "cmbWifiSTA_DHCP");
    dhcp->setCurrentIndex(dhcp->findData(1)); // DHCP on: the address is the module's to choose
    auto* address = child<QLineEdit>(&form, "edtWifiSTA_Ip");
    ASSERT_TRUE(address->isReadOnly());
    const QPalette readOnlyLook = address->palette();
    bool disabledWhileWaiting = false;
    int pumpsBefore = sim.clock.pumpCount();
    sim.clock.onSleep = [&](std::uint32_t) { disabledWhileWaiting |= !form.isEnabled(); };
    child<QPushButton>(&form, "btnWifiSTA_WifiName_Scan")->click();
    sim.clock.onSleep = nullptr;
    EXPECT_TRUE(disabledWhileWaiting);
    EXPECT_TRUE(form.isEnabled());
    // The scan leaves the address as DHCP has it: read-only, looking so.
    EXPECT_TRUE(address->isReadOnly());
    EXPECT_EQ(address->palette(), readOnlyLook);
    EXPECT_GE(sim.clock.pumpCount() - pumpsBefore, 30); // the 3000 ms wait kept the window alive
    auto* names = child<QComboBox>(&form, "cmbWifiSTA_WifiName");
    ASSERT_EQ(names->count(), 3);
    EXPECT_EQ(names->itemText(2), "Lager 2");
    auto* auth = child<QComboBox>(&form, "cmbWifiStaWifiAuth");
    names->setCurrentIndex(2); // picked: Lager 2, code 4
    EXPECT_EQ(auth->currentData().toInt(), 4);
    names->setEditText("Office"); // typed: code 3
    EXPECT_EQ(auth->currentData().toInt(), 3);

    sim.printer.update([](SimState& s) { s.keyZone.scanCut = 5; });
    child<QPushButton>(&form, "btnWifiSTA_WifiName_Scan")->click();
    EXPECT_EQ(names->count(), 3);
    EXPECT_TRUE(sim.prompts.boxes.empty());
}

// Checks name their control and send nothing; a UTF-8 name that would not fit the key is refused.
TEST(WifiKeyForms, RefusedInputSendsNothing) {
    WifiSim sim("KV-RK10");
    TfrmWifiSetting_Mobile_4_Alike2_NumKey__KV_RK10 form;
    showAndRead(form);
    sim.printer.clearRecord();
    typeStation(&form, "secret12");
    child<QComboBox>(&form, "cmbWifiSTA_WifiName")->setEditText(QString(11, QChar(0x4E2D))); // 33 bytes
    child<QPushButton>(&form, "btnWrite")->click();
    EXPECT_EQ(sim.prompts.texts(), QStringList{LangText("_E_ITW")});
    EXPECT_TRUE(sim.printer.received().isEmpty());

    // Pasted text is held to the field's characters as typed text is.
    auto* pwd = child<QLineEdit>(&form, "edtWifiSTA_Pwd");
    pwd->clear();
    pwd->insert("ab,cdefgh");
    EXPECT_FALSE(pwd->text().contains(','));
    auto* ip = child<QLineEdit>(&form, "edtWifiSTA_Ip");
    ip->clear();
    ip->insert("10.0.0.x");
    EXPECT_EQ(ip->text(), "");
}

// A refused acknowledgement fails the standard write with "_ParaSet_Fail"; the basic dialog stops at
// the first refusal; a restore on the basic dialog always goes as do "reset_wifi" and brings the factory
// values back.
TEST(WifiKeyForms, RefusalsAndRestore) {
    {
        WifiSim sim("KV-PX60");
        TfrmWifiSetting_Mobile_2 form;
        showAndRead(form);
        sim.printer.update([](SimState& s) { s.keyZone.ackStatus = 1; });
        typeStation(&form, "secret12");
        child<QPushButton>(&form, "btnWrite")->click();
        EXPECT_EQ(sim.prompts.texts(), QStringList{LangText("_ParaSet_Fail")});
    }
    WifiSim sim("KV-RK25");
    sim.printer.setKeys({{124, "Shop"}});
    TfrmWifiSetting_Mobile_3 form;
    showAndRead(form);
    EXPECT_EQ(child<QLineEdit>(&form, "txtWifiSTA_WifiName")->text(), "Shop");
    sim.printer.clearRecord();
    child<QPushButton>(&form, "btnWifiRestoreFactorySetting")->click();
    EXPECT_EQ(sim.printer.state().keyZone.doCommands, QStringList({"reset_wifi", "reset_printer"}));
    EXPECT_TRUE(sim.key(124).isEmpty()); // back to the factory value
    // The module is read again: the fields show the factory values, the status line says so.
    EXPECT_EQ(child<QLineEdit>(&form, "txtWifiSTA_WifiName")->text(), "Office");
    EXPECT_EQ(child<QLabel>(&form, "lblStatus")->text(), LangText("FormWifiSetting_StatusRestored"));
    EXPECT_TRUE(sim.prompts.boxes.empty());

    // A printer still restarting answers nothing: no error box, the status line says to read later.
    sim.printer.setFault(VirtualPrinter::Fault::NoReply);
    child<QPushButton>(&form, "btnWifiRestoreFactorySetting")->click();
    EXPECT_EQ(child<QLabel>(&form, "lblStatus")->text(), LangText("FormWifiSetting_StatusRestoredUnread"));
}

// The standard dialog's write ends without a box: its status line says what happened.
TEST(WifiKeyForms, AWriteThatEndsSilentlyShowsAStatusLine) {
    WifiSim sim("KV-PX60");
    TfrmWifiSetting_Mobile_2 form;
    showAndRead(form);
    auto* status = child<QLabel>(&form, "lblStatus");
    EXPECT_TRUE(status->text().isEmpty());
    typeStation(&form, "secret12");
    child<QPushButton>(&form, "btnWrite")->click();
    EXPECT_TRUE(sim.prompts.boxes.empty());
    EXPECT_EQ(status->text(), LangText("FormWifiSetting_StatusSent"));
    child<QPushButton>(&form, "btnRead")->click();
    EXPECT_TRUE(status->text().isEmpty()); // a new action starts with an empty line
}

// Each switchable field tells whether the model lets it be set, so a fixed field is not taken for a broken
// one; the authentication lists name their open entry. The full dialog keeps its notes for developers.
TEST(WifiKeyForms, SwitchableFieldsCarryTheirSupportNotes) {
    const auto authNote = [](const QString& open) {
        return "(" + LangText("Lang_All_00210187_12").replace("{0}", open) + ")";
    };
    for (const char* lang : {"1033", "2052"}) {
        SCOPED_TRACE(lang);
        WifiSim sim("KV-PX60", lang);
        sim.orva->permissions.setValue(QStringLiteral("0103130002"), 4); // station address fixed
        sim.orva->permissions.setValue(QStringLiteral("0103250002"), 1); // access-point authentication on
        TfrmWifiSetting_Mobile_2 form;
        showAndRead(form);
        const QString settable = LangText("FormWifiSetting_NoteSettable");
        const QString fixed = LangText("FormWifiSetting_NoteFixed");
        const struct {
            const char* note;
            QString text;
        } notes[] = {
            {"txtSupport_WifiSTA_Ip", fixed},
            {"txtSupport_WifiAP_PwdNeeded", settable},
            {"txtSupport_WifiStaWifiAuth", authNote("0:" + LangText("Lang_All_00210188_11"))},
            {"txtSupport_WifiApWifiAuth", authNote("0:" + LangText("Lang_All_00210188_11"))},
        };
        for (const auto& n : notes) {
            auto* note = child<QLabel>(&form, n.note);
            ASSERT_NE(note, nullptr);
            EXPECT_EQ(note->text(), n.text) << n.note;
        }
        EXPECT_FALSE(child<QComboBox>(&form, "cmbWifiStaWifiAuth")->isEnabled());
        EXPECT_TRUE(child<QComboBox>(&form, "cmbWifiApWifiAuth")->isEnabled());
        pick(&form, "cmbWifiState", LangText("_Enable"));
        pick(&form, "cmbWifiMode", LangText("Lang_WifiModeCaptionSTA"));
        pick(&form, "cmbWifiSTA_DHCP", LangText("_Disable"));
        QCoreApplication::processEvents(); // the window grows to the page now shown
        saveScreenshot(&form, shotName("KV-PX60", lang, "-notes-station"));
        pick(&form, "cmbWifiMode", LangText("Lang_WifiModeCaptionAP"));
        QCoreApplication::processEvents();
        saveScreenshot(&form, shotName("KV-PX60", lang, "-notes-ap"));
    }
    WifiSim sim("KV-RK10");
    TfrmWifiSetting_Mobile_4_Alike2_NumKey__KV_RK10 form;
    showAndRead(form);
    EXPECT_FALSE(child<QLabel>(&form, "txtSupport_WifiApWifiAuth")->isVisibleTo(&form));
    sim.ctx.g.programmerSwitch = true;
    TfrmWifiSetting_Mobile_4_Alike2_NumKey__KV_RK10 programmer;
    showAndRead(programmer);
    auto* apNote = child<QLabel>(&programmer, "txtSupport_WifiApWifiAuth");
    EXPECT_EQ(apNote->text(), authNote("0:" + LangText("Lang_All_00010005_11"))); // the KV-RK10's own list
}

// Debug mode, a read and a write with a password: the password is in no box, no log and no trace.
TEST(WifiKeyForms, ThePasswordStaysOutOfBoxesAndLogs) {
    const QString password = QStringLiteral("Zq7-pass-4U");
    WifiSim sim("KV-PX60");
    // Debug mode as a developer has it: both markers, so the boxes go to the debug log too.
    QDir().mkpath(sim.ctx.g.debugRoot);
    for (const QString& marker :
         {sim.ctx.g.debugRoot + "DebugMode.txt", sim.ctx.g.exeDir + "DebugMode2.txt"}) {
        QFile f(marker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(IsDebugMode());
    TGlobalVar log;
    sim.ctx.globalVar = &log;
    sim.printer.setKeys({{125, password.toLatin1()}});
    sim.orva->printer->KeyTrace = true;
    {
        TfrmWifiSetting_Mobile_2 form;
        showAndRead(form);
        typeStation(&form, password);
        child<QPushButton>(&form, "btnWrite")->click();
        sim.printer.update([](SimState& s) { s.keyZone.ackStatus = 1; });
        child<QPushButton>(&form, "btnWrite")->click();
        sim.printer.update([](SimState& s) { s.keyZone.defaults.erase(123); });
        child<QPushButton>(&form, "btnRead")->click();
    }
    EXPECT_FALSE(sim.prompts.boxes.empty()); // the failures were told
    for (const auto& box : sim.prompts.boxes) {
        EXPECT_FALSE(box.text.contains(password)) << box.text.toStdString();
        EXPECT_FALSE(box.detail.contains(password));
    }
    QDirIterator files(sim.ctx.g.debugRoot, QDir::Files, QDirIterator::Subdirectories);
    int logs = 0;
    while (files.hasNext()) {
        ++logs;
        QFile f(files.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray content = f.readAll();
        EXPECT_FALSE(content.contains(password.toLatin1())) << f.fileName().toStdString();
    }
    EXPECT_GT(logs, 0); // the read error was logged
}
