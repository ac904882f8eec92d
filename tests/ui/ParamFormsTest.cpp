#include "BlockHandler.h"
#include "Screenshot.h"
#include "app/TOrvaVar.h"
#include "device/BlockExchange.h"
#include "device/DeviceTestSupport.h"
#include "device/SharedConnection.h"
#include "params/Px40BlockLayout.h"
#include "params/T_frmParaSet_PX40.h"
#include "tools/T_frmSetArabic.h"
#include "tools/T_frmSetCodepage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using L = Px40BlockLayout;

namespace {
// A virtual printer of `model` behind the shared connection, the shipped configuration and the tool
// state with the model selected.
class FormSim : public SimApp {
public:
    explicit FormSim(const QString& model, int language) : SimApp(model), handler(new BlockHandler(*findProfile(model))) {
        printer.registerHandler(std::unique_ptr<ProtocolHandler>(handler));
        for (const char* f : {"PrinterTypeList_Mobile.ini", "ProtocolType.ini", "PrinterMap.ini", "Option.ini",
                              "Permissions.ini", "UtilityForMobileLanguage.ini"})
            copyShipped(f);
        orva = std::make_unique<TOrvaVar>();
        ctx.orva = orva.get();
        ctx.g.current = {model, model, model, language, "USB", 256};
        orva->capabilities.refresh(model);
        previous = installSharedConnection(&shared);
    }
    ~FormSim() { installSharedConnection(previous); }
    void setLanguage(const char* id) { ctx.g.uiLanguageId = id; }

    BlockHandler* handler; // owned by the printer
    std::unique_ptr<TOrvaVar> orva;
    SharedConnection shared;
    SharedConnection* previous = nullptr;
};

template <typename T> T* child(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// Shows the form and lets its show handler run.
void showAndRead(QDialog& form) {
    form.show();
    QCoreApplication::processEvents();
}

} // namespace

// A user changes density, feeds and the Bluetooth name and presses Set: the printer's block holds
// exactly those changes with a correct checksum, and the form shows them when opened again.
TEST(Px40Form, SetWritesExactlyTheChangedRows) {
    FormSim sim("KV-PX40", 1);
    const QByteArray before = sim.handler->block();
    {
        T_frmParaSet_PX40 form;
        showAndRead(form);
        ASSERT_TRUE(form.hasBlock());
        EXPECT_EQ(sim.printer.commands().empty() ? QByteArray() : sim.printer.received().left(6), "ZZZCR\n");
        EXPECT_EQ(child<QLineEdit>(&form, "txtBTName")->text(), "Printer-001");
        EXPECT_EQ(child<QComboBox>(&form, "cmbDensity")->currentIndex(), 1);
        EXPECT_EQ(child<QLineEdit>(&form, "txtFirstPageFeed")->text(), "3");
        EXPECT_EQ(child<QComboBox>(&form, "ComboBox3")->currentText(), "2");
        EXPECT_EQ(child<QComboBox>(&form, "cmbStandBy")->currentText(), "30");
        EXPECT_EQ(child<QComboBox>(&form, "cmbCodepage")->currentText(), "Default");
        for (QLabel* l : form.findChildren<QLabel*>()) EXPECT_FALSE(l->text().isEmpty()) << l->objectName().toStdString();
        saveScreenshot(&form, "px40-en");

        child<QLineEdit>(&form, "txtBTName")->setText("Shop-7");
        child<QComboBox>(&form, "cmbDensity")->setCurrentIndex(2);
        child<QLineEdit>(&form, "txtFirstPageFeed")->setText("5");
        child<QLineEdit>(&form, "txtFeedAfterLocation")->setText("10");
        sim.printer.clearRecord();
        child<QPushButton>(&form, "btnSet")->click();
        EXPECT_FALSE(form.isVisible());
    }
    ASSERT_EQ(sim.prompts.texts(), QStringList{LangText("_ParaSet_OK")});
    EXPECT_EQ(sim.printer.received().left(6), "ZZZCW ");
    const QByteArray after = sim.handler->block();
    EXPECT_EQ(sim.handler->refusedWrites(), 0);
    EXPECT_TRUE(BlockExchange::checksumMatches(after));
    QByteArray expected = before;
    expected.replace(10, 16, QByteArray("Shop-7").leftJustified(16, '\0'));
    expected[42] = 4;
    L::writeU16(expected, 140, 120);
    L::writeU16(expected, 138, 240);
    BlockExchange::storeChecksum(expected);
    EXPECT_EQ(after, expected);

    T_frmParaSet_PX40 again;
    showAndRead(again);
    EXPECT_EQ(child<QLineEdit>(&again, "txtBTName")->text(), "Shop-7");
    EXPECT_EQ(child<QComboBox>(&again, "cmbDensity")->currentIndex(), 2);
    EXPECT_EQ(child<QLineEdit>(&again, "txtFirstPageFeed")->text(), "5");
    EXPECT_EQ(child<QLineEdit>(&again, "txtFeedAfterLocation")->text(), "10");
}

TEST(Px40Form, ChineseScreenshot) {
    FormSim sim("KV-PX40", 1);
    sim.setLanguage("2052");
    T_frmParaSet_PX40 form;
    showAndRead(form);
    ASSERT_TRUE(form.hasBlock());
    EXPECT_EQ(form.windowTitle(), LangText("_ParaSet"));
    for (QLabel* l : form.findChildren<QLabel*>()) EXPECT_FALSE(l->text().isEmpty()) << l->objectName().toStdString();
    saveScreenshot(&form, "px40-zh");
}

// Read failures: the error box with the result text, then the form closes 100 ms later, controls empty.
TEST(Px40Form, ReadFailuresCloseTheForm) {
    struct Case {
        BlockHandler::Fault fault;
        const char* key;
    } cases[] = {{BlockHandler::Fault::WrongFirstByte, "_Err_ReadData"},
                 {BlockHandler::Fault::WrongChecksum, "_Err_CheckSum"},
                 {BlockHandler::Fault::ShortBlock, "_Err_ReadData"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        FormSim sim("KV-PX40", 1);
        sim.handler->setFault(c.fault);
        T_frmParaSet_PX40 form;
        showAndRead(form);
        EXPECT_FALSE(form.hasBlock());
        ASSERT_EQ(sim.prompts.boxes.size(), 1u);
        EXPECT_EQ(sim.prompts.boxes[0].text, LangText(c.key));
        EXPECT_EQ(sim.prompts.boxes[0].icon, Prompts::Icon::Error);
        EXPECT_TRUE(child<QLineEdit>(&form, "txtBTName")->text().isEmpty());
        auto* timer = form.findChild<QTimer*>("Timer1");
        ASSERT_NE(timer, nullptr);
        EXPECT_TRUE(timer->isActive());
        EXPECT_EQ(timer->interval(), 100);
        form.Timer1Timer();
        EXPECT_FALSE(form.isVisible());
    }
}

// Creation and opening failures keep the form open; Set then writes nothing and says nothing was read.
TEST(Px40Form, NothingReadMeansNothingWritten) {
    struct Case {
        const char* name;
        QString sdkModel;
        bool busy;
        QString prefix;
    } cases[] = {{"create", "", false, "_Err_CreatePrinter"}, {"open", "KV-PX40", true, "_Err_OpenPort"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FormSim sim("KV-PX40", 1);
        sim.ctx.g.current.sdkModel = c.sdkModel;
        if (c.busy) sim.printer.setFault(VirtualPrinter::Fault::BusyPort);
        T_frmParaSet_PX40 form;
        showAndRead(form);
        ASSERT_EQ(sim.prompts.boxes.size(), 1u);
        EXPECT_TRUE(sim.prompts.boxes[0].text.startsWith(LangText(c.prefix) + ":"));
        EXPECT_FALSE(form.findChild<QTimer*>("Timer1")->isActive());
        child<QLineEdit>(&form, "txtBTPWD")->setText("1234");
        child<QPushButton>(&form, "btnSet")->click();
        EXPECT_TRUE(form.isVisible());
        ASSERT_EQ(sim.prompts.boxes.size(), 2u);
        EXPECT_EQ(sim.prompts.boxes[1].text, LangText("FormParaSet_PX40_MSGNothingRead"));
        EXPECT_TRUE(sim.printer.received().isEmpty());
    }
}

TEST(Px40Form, PinMustHaveFourCharacters) {
    FormSim sim("KV-PX40", 1);
    T_frmParaSet_PX40 form;
    showAndRead(form);
    sim.printer.clearRecord();
    child<QLineEdit>(&form, "txtBTPWD")->setText("123");
    child<QLineEdit>(&form, "txtBTName")->setText("Kept");
    child<QPushButton>(&form, "btnSet")->click();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(sim.prompts.texts(), QStringList{LangText("_Err_BTPWD_Len")});
    EXPECT_TRUE(sim.printer.received().isEmpty());
    EXPECT_EQ(child<QLineEdit>(&form, "txtBTName")->text(), "Kept");
}

// A PIN the permission locks is neither checked nor written.
TEST(Px40Form, LockedPinIsKept) {
    FormSim sim("KV-PX40", 1);
    sim.orva->permissions.setValue("0102020001", 2);
    const QByteArray before = sim.handler->block();
    T_frmParaSet_PX40 form;
    showAndRead(form);
    auto* pin = child<QLineEdit>(&form, "txtBTPWD");
    EXPECT_FALSE(pin->isEnabled());
    EXPECT_TRUE(child<QLineEdit>(&form, "txtSupport_BTPWD")->text().endsWith(")"));
    pin->setText("12");
    child<QPushButton>(&form, "btnSet")->click();
    EXPECT_EQ(sim.prompts.texts(), QStringList{LangText("_ParaSet_OK")});
    EXPECT_EQ(sim.handler->block().mid(28, 6), before.mid(28, 6));
}

TEST(Px40Form, NumericFieldsAreCheckedOnLeaving) {
    FormSim sim("KV-PX40", 1);
    T_frmParaSet_PX40 form;
    showAndRead(form);
    struct {
        const char* typed;
        const char* result;
    } cases[] = {{"12", "10"}, {"-3", "0"}, {"", "0"}, {" 7", "7"}, {"10", "10"}};
    for (const char* name : {"txtFirstPageFeed", "txtFeedAfterLocation"}) {
        auto* e = child<QLineEdit>(&form, name);
        for (auto c : cases) {
            e->setText(c.typed);
            emit e->editingFinished();
            EXPECT_EQ(e->text(), c.result) << name << " " << c.typed;
        }
    }
}

TEST(Px40Form, KeyFilters) {
    FormSim sim("KV-PX40", 1);
    T_frmParaSet_PX40 form;
    showAndRead(form);
    struct {
        const char* control;
        const char* typed;
        const char* kept;
    } cases[] = {{"txtBTPWD", "1a2-3", "123"}, {"txtBTName", "A b~", "Ab~"}, {"txtFirstPageFeed", "-x1", "-1"}};
    for (auto c : cases) {
        auto* e = child<QLineEdit>(&form, c.control);
        e->clear();
        QTest::keyClicks(e, c.typed);
        EXPECT_EQ(e->text(), c.kept) << c.control;
    }
}

TEST(Px40Form, RowRules) {
    FormSim sim("KV-PX40", 1);
    QByteArray b = sim.handler->block();
    b[147] = 0;          // the name may not be changed
    b[42] = 9;           // density outside the list
    L::writeU16(b, 36, 600); // 10 hours: no item
    b[45] = 67;          // "CP790" is not in the PX40 list
    b[64] = 11;
    BlockExchange::storeChecksum(b);
    sim.handler->setBlock(b);
    T_frmParaSet_PX40 form;
    showAndRead(form);
    EXPECT_TRUE(child<QLineEdit>(&form, "txtBTName")->isReadOnly());
    EXPECT_EQ(child<QComboBox>(&form, "cmbDensity")->currentIndex(), 0);
    EXPECT_EQ(child<QComboBox>(&form, "ComboBox3")->currentText(), "10");
    EXPECT_EQ(child<QComboBox>(&form, "cmbCodepage")->currentIndex(), 0);
    EXPECT_EQ(child<QComboBox>(&form, "cmbInternationalCharacter")->currentText(), QString::fromUtf8("Spain Ⅱ"));
    child<QPushButton>(&form, "btnSet")->click();
    const QByteArray after = sim.handler->block();
    EXPECT_EQ(L::readU16(after, 36), 600); // kept unless the user picks another item
    EXPECT_EQ(after[42], 2);               // the shown first item is what is written
    EXPECT_EQ(after[45], 0);
}

TEST(CodepageForm, WireBytesByCommandLanguage) {
    struct Case {
        const char* model;
        int language;
        int items; // the base list, or "KV-PX_RK20" for the PX40 and RK20 families
        QByteArray sent;
    } cases[] = {{"GB5-II", 0, 46, QByteArray("\x1B\x74\x02", 3)},
                 {"KV-RK20", 3, 45, "! 0 0 200 300 1\r\nCOUNTRY PC850(Multilingual)\r\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        FormSim sim(c.model, c.language);
        sim.shared.LibCreate(SharedConnection::libFor(c.language), c.model);
        T_frmSetCodepage form;
        showAndRead(form);
        auto* list = child<QComboBox>(&form, "cmbCodepage");
        EXPECT_EQ(list->count(), c.items);
        list->setCurrentText("PC850(Multilingual)");
        child<QPushButton>(&form, "btnSet")->click();
        EXPECT_EQ(sim.printer.received(), c.sent);
        EXPECT_EQ(sim.prompts.texts(), QStringList{LangText("_ParaSet_OK")});
        form.reject();
        EXPECT_FALSE(sim.printer.connected());
    }
}

TEST(ArabicForm, ReadsAndSetsTheMode) {
    FormSim sim("KV-PX40", 1);
    sim.shared.LibCreate(SharedConnection::Tspl, "KV-PX40");
    sim.printer.update([](SimState& s) { s.keyZone.values["arabic_mode"] = "3"; });
    T_frmSetArabic form;
    showAndRead(form);
    EXPECT_TRUE(child<QRadioButton>(&form, "rdoTrans4")->isChecked());
    child<QRadioButton>(&form, "rdoTrans3")->setChecked(true);
    sim.printer.clearRecord();
    child<QPushButton>(&form, "btnSet")->click();
    EXPECT_EQ(sim.printer.received(),
              QByteArray("\x1B\x1C\x26\x20\x56\x31\x20", 7) + "setval \"arabic_mode\" \"2\"\r\n");
    ASSERT_EQ(sim.prompts.boxes.size(), 1u);
    EXPECT_EQ(sim.prompts.boxes[0].title, LangText("_MSG_Title_Warn"));
    EXPECT_EQ(sim.prompts.boxes[0].text, LangText("_ParaSet_OK") + "\r\n" + LangText("_Msg_RestarPrinter"));
}
