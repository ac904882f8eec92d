#include "Screenshot.h"
#include "app/TOrvaVar.h"
#include "device/SharedConnection.h"
#include "params/KeyFormTables.h"
#include "params/ui/KeyParamForm.h"
#include "support/SimApp.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
QByteArray hex(const char* text) {
    return QByteArray::fromHex(text);
}

// A virtual printer of `model` selected in the tool: the shipped configuration, the tool state, the
// shared connection and the printer link bound to it.
class KeySim : public SimApp {
public:
    explicit KeySim(const QString& model, int area = 1, const QString& selectedAs = {}) : SimApp(model) {
        for (const char* f : {"PrinterTypeList_Mobile.ini", "ProtocolType.ini", "PrinterMap.ini",
                              "Option.ini", "Permissions.ini", "UtilityForMobileLanguage.ini"})
            copyShipped(f);
        orva = std::make_unique<TOrvaVar>();
        ctx.orva = orva.get();
        ctx.g.area = area;
        const QString name = selectedAs.isEmpty() ? model : selectedAs;
        ctx.g.current = {name, name, model, findProfile(model)->language, "USB", 256};
        orva->capabilities.refresh(model);
        previous = installSharedConnection(&shared);
        BindSelectedPrinter(*orva->printer, shared, "USB");
    }
    ~KeySim() { installSharedConnection(previous); }
    QByteArray key(int k) const {
        const auto keys = printer.state().keys;
        return keys.count(k) ? keys.at(k) : QByteArray();
    }

    std::unique_ptr<TOrvaVar> orva;
    SharedConnection shared;
    SharedConnection* previous = nullptr;
};

std::unique_ptr<KeyParamForm> formOf(const ParamTable& table) {
    return std::make_unique<KeyParamForm>(table, *keyFormLayout(table.formClass));
}

// Shows the form and lets its read (10 ms after painting) run.
void showAndRead(KeyParamForm& form) {
    form.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.findChild<QTimer*>("tmRead")->isActive(); }));
    QCoreApplication::processEvents();
}

template <typename T> T* child(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
}
void choose(QWidget* form, const char* list, const QString& text) {
    auto* c = child<QComboBox>(form, list);
    const int i = c->findText(text);
    ASSERT_GE(i, 0) << list << " has no " << text.toStdString();
    c->setCurrentIndex(i);
}
} // namespace

// The demo's scenario: Bluetooth off on the printer; the user switches it on, names the printer, asks for
// a PIN and sets the feed after positioning to -5.
TEST(KeyForms, Rk25SwitchingBluetoothOnAsksForNameAndPinAndWritesThem) {
    KeySim sim("KV-RK25");
    sim.printer.setKeys({{138, hex("00")}});
    auto form = formOf(KeyForms::rk25());
    showAndRead(*form);
    auto* name = child<QLineEdit>(form.get(), "txtBTName");
    auto* pin = child<QLineEdit>(form.get(), "txtBTPWD");
    EXPECT_TRUE(name->isReadOnly());
    EXPECT_FALSE(child<QComboBox>(form.get(), "cbbSimplePairing")->isEnabled());
    EXPECT_EQ(child<QLineEdit>(form.get(), "txtFeedAfterLocation")->text(), "2");

    choose(form.get(), "cmbBTState", LangText("_Enable"));
    EXPECT_FALSE(name->isReadOnly());
    EXPECT_TRUE(name->text().isEmpty());
    EXPECT_EQ(child<QComboBox>(form.get(), "cbbSimplePairing")->currentText(), LangText("Lang_NeededN"));
    EXPECT_TRUE(pin->isReadOnly()); // no PIN unless one is needed
    // Not factory mode: the factory-only fields stay closed.
    EXPECT_FALSE(child<QComboBox>(form.get(), "cbbMulticonn")->isEnabled());
    EXPECT_TRUE(child<QLineEdit>(form.get(), "edtSvcmask")->isReadOnly());

    name->setText("Shop-7");
    choose(form.get(), "cbbSimplePairing", LangText("Lang_NeededY"));
    EXPECT_FALSE(pin->isReadOnly());
    pin->setText("1234");
    child<QLineEdit>(form.get(), "txtFeedAfterLocation")->setText("-5");
    child<QPushButton>(form.get(), "btnWrite")->click();
    EXPECT_EQ(sim.prompts.texts(), QStringList{LangText("_ParaSet_OK")});
    EXPECT_TRUE(form->isVisible()); // the printer-link forms stay open
    EXPECT_EQ(sim.key(138), hex("01"));
    EXPECT_EQ(sim.key(104).left(7), QByteArray("Shop-7\0", 7));
    EXPECT_EQ(sim.key(105).left(5), QByteArray("1234\0", 5));
    EXPECT_EQ(sim.key(208), hex("D8FF"));
    EXPECT_TRUE(sim.printer.state().keyZone.doCommands.contains("reset_printer"));
}

// The read applies the field states once and then shows what it read: the change handlers do not empty
// the fields while it runs.
TEST(KeyForms, Rk25ReadShowsBluetoothFieldsAsTheyAre) {
    KeySim sim("KV-RK25");
    sim.printer.setKeys(
        {{138, hex("01")}, {104, "Counter"}, {106, hex("00")}, {105, "4321"}, {206, hex("01")}});
    auto form = formOf(KeyForms::rk25());
    showAndRead(*form);
    EXPECT_EQ(child<QLineEdit>(form.get(), "txtBTName")->text(), "Counter");
    EXPECT_EQ(child<QLineEdit>(form.get(), "txtBTPWD")->text(), "4321");
    EXPECT_FALSE(child<QLineEdit>(form.get(), "txtBTPWD")->isReadOnly());
    EXPECT_EQ(child<QComboBox>(form.get(), "cbbSimplePairing")->currentText(), LangText("Lang_NeededY"));
    EXPECT_TRUE(
        child<QComboBox>(form.get(), "cmbBlack_Position")->isVisibleTo(form.get())); // black-mark paper
    EXPECT_TRUE(sim.prompts.texts().isEmpty());

    // The user's change re-applies the states: "Lang_NeededN" empties and locks the PIN.
    choose(form.get(), "cbbSimplePairing", LangText("Lang_NeededN"));
    EXPECT_TRUE(child<QLineEdit>(form.get(), "txtBTPWD")->text().isEmpty());
    EXPECT_TRUE(child<QLineEdit>(form.get(), "txtBTPWD")->isReadOnly());
}

TEST(KeyForms, KvPx45FormRefusesEveryOtherModelNameAndReadsNothing) {
    KeySim sim("KV-PX45", 1, "KV-PX45 ");
    auto form = formOf(KeyForms::kvPx45());
    form->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->isVisible(); }));
    EXPECT_EQ(sim.prompts.texts(), QStringList{LangText("Lang_All_00210257_11").replace("{0}", "KV-PX45")});
    EXPECT_TRUE(sim.printer.received().isEmpty());
}

// The note beside the code page says whether the code page can be changed on this printer; it does not
// borrow the simple-pairing texts.
TEST(KeyForms, CodePageNoteSaysWhetherTheCodePageCanBeChanged) {
    const struct {
        const char* model;
        const ParamTable& (*table)();
        int permission;
        const char* language;
        const char* note;
    } cases[] = {
        {"KV-RK25", KeyForms::rk25, 1, "1033", "The code page can be changed"},
        {"KV-PX45", KeyForms::kvPx45, 1, "1033", "The code page can be changed"},
        {"KV-PX45", KeyForms::kvPx45, 1, "2052", "可以修改代码页"},
        {"KV-RK25", KeyForms::rk25, 0, "1033", "The code page cannot be changed"},
        {"KV-PX45", KeyForms::kvPx45, 0, "2052", "不可修改代码页"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " " + c.language + " " + std::to_string(c.permission));
        KeySim sim(c.model);
        sim.ctx.g.uiLanguageId = c.language;
        sim.orva->permissions.setValue("0142020002", c.permission);
        auto form = formOf(c.table());
        showAndRead(*form);
        auto* note = child<QLabel>(form.get(), "note_cmbCodepage");
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->text(), QString::fromUtf8(c.note));
        EXPECT_EQ(child<QComboBox>(form.get(), "cmbCodepage")->isEnabled(), c.permission == 1);
    }
}

// LW70: leaving the power-off field clamps it into 5–360; density "3" goes out in four bytes; the box
// asks for a restart and the form closes.
TEST(KeyForms, Lw70ClampsThePowerOffTimeAndWritesDensityInFourBytes) {
    KeySim sim("LW70");
    auto form = formOf(KeyForms::lw70());
    showAndRead(*form);
    auto* off = child<QLineEdit>(form.get(), "txtPowerDown");
    for (auto [typed, shown] : {std::pair{"2", "5"}, std::pair{"999", "360"}, std::pair{"", "0"}}) {
        off->setText(typed);
        emit off->editingFinished();
        EXPECT_EQ(off->text(), shown) << typed;
    }
    off->setText("30");
    choose(form.get(), "cmbDensity", "3");
    sim.printer.clearRecord();
    child<QPushButton>(form.get(), "btnSet")->click();
    EXPECT_EQ(sim.prompts.texts(),
              QStringList{LangText("_ParaSet_OK") + "\r\n" + LangText("_Msg_RestarPrinter")});
    EXPECT_EQ(sim.key(203), hex("03000000"));
    EXPECT_EQ(sim.key(401), hex("1E000000"));
    EXPECT_FALSE(form->isVisible());
}

// Pasted text passes the same key filters as typed text.
TEST(KeyForms, PastedTextThatTheFieldRefusesIsDropped) {
    const struct {
        const ParamTable& (*table)();
        const char* model;
        const char* control;
        const char* pasted;
        bool taken;
    } cases[] = {
        {KeyForms::px45, "KV-PX46", "txtBTPWD", "12a4", false},
        {KeyForms::px45, "KV-PX46", "txtBTPWD", "5678", true},
        {KeyForms::lw70, "LW70", "txtBTName", "my printer", false},
        {KeyForms::lw70, "LW70", "txtPowerDown", "-30", false},
        {KeyForms::rk25, "KV-RK25", "edtSvcmask", "1g", false},
        {KeyForms::rk25, "KV-RK25", "txtFeedAfterLocation", "-5", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.control) + " <- " + c.pasted);
        KeySim sim(c.model, 0);
        auto form = formOf(c.table());
        showAndRead(*form);
        auto* edit = child<QLineEdit>(form.get(), c.control);
        edit->clear();
        QGuiApplication::clipboard()->setText(c.pasted);
        edit->paste();
        EXPECT_EQ(edit->text(), c.taken ? QString(c.pasted) : QString());
    }
}

// Values no list item shows are shown as an extra item and go back as read; rows the read never
// reached are not written.
TEST(KeyForms, Px45KeepsValuesNoItemShowsAndWritesNothingUnread) {
    KeySim sim("KV-PX46");
    sim.printer.setKeys({{400, hex("2D000000")}, {401, hex("C2010000")}, {105, "1234"}});
    auto form = formOf(KeyForms::px45());
    showAndRead(*form);
    EXPECT_EQ(child<QComboBox>(form.get(), "cmbStandBy")->currentText(), "45");
    EXPECT_EQ(child<QComboBox>(form.get(), "ComboBox3")->currentText(), "7.5");
    EXPECT_EQ(child<QStatusBar>(form.get(), "StatusBarA")->currentMessage(),
              LangText("Lang_All_00210099_53"));
    choose(form.get(), "cmbDensity", LangText("_DensityB"));
    sim.printer.clearRecord();
    child<QPushButton>(form.get(), "btnSet")->click();
    EXPECT_EQ(sim.prompts.texts(), QStringList{LangText("_ParaSet_OK")});
    EXPECT_EQ(sim.key(400), hex("2D000000"));
    EXPECT_EQ(sim.key(401), hex("C2010000"));
    EXPECT_EQ(sim.key(203), hex("01"));
}

TEST(KeyForms, AFormThatReadNothingWritesNothing) {
    KeySim sim("KV-PX46");
    sim.printer.setFault(VirtualPrinter::Fault::NoReply);
    auto form = formOf(KeyForms::px45());
    showAndRead(*form);
    EXPECT_EQ(child<QStatusBar>(form.get(), "StatusBarA")->currentMessage(), LangText("_Err_ReadData"));
    sim.printer.clearRecord();
    child<QPushButton>(form.get(), "btnSet")->click();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(sim.prompts.texts(), QStringList{LangText("FormParaSet_PX40_MSGNothingRead")});
    EXPECT_TRUE(sim.printer.received().isEmpty());
}

// One value left unanswered: the form says the read failed instead of showing its status of success, and
// Set writes nothing to the row that was not read.
TEST(KeyForms, AValueNotReadIsSaidAndNotWritten) {
    KeySim sim("KV-PX46");
    sim.printer.setKeys({{400, hex("2D000000")}});
    sim.printer.update([](SimState& s) { s.keyZone.silentKeys = {400}; });
    auto form = formOf(KeyForms::px45());
    showAndRead(*form);
    EXPECT_EQ(child<QStatusBar>(form.get(), "StatusBarA")->currentMessage(), LangText("_Err_ReadData"));
    choose(form.get(), "cmbDensity", LangText("_DensityB"));
    sim.printer.clearRecord();
    child<QPushButton>(form.get(), "btnSet")->click();
    EXPECT_EQ(sim.key(400), hex("2D000000"));
    EXPECT_EQ(sim.key(203), hex("01"));
}

// A refused setkey ends the write with "_ParaSet_Fail" naming the parameter; the form stays open. The
// RK25 form says it in its information box, the others in an error box.
TEST(KeyForms, ARefusedKeyIsReportedAndTheFormStaysOpen) {
    const struct {
        const char* model;
        const ParamTable& (*table)();
        Prompts::Icon icon;
    } cases[] = {
        {"KV-PX60", KeyForms::px60, Prompts::Icon::Error},
        {"KV-RK25", KeyForms::rk25, Prompts::Icon::Information},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        KeySim sim(c.model);
        auto form = formOf(c.table());
        showAndRead(*form);
        sim.printer.update([](SimState& s) { s.keyZone.ackStatus = 1; });
        sim.prompts.boxes.clear();
        child<QPushButton>(form.get(), "btnWrite")->click();
        ASSERT_EQ(sim.prompts.texts().size(), 1);
        EXPECT_TRUE(sim.prompts.texts().front().startsWith(LangText("_ParaSet_Fail") + "\r\n"));
        EXPECT_EQ(sim.prompts.boxes.front().icon, c.icon);
        EXPECT_TRUE(form->isVisible());
        EXPECT_FALSE(sim.printer.state().keyZone.doCommands.contains("save_param_zone"));
    }
}

// PX60_2 without an answer to the command-set key shows the driver's command set, writes it only when
// picked, and refuses a write with no command set chosen.
TEST(KeyForms, Px60ShowsTheDriversCommandSetWhenItsKeyIsNotRead) {
    KeySim sim("KV-PX60");
    sim.printer.update([](SimState& s) { s.keyZone.silentKeys = {312}; });
    ASSERT_TRUE(sim.orva->printer->Driver);
    sim.orva->printer->Driver->ProtocolType = 1;
    auto form = formOf(KeyForms::px60());
    showAndRead(*form);
    auto* list = child<QComboBox>(form.get(), "cmbProtocolType");
    EXPECT_EQ(list->currentData().toInt(), 1);
    sim.printer.clearRecord();
    sim.prompts.boxes.clear();
    child<QPushButton>(form.get(), "btnWrite")->click();
    const auto writes = sim.printer.state().keyZone.writes;
    EXPECT_FALSE(writes.empty());
    EXPECT_TRUE(std::none_of(writes.begin(), writes.end(), [](const auto& w) { return w.key == 312; }))
        << "the command set was not chosen";

    list->setCurrentIndex(-1);
    sim.printer.clearRecord();
    sim.prompts.boxes.clear();
    child<QPushButton>(form.get(), "btnWrite")->click();
    ASSERT_EQ(sim.prompts.texts().size(), 1);
    EXPECT_TRUE(sim.prompts.texts().front().startsWith(LangText("Lang_PSelect")));
    EXPECT_TRUE(sim.prompts.texts().front().endsWith(LangText("Lang_Word_ProtocolType")));
    EXPECT_TRUE(sim.printer.received().isEmpty());
}

// The LW70 name field is wide enough for every character it takes.
TEST(KeyForms, Lw70NameFieldShowsItsWholeLength) {
    KeySim sim("LW70");
    auto form = formOf(KeyForms::lw70());
    showAndRead(*form);
    auto* name = child<QLineEdit>(form.get(), "txtBTName");
    ASSERT_GE(name->maxLength(), 15);
    EXPECT_GE(name->width(), name->fontMetrics().averageCharWidth() * name->maxLength());
}

// The RK25 form brings itself to the front 50 ms after its first read (2000 ms in debug mode).
TEST(KeyForms, Rk25ComesToTheFrontAfterItsFirstRead) {
    for (const bool debug : {false, true}) {
        SCOPED_TRACE(debug ? "debug" : "normal");
        KeySim sim("KV-RK25");
        sim.ctx.g.debugMode = debug;
        auto form = formOf(KeyForms::rk25());
        showAndRead(*form);
        auto* tmA = form->findChild<QTimer*>("tmA");
        ASSERT_NE(tmA, nullptr);
        EXPECT_TRUE(tmA->isSingleShot());
        EXPECT_EQ(tmA->interval(), debug ? 2000 : 50);
    }
    KeySim other("KV-PX60");
    auto px60 = formOf(KeyForms::px60());
    showAndRead(*px60);
    EXPECT_EQ(px60->findChild<QTimer*>("tmA"), nullptr);
}

// Pictures of the five forms after a read, in both languages (saved when PRT_SCREENSHOT_DIR is set).
TEST(KeyForms, Screenshots) {
    const struct {
        const ParamTable& (*table)();
        const char* model;
        const char* name;
        bool debug;
    } forms[] = {
        {KeyForms::px45, "KV-PX46", "px45", false},           {KeyForms::kvPx45, "KV-PX45", "kv-px45", false},
        {KeyForms::kvPx45, "KV-PX45", "kv-px45-debug", true}, {KeyForms::lw70, "LW70", "lw70", false},
        {KeyForms::rk25, "KV-RK25", "rk25", false},           {KeyForms::px60, "KV-PX60", "px60", false},
    };
    for (const char* lang : {"1033", "2052"}) {
        for (const auto& f : forms) {
            SCOPED_TRACE(std::string(f.name) + " " + lang);
            KeySim sim(f.model);
            sim.ctx.g.uiLanguageId = lang;
            sim.ctx.g.debugMode = f.debug;
            auto form = formOf(f.table());
            showAndRead(*form);
            // In debug mode the read ends with its time and read count; otherwise it is silent.
            if (f.debug) {
                ASSERT_EQ(sim.prompts.texts().size(), 1);
                EXPECT_TRUE(sim.prompts.texts().front().contains(
                    QRegularExpression("^Test - Dt____x:\\d+\\.\\d\\ds,ReadAllCount1____x:\\d+$")))
                    << sim.prompts.texts().front().toStdString();
            } else {
                EXPECT_TRUE(sim.prompts.texts().isEmpty()) << sim.prompts.texts().join("|").toStdString();
            }
            const QString suffix = QString(lang) == "2052" ? "-zh" : "-en";
            auto* pages = form->findChild<QTabWidget*>("pagecA");
            for (int i = 0; pages && i < pages->count(); ++i) {
                pages->setCurrentIndex(i);
                QCoreApplication::processEvents();
                saveScreenshot(form.get(), QString(f.name) +
                                               (pages->count() > 1 ? "-" + QString::number(i + 1) : "") +
                                               suffix);
            }
            if (!pages) saveScreenshot(form.get(), f.name + suffix);
        }
    }
}
