// The text-command Wi-Fi dialogs and the testers' menu, offscreen, against the in-process virtual
// printer on the virtual clock: what a read shows, what a write sends, the boxes, and that no password
// reaches a log, a box or a screen in the clear.
#include "Screenshot.h"
#include "device/SdkLibrary.h"
#include "device/SharedConnection.h"
#include "device/TDevNewPrt.h"
#include "diag/TGlobalVar.h"
#include "diag/ui/TfrmTestMain.h"
#include "support/SimApp.h"
#include "wireless/WifiTestMenu.h"
#include "wireless/ui/T_frmWifiSetting_Mobile.h"
#include "wireless/ui/TfrmWifiSetting_Mobile_KV_VN15.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {
const QString kPassword = QStringLiteral("Hidden#4711");

struct FormSim : SimApp {
    explicit FormSim(const QString& model) : SimApp(model) {
        for (const char* f : {"PrinterTypeList_Mobile.ini", "UtilityForMobileLanguage.ini"})
            copyShipped(f);
        ctx.g.current = {model, model, model, 0, QStringLiteral("USB"), 256};
        previous = installSharedConnection(&shared);
        shared.LibCreate(SharedConnection::Esc, model);
        link.CreateDriver(0);
        esc.PrinterCreator(&handle, model);
        link.Driver->SetHandle(handle);
    }
    ~FormSim() { installSharedConnection(previous); }
    // Debug mode with both markers, so every log of the run is written below the debug root.
    void debugMode() {
        ctx.g.debugMode = true;
        QDir().mkpath(ctx.g.debugRoot);
        QFile(ctx.g.debugRoot + "DebugMode.txt").open(QIODevice::WriteOnly);
        QFile(ctx.g.exeDir + "DebugMode2.txt").open(QIODevice::WriteOnly);
        globalVar = std::make_unique<TGlobalVar>();
        ctx.globalVar = globalVar.get();
    }
    // Every file below the program folder (logs included) but `except`, concatenated.
    QByteArray allFiles(const QString& except = {}) const {
        QByteArray all;
        QDirIterator it(ctx.g.exeDir, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.endsWith(except) && !except.isEmpty()) continue;
            QFile f(path);
            if (f.open(QIODevice::ReadOnly)) all += f.readAll();
        }
        return all;
    }
    KeyZone zone() const { return printer.state().keyZone; }
    SharedConnection shared;
    SharedConnection* previous = nullptr;
    SdkLibrary esc{PrinterSdk::Family::Esc}, tspl{PrinterSdk::Family::Tspl}, cpcl{PrinterSdk::Family::Cpcl};
    TDevNewPrt link{SdkSet{&esc, &tspl, &cpcl}};
    SdkHandle handle = nullptr;
    std::unique_ptr<TGlobalVar> globalVar;
};

template <typename T> T* child(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
}
QLineEdit* edit(QWidget* w, const char* name) {
    return child<QLineEdit>(w, name);
}
QString lang(const char* id) {
    return QLatin1String(id) == QLatin1String("2052") ? QStringLiteral("zh") : QStringLiteral("en");
}
} // namespace

// A read fills the station fields and copies them to the access point; a mode of 2 brings the
// access-point group to the front, DHCP 1 enables the address; the passwords stay masked.
TEST(WifiTextForms, ReadShowsThePrintersValuesInBothDialogs) {
    for (const char* id : {"1033", "2052"}) {
        for (const char* model : {"KV-VN15", "KV-RK26"}) {
            FormSim sim(model);
            sim.ctx.g.uiLanguageId = id;
            sim.printer.update([](SimState& s) {
                s.keyZone.values["wifi_mode"] = "2";
                s.keyZone.values["wifi_dhcp"] = "1";
                s.keyZone.values["wifi_password"] = kPassword.toLatin1();
            });
            const bool vn15 = QLatin1String(model) == QLatin1String("KV-VN15");
            std::unique_ptr<WifiTextForm> form;
            if (vn15)
                form = std::make_unique<TfrmWifiSetting_Mobile_KV_VN15>();
            else
                form = std::make_unique<T_frmWifiSetting_Mobile>();
            form->show();
            child<QPushButton>(form.get(), vn15 ? "btnRead" : "btnSet")->click();
            EXPECT_TRUE(sim.prompts.boxes.empty());
            EXPECT_EQ(edit(form.get(), "Edit1")->text(), "1.0.3");
            EXPECT_EQ(edit(form.get(), "Edit2")->text(), "00:11:22:33:44:66");
            EXPECT_EQ(child<QComboBox>(form.get(), "cmbInternationalCharacter")->currentText(), "AP");
            EXPECT_TRUE(child<QGroupBox>(form.get(), "GroupBox1")->isVisible());
            EXPECT_FALSE(child<QGroupBox>(form.get(), "gpbBT")->isVisible());
            EXPECT_EQ(child<QComboBox>(form.get(), "ComboBox1")->currentIndex(), 1);
            EXPECT_TRUE(edit(form.get(), "Edit3")->isEnabled());
            EXPECT_EQ(edit(form.get(), "Edit4")->text(), "Office");
            EXPECT_EQ(edit(form.get(), "Edit6")->text(), "192.168.1.100");
            EXPECT_EQ(child<QComboBox>(form.get(), "ComboBox4")->currentText(), "6");
            for (const char* pwd : {"txtBTPWD", "Edit5"}) {
                EXPECT_EQ(edit(form.get(), pwd)->text(), kPassword);
                EXPECT_EQ(edit(form.get(), pwd)->echoMode(), QLineEdit::Password);
            }
            QCoreApplication::processEvents();
            saveScreenshot(form.get(), QStringLiteral("wifi-%1-%2").arg(vn15 ? "vn15" : "mobile", lang(id)));
            child<QCheckBox>(form.get(), "CheckBox2")->setChecked(true);
            EXPECT_EQ(edit(form.get(), "Edit5")->echoMode(), QLineEdit::Normal);
        }
    }
}

// Writes: a 7-character password is refused with the text showing 8 and nothing is sent; a valid
// station write sends its setvals and shows the model's restart message; the KV-VN15 takes a silent
// printer as success, T_frmWifiSetting_Mobile does not.
TEST(WifiTextForms, WriteChecksSendsAndReportsTheOutcome) {
    {
        FormSim sim("KV-RK26");
        T_frmWifiSetting_Mobile form;
        form.show();
        edit(&form, "Edit7")->setText("Cafe");
        edit(&form, "txtBTPWD")->setText("1234567");
        child<QPushButton>(&form, "btnClose")->click();
        ASSERT_EQ(sim.prompts.boxes.size(), 1u);
        EXPECT_EQ(sim.prompts.boxes[0].text, "The password needs at least 8 characters.");
        EXPECT_TRUE(sim.zone().setVals.isEmpty());

        sim.printer.update([](SimState& s) { s.keyZone.confirmSilent = true; });
        edit(&form, "txtBTPWD")->setText("12345678");
        child<QPushButton>(&form, "btnClose")->click();
        ASSERT_EQ(sim.prompts.boxes.size(), 2u);
        EXPECT_EQ(sim.prompts.boxes[1].text, "Reading data failed");
        EXPECT_EQ(sim.zone().setVals, QStringList({"wifi_mode=1", "wifi_password=12345678", "wifi_name=Cafe",
                                                   "wifi_dhcp=enable"}));
        EXPECT_TRUE(child<QPushButton>(&form, "btnSet")->isEnabled());

        // "NG" is the printer refusing the settings, not a failed read.
        sim.printer.update([](SimState& s) {
            s.keyZone.confirmSilent = false;
            s.keyZone.confirmNg = true;
        });
        child<QPushButton>(&form, "btnClose")->click();
        ASSERT_EQ(sim.prompts.boxes.size(), 3u);
        EXPECT_EQ(sim.prompts.boxes[2].text, LangText("FormWifiSetting_MsgRefused"));
        EXPECT_EQ(sim.prompts.boxes[2].title, LangText("_MSG_Title_Warn"));
    }
    {
        FormSim sim("KV-VN15");
        sim.printer.update([](SimState& s) { s.keyZone.confirmSilent = true; });
        TfrmWifiSetting_Mobile_KV_VN15 form;
        form.show();
        edit(&form, "Edit7")->setText("Cafe");
        edit(&form, "txtBTPWD")->setText("12345678");
        child<QPushButton>(&form, "btnSet")->click();
        ASSERT_EQ(sim.prompts.boxes.size(), 1u);
        EXPECT_EQ(sim.prompts.boxes[0].text,
                  "Settings saved\r\nThe printer restarts by itself; wait for it.");
        EXPECT_EQ(sim.prompts.boxes[0].title, "Warning");
    }
}

// The factory reset asks first (Cancel sends nothing); the port switch on a busy port says so instead
// of claiming success.
TEST(WifiTextForms, RestoreAsksAndPortSwitchFailureIsNoSuccess) {
    FormSim sim("KV-VN15");
    TfrmWifiSetting_Mobile_KV_VN15 form;
    form.show();
    child<QPushButton>(&form, "Button1")->click();
    EXPECT_TRUE(sim.zone().doCommands.isEmpty());
    sim.prompts.answers = {true};
    edit(&form, "Edit7")->setText("typed, not the printer's");
    child<QPushButton>(&form, "Button1")->click();
    // The module is read again after the restore, so no field shows what was there before it.
    EXPECT_EQ(sim.zone().doCommands, QStringList({"wifi_default", "wifi_read_params"}));
    EXPECT_EQ(sim.prompts.boxes.back().text,
              "Settings saved\r\nThe printer restarts by itself; wait for it.");
    EXPECT_EQ(edit(&form, "Edit7")->text(), QString::fromLatin1(sim.zone().values.at("wifi_name")));

    child<QPushButton>(&form, "btnCloseWifi")->click();
    EXPECT_EQ(sim.prompts.boxes.back().text,
              "Settings saved\r\nRestart the printer for the setting to take effect.");
    sim.printer.addFault(VirtualPrinter::Fault::BusyPort);
    child<QPushButton>(&form, "btnOpenWifi")->click();
    EXPECT_FALSE(sim.prompts.boxes.back().text.startsWith("Settings saved"));
    EXPECT_EQ(sim.zone().setVals, QStringList{"wifi_port=disable"});
}

// Pasted text meets the same filter as typing: blanks and characters beyond ASCII do not get in.
TEST(WifiTextForms, ValidatorsRefusePastedBlanksAndWideCharacters) {
    FormSim sim("KV-RK26");
    T_frmWifiSetting_Mobile form;
    for (const char* name : {"Edit7", "Edit4", "txtBTPWD", "Edit5"}) {
        QLineEdit* e = edit(&form, name);
        int pos = 0;
        QString bad = QStringLiteral("my net"), wide = QStringLiteral("网络"),
                good = QStringLiteral("My_Net!");
        EXPECT_EQ(e->validator()->validate(bad, pos), QValidator::Invalid) << name;
        EXPECT_EQ(e->validator()->validate(wide, pos), QValidator::Invalid) << name;
        EXPECT_EQ(e->validator()->validate(good, pos), QValidator::Acceptable) << name;
        EXPECT_EQ(e->maxLength(), 31);
    }
}

// The testers' menu: the factory flag and area in debug mode only; Set02 writes the test values from the
// debug root's file and waits six seconds for a silent printer; Get02 logs the password masked.
TEST(TestMenu, DebugOnlyMemoSetAndGetOverTheLink) {
    {
        FormSim sim("KV-VN15");
        TfrmTestMain form(sim.link);
        EXPECT_TRUE(child<QPlainTextEdit>(&form, "mmoA")->toPlainText().isEmpty());
    }
    FormSim sim("KV-VN15");
    sim.debugMode();
    sim.ctx.g.area = 0;
    sim.ctx.g.factoryMode = true;
    QDir().mkpath(sim.ctx.g.debugRoot);
    QFile values(sim.ctx.g.debugRoot + WifiTestValues::fileName());
    ASSERT_TRUE(values.open(QIODevice::WriteOnly));
    values.write("[Set02]\nName=LabNet\nPassword=" + kPassword.toLatin1() + "\n");
    values.close();

    TfrmTestMain form(sim.link);
    form.show();
    EXPECT_EQ(child<QPlainTextEdit>(&form, "mmoA")->toPlainText(), "IsFactory:true\nArea:0");
    QCoreApplication::processEvents();
    saveScreenshot(&form, QStringLiteral("test-menu"));

    const auto trigger = [&](const char* name) { form.findChild<QAction*>(name)->trigger(); };
    sim.printer.update([](SimState& s) { s.keyZone.confirmSilent = true; });
    const std::uint64_t before = sim.clock.totalSlept();
    trigger("mitemPara_Wifi_Name_Set02");
    EXPECT_EQ(sim.clock.totalSlept() - before, 6000u);
    EXPECT_EQ(sim.prompts.boxes.back().text, "Reading data failed");
    EXPECT_EQ(sim.zone().setVals,
              QStringList({"wifi_mode=1", "wifi_name=LabNet", "wifi_password=" + kPassword,
                           "wifi_ip=192.168.1.100", "wifi_mac=00:11:22:33:44:55"}));

    sim.printer.update([](SimState& s) { s.keyZone.confirmSilent = false; });
    trigger("mitemPara_Wifi_Name_Set02");
    EXPECT_EQ(sim.prompts.boxes.back().text,
              "Settings saved\r\nThe printer restarts by itself; wait for it.");
    const std::size_t boxes = sim.prompts.boxes.size();
    trigger("mitemPara_Wifi_Name_Get02");
    trigger("mitemPara_Wifi_Name_Get01");
    EXPECT_EQ(sim.prompts.boxes.size(), boxes);
    const QByteArray logs = sim.allFiles(WifiTestValues::fileName());
    // The log is written in UTF-8.
    EXPECT_TRUE(logs.contains(QStringLiteral("wifi名称:[LabNet]").toUtf8()));
    EXPECT_TRUE(logs.contains(QStringLiteral("wifi密码:[********]").toUtf8()));
    EXPECT_FALSE(logs.contains(kPassword.toLatin1()));
}

// Debug mode, read and write through both dialogs and a failing write: the password is in no log and no
// box.
TEST(WifiTextSecrets, NoPasswordInLogsOrBoxes) {
    for (const char* model : {"KV-VN15", "KV-RK26"}) {
        FormSim sim(model);
        sim.debugMode();
        sim.printer.update([](SimState& s) { s.keyZone.values["wifi_password"] = kPassword.toLatin1(); });
        std::unique_ptr<WifiTextForm> form;
        const bool vn15 = QLatin1String(model) == QLatin1String("KV-VN15");
        if (vn15)
            form = std::make_unique<TfrmWifiSetting_Mobile_KV_VN15>();
        else
            form = std::make_unique<T_frmWifiSetting_Mobile>();
        form->show();
        child<QPushButton>(form.get(), vn15 ? "btnRead" : "btnSet")->click();
        child<QPushButton>(form.get(), vn15 ? "btnSet" : "btnClose")->click();
        sim.printer.update([](SimState& s) { s.keyZone.confirmNg = true; });
        child<QPushButton>(form.get(), vn15 ? "btnSet" : "btnClose")->click();
        EXPECT_EQ(sim.zone().setVals.filter("wifi_password=").size(), 2);
        EXPECT_FALSE(sim.allFiles().contains(kPassword.toLatin1())) << model;
        for (const auto& box : sim.prompts.boxes)
            EXPECT_FALSE(box.text.contains(kPassword) || box.detail.contains(kPassword));
    }
}
