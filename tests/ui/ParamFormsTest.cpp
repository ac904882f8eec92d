/*
 * Tests the KV-PX40 parameter form and the code-page and Arabic-mode tools against a virtual
 * printer whose BlockHandler holds a parameter block with a checksum. FormSim builds that printer,
 * copies the shipped configuration files, makes the model the current printer and installs its own
 * SharedConnection for the forms, putting the previous one back when it goes. The Px40 tests read
 * the block when the form is shown, check what the controls show, then press Set and compare the
 * block written back byte for byte, recomputing the checksum with BlockExchange. The tool tests
 * compare the exact bytes sent and the boxes shown.
 */
#include "BlockHandler.h"
#include "Screenshot.h"
#include "app/TOrvaVar.h"
#include "device/BlockExchange.h"
#include "device/SharedConnection.h"
#include "params/BlockRows.h"
#include "params/ui/T_frmParaSet_PX40.h"
#include "support/SimApp.h"
#include "tools/ui/T_frmSetArabic.h"
#include "tools/ui/T_frmSetCodepage.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
// A virtual printer of `model` behind the shared connection, the shipped configuration and the tool
// state with the model selected.
class FormSim : public SimApp {
public:
    // Creates the BlockHandler from the model's profile and registers it with the printer; the raw
    // `handler` pointer is kept for tests to read, replace and fault the block.
    explicit FormSim(const QString& model, int language)
        : SimApp(model), handler(new BlockHandler(*findProfile(model))) {
        printer.registerHandler(std::unique_ptr<ProtocolHandler>(handler));
        for (const char* f : {"PrinterTypeList_Mobile.ini", "ProtocolType.ini", "PrinterMap.ini",
                              "Option.ini", "Permissions.ini", "UtilityForMobileLanguage.ini"})
            copyShipped(f);
        orva = std::make_unique<TOrvaVar>();
        ctx.orva = orva.get();
        // The model fills the three name fields, with the given command language and a USB port.
        ctx.g.current = {model, model, model, language, "USB", 256};
        // Loads this model's capabilities into the tool state.
        orva->capabilities.refresh(model);
        // Installs `shared` for the forms and keeps what was installed before; the destructor puts
        // that back before `shared` is destroyed.
        previous = installSharedConnection(&shared);
    }
    ~FormSim() { installSharedConnection(previous); }
    void setLanguage(const char* id) { ctx.g.uiLanguageId = id; }

    BlockHandler* handler; // owned by the printer
    std::unique_ptr<TOrvaVar> orva;
    SharedConnection shared;
    SharedConnection* previous = nullptr;
};

// Records a test failure naming the control when it is missing; the null pointer is still returned
// to the caller.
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
    // The block before any form reads it, the base for the expected result.
    const QByteArray before = sim.handler->block();
    {
        T_frmParaSet_PX40 form;
        showAndRead(form);
        ASSERT_TRUE(form.hasBlock());
        // The first six bytes the printer got must be this request; when it got no commands at
        // all, an empty array is compared and the check fails.
        EXPECT_EQ(sim.printer.commands().empty() ? QByteArray() : sim.printer.received().left(6), "ZZZCR\n");
        EXPECT_EQ(child<QLineEdit>(&form, "txtBTName")->text(), "Printer-001");
        EXPECT_EQ(child<QComboBox>(&form, "cmbDensity")->currentIndex(), 1);
        EXPECT_EQ(child<QLineEdit>(&form, "txtFirstPageFeed")->text(), "3");
        EXPECT_EQ(child<QComboBox>(&form, "ComboBox3")->currentText(), "2");
        EXPECT_EQ(child<QComboBox>(&form, "cmbStandBy")->currentText(), "30");
        EXPECT_EQ(child<QComboBox>(&form, "cmbCodepage")->currentText(), "Default");
        for (QLabel* l : form.findChildren<QLabel*>())
            EXPECT_FALSE(l->text().isEmpty()) << l->objectName().toStdString();
        saveScreenshot(&form, "px40-en");

        child<QLineEdit>(&form, "txtBTName")->setText("Shop-7");
        child<QComboBox>(&form, "cmbDensity")->setCurrentIndex(2);
        child<QLineEdit>(&form, "txtFirstPageFeed")->setText("5");
        child<QLineEdit>(&form, "txtFeedAfterLocation")->setText("10");
        // Only what Set sends is kept in the record.
        sim.printer.clearRecord();
        child<QPushButton>(&form, "btnSet")->click();
        // A successful Set closes the form.
        EXPECT_FALSE(form.isVisible());
    }
    // Exactly one box, the success text; the form's scope has ended by now.
    ASSERT_EQ(sim.prompts.texts(), QStringList{LangText("_ParaSet_OK")});
    EXPECT_EQ(sim.printer.received().left(6), "ZZZCW ");
    const QByteArray after = sim.handler->block();
    EXPECT_EQ(sim.handler->refusedWrites(), 0);
    EXPECT_TRUE(BlockExchange::checksumMatches(after));
    // Starts from the old block and applies only the four edits: the name padded with zeros to 16
    // bytes at offset 10, density index 2 as byte 4 at 42, and the feeds as 16-bit values, 5 as
    // 120 at 140 and 10 as 240 at 138, so each feed unit is 24 in the block.
    QByteArray expected = before;
    expected.replace(10, 16, QByteArray("Shop-7").leftJustified(16, '\0'));
    expected[42] = 4;
    BlockRows::putU16(expected, 140, 120);
    BlockRows::putU16(expected, 138, 240);
    BlockExchange::storeChecksum(expected);
    // Comparing the whole block proves no other byte changed.
    EXPECT_EQ(after, expected);

    // A second form reads the block again and must show the new values.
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
    for (QLabel* l : form.findChildren<QLabel*>())
        EXPECT_FALSE(l->text().isEmpty()) << l->objectName().toStdString();
    saveScreenshot(&form, "px40-zh");
}

// Read failures: the error box with the result text, then the form closes 100 ms later, controls empty.
TEST(Px40Form, ReadFailuresCloseTheForm) {
    // Each block fault paired with the text key its error box must show; only a wrong checksum has
    // its own key.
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
        // No block is kept after a failed read, and the controls stay empty.
        EXPECT_FALSE(form.hasBlock());
        ASSERT_EQ(sim.prompts.boxes.size(), 1u);
        EXPECT_EQ(sim.prompts.boxes[0].text, LangText(c.key));
        EXPECT_EQ(sim.prompts.boxes[0].icon, Prompts::Icon::Error);
        EXPECT_TRUE(child<QLineEdit>(&form, "txtBTName")->text().isEmpty());
        auto* timer = form.findChild<QTimer*>("Timer1");
        ASSERT_NE(timer, nullptr);
        EXPECT_TRUE(timer->isActive());
        EXPECT_EQ(timer->interval(), 100);
        // Calls the timer's handler directly instead of waiting 100 ms; it closes the form.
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
        // Unlike after a read failure, no close is scheduled.
        EXPECT_FALSE(form.findChild<QTimer*>("Timer1")->isActive());
        // A valid four-digit PIN, so the only reason Set can refuse is that nothing was read.
        child<QLineEdit>(&form, "txtBTPWD")->setText("1234");
        child<QPushButton>(&form, "btnSet")->click();
        EXPECT_TRUE(form.isVisible());
        ASSERT_EQ(sim.prompts.boxes.size(), 2u);
        EXPECT_EQ(sim.prompts.boxes[1].text, LangText("FormParaSet_PX40_MSGNothingRead"));
        // The record was never cleared, so this also shows that nothing went out while opening.
        EXPECT_TRUE(sim.printer.received().isEmpty());
    }
}

TEST(Px40Form, PinMustHaveFourCharacters) {
    FormSim sim("KV-PX40", 1);
    T_frmParaSet_PX40 form;
    showAndRead(form);
    sim.printer.clearRecord();
    // Three digits, one short.
    child<QLineEdit>(&form, "txtBTPWD")->setText("123");
    child<QLineEdit>(&form, "txtBTName")->setText("Kept");
    child<QPushButton>(&form, "btnSet")->click();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(sim.prompts.texts(), QStringList{LangText("_Err_BTPWD_Len")});
    EXPECT_TRUE(sim.printer.received().isEmpty());
    // The refusal leaves the other edits as typed.
    EXPECT_EQ(child<QLineEdit>(&form, "txtBTName")->text(), "Kept");
}

// A PIN the permission locks is neither checked nor written.
TEST(Px40Form, LockedPinIsKept) {
    FormSim sim("KV-PX40", 1);
    // This permission entry at 2 disables the PIN edit.
    sim.orva->permissions.setValue("0102020001", 2);
    const QByteArray before = sim.handler->block();
    T_frmParaSet_PX40 form;
    showAndRead(form);
    auto* pin = child<QLineEdit>(&form, "txtBTPWD");
    EXPECT_FALSE(pin->isEnabled());
    EXPECT_TRUE(child<QLineEdit>(&form, "txtSupport_BTPWD")->text().endsWith(")"));
    // Two digits would be refused if the PIN were checked.
    pin->setText("12");
    child<QPushButton>(&form, "btnSet")->click();
    EXPECT_EQ(sim.prompts.texts(), QStringList{LangText("_ParaSet_OK")});
    // The six PIN bytes from offset 28 are as they were before.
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
            // Emitted by hand in place of the focus leaving the field.
            emit e->editingFinished();
            EXPECT_EQ(e->text(), c.result) << name << " " << c.typed;
        }
    }
}

// Typed and pasted text pass the same filters; a bad value that reaches an edited field anyway is
// refused on Set with the field's message and focus, and nothing is written.
TEST(Px40Form, FiltersSeeTypedAndPastedText) {
    FormSim sim("KV-PX40", 1);
    T_frmParaSet_PX40 form;
    form.show();
    QCoreApplication::processEvents();
    struct {
        const char* control;
        const char* typed;
        const char* kept;
    } typed[] = {
        {"txtBTPWD", "1a2-3", "123"}, {"txtBTName", "A b~", "Ab~"}, {"txtFirstPageFeed", "-x1", "-1"}};
    for (auto c : typed) {
        auto* e = child<QLineEdit>(&form, c.control);
        e->clear();
        QTest::keyClicks(e, c.typed);
        EXPECT_EQ(e->text(), c.kept) << c.control;
    }
    struct {
        const char* control;
        const char* pasted;
    } pasted[] = {{"txtBTPWD", "4 di"}, {"txtBTName", "Up to 12 cha"}, {"txtFirstPageFeed", "5mm"}};
    for (auto c : pasted) {
        auto* e = child<QLineEdit>(&form, c.control);
        e->clear();
        QGuiApplication::clipboard()->setText(c.pasted);
        e->paste();
        EXPECT_EQ(e->text(), "") << c.control;
    }
}

TEST(Px40Form, SetRefusesABadEditedField) {
    // A PIN with non-digits and a five-digit PIN both get the PIN length message; a name with
    // spaces and a 13-character name get the name message.
    struct {
        const char* control;
        const char* text;
        const char* key;
    } refused[] = {{"txtBTPWD", "4 di", "_Err_BTPWD_Len"},
                   {"txtBTPWD", "12345", "_Err_BTPWD_Len"},
                   {"txtBTName", "Up to 12 cha", "FormParaSet_PX40_MSGBadBTName"},
                   {"txtBTName", "ThirteenChars", "FormParaSet_PX40_MSGBadBTName"}};
    for (auto c : refused) {
        SCOPED_TRACE(c.text);
        // A fresh FormSim for each case, so the box list starts empty.
        FormSim sim("KV-PX40", 1);
        T_frmParaSet_PX40 form;
        form.show();
        QCoreApplication::processEvents();
        ASSERT_TRUE(form.hasBlock());
        sim.printer.clearRecord();
        auto* e = child<QLineEdit>(&form, c.control);
        // Lifts the edit's length limit so the overlong texts can be set at all.
        e->setMaxLength(32);
        e->setText(c.text); // what a paste that slipped past the edit would leave
        child<QPushButton>(&form, "btnSet")->click();
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(sim.prompts.texts(), QStringList{LangText(c.key)});
        EXPECT_TRUE(sim.printer.received().isEmpty());
        // Set puts the focus on the refused field.
        EXPECT_EQ(QApplication::focusWidget(), e);
    }
}

// A block full of values that no list item shows: each is shown as an extra item, and Set without an
// edit writes the block back byte for byte.
TEST(Px40Form, SetWithoutEditsWritesTheBlockBackUnchanged) {
    struct Row {
        int at;
        QByteArray bytes;
        const char* control; // the control that shows it, and what it shows
        const char* shown;
    };
    // Values no list item holds, written at these offsets; the feeds and sleep time are shown in
    // whole units, 288 / 24 as 12, 25 / 24 as 1 and 406 minutes as 6 hours.
    const Row odd[] = {
        {10, QByteArray("Shop 1 PX40\0\0\0\0\0", 16), "txtBTName", "Shop"},
        {28, QByteArray("12\0\0\x07\x09", 6), "txtBTPWD", "12"},
        {34, QByteArray("\x0F\x2A", 2), "cmbStandBy", "15"},
        {36, QByteArray("\x96\x01", 2), "ComboBox3", "6"}, // 406 minutes: 6 h and a remainder
        {42, QByteArray("\x09", 1), "cmbDensity", "9"},
        {45, QByteArray("\x43", 1), "cmbCodepage", "CP790"},
        {64, QByteArray("\x14", 1), "cmbInternationalCharacter", "20"},
        {78, QByteArray("\x07", 1), "cmbPaperType", "7"},
        {88, QByteArray("\x02", 1), "chkSimplePairing", nullptr},
        {138, QByteArray("\x19\x00", 2), "txtFeedAfterLocation", "1"}, // 25 dots
        {140, QByteArray("\x20\x01", 2), "txtFirstPageFeed", "12"},    // 288 dots: beyond 10 mm
        {161, QByteArray("\xFF", 1), "ComboBox2", "255"},
        {238, QByteArray("\x02", 1), "ComboBox1", "2"},
    };
    FormSim sim("KV-PX40", 1);
    QByteArray block = sim.handler->block();
    for (const Row& r : odd)
        block.replace(r.at, r.bytes.size(), r.bytes);
    block[147] = 1; // the name may be changed (its edit is live)
    BlockExchange::storeChecksum(block);
    sim.handler->setBlock(block);

    {
        T_frmParaSet_PX40 form;
        showAndRead(form);
        ASSERT_TRUE(form.hasBlock());
        for (const Row& r : odd) {
            // The pairing check box has no text to compare.
            if (!r.shown) continue;
            QWidget* w = child<QWidget>(&form, r.control);
            const QString text = qobject_cast<QComboBox*>(w) ? static_cast<QComboBox*>(w)->currentText()
                                                             : static_cast<QLineEdit*>(w)->text();
            EXPECT_EQ(text, r.shown) << r.control;
        }
        child<QPushButton>(&form, "btnSet")->click();
        EXPECT_EQ(sim.prompts.texts(), QStringList{LangText("_ParaSet_OK")});
        // Set without edits must return every byte, including those that no item shows.
        EXPECT_EQ(sim.handler->block(), block);
    }

    // Changing one row writes that row alone; going to another item and back changes nothing.
    T_frmParaSet_PX40 again;
    showAndRead(again);
    auto* sleep = child<QComboBox>(&again, "cmbStandBy");
    // Moves to another item and back to the odd value, which must leave the sleep bytes as read.
    sleep->setCurrentIndex(2);
    sleep->setCurrentText("15");
    // Index 1 is written as 3, just as index 2 was written as 4 above, so only byte 42 and the
    // checksum change.
    child<QComboBox>(&again, "cmbDensity")->setCurrentIndex(1);
    child<QPushButton>(&again, "btnSet")->click();
    QByteArray expected = block;
    expected[42] = 3;
    BlockExchange::storeChecksum(expected);
    EXPECT_EQ(sim.handler->block(), expected);
}

// After a failed open nothing looks read: no item selected, every edit empty.
TEST(Px40Form, NothingReadShowsEmptyControls) {
    FormSim sim("KV-PX40", 1);
    sim.printer.setFault(VirtualPrinter::Fault::BusyPort);
    T_frmParaSet_PX40 form;
    showAndRead(form);
    ASSERT_FALSE(form.hasBlock());
    // Every list shows no item when nothing was read.
    for (QComboBox* c : form.findChildren<QComboBox*>())
        EXPECT_EQ(c->currentIndex(), -1) << c->objectName().toStdString();
    for (const char* name : {"txtBTName", "txtBTPWD", "txtFirstPageFeed", "txtFeedAfterLocation"})
        EXPECT_TRUE(child<QLineEdit>(&form, name)->text().isEmpty()) << name;
}

// Lists are as wide as their longest item; range and unit notes sit right beside their controls.
TEST(Px40Form, Layout) {
    FormSim sim("KV-PX40", 1);
    T_frmParaSet_PX40 form;
    showAndRead(form);
    auto* codepage = child<QComboBox>(&form, "cmbCodepage");
    int longest = 0;
    // The widest item text in the control's own font.
    for (int i = 0; i < codepage->count(); ++i)
        longest = std::max(longest, codepage->fontMetrics().horizontalAdvance(codepage->itemText(i)));
    EXPECT_GE(codepage->width(), longest);
    for (auto [control, note] : {std::pair{"txtFirstPageFeed", "lblFirstPageFeedUnit"},
                                 std::pair{"txtFeedAfterLocation", "lblFeedAfterLocationUnit"},
                                 std::pair{"cmbStandBy", "lblStandByUnit"}}) {
        const QRect c = child<QWidget>(&form, control)->geometry();
        const QRect n = child<QWidget>(&form, note)->geometry();
        // The note's left edge lies at most 20 pixels past the control's right edge.
        EXPECT_LE(n.left() - c.right(), 20) << note;
    }
}

TEST(Px40Form, RowRules) {
    FormSim sim("KV-PX40", 1);
    QByteArray b = sim.handler->block();
    b[147] = 0;                    // the name may not be changed
    BlockRows::putU16(b, 36, 600); // 10 hours: no item
    // Value 11 in the international-character row.
    b[64] = 11;
    BlockExchange::storeChecksum(b);
    sim.handler->setBlock(b);
    T_frmParaSet_PX40 form;
    showAndRead(form);
    EXPECT_TRUE(child<QLineEdit>(&form, "txtBTName")->isReadOnly());
    EXPECT_EQ(child<QComboBox>(&form, "ComboBox3")->currentText(), "10");
    EXPECT_EQ(child<QComboBox>(&form, "cmbInternationalCharacter")->currentText(),
              QString::fromUtf8("Spain Ⅱ"));
    child<QComboBox>(&form, "ComboBox3")->setCurrentText("3");
    // 3 hours is written as 180 minutes.
    child<QPushButton>(&form, "btnSet")->click();
    EXPECT_EQ(BlockRows::u16At(sim.handler->block(), 36), 180);
}

TEST(CodepageForm, WireBytesByCommandLanguage) {
    // GB5-II uses command language 0 and the 46-item base list; the KV-RK20 uses language 3 and a
    // 45-item list.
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
        // Creates the library for the case's command language on the shared connection before the
        // form opens.
        sim.shared.LibCreate(SharedConnection::libFor(c.language), c.model);
        T_frmSetCodepage form;
        showAndRead(form);
        auto* list = child<QComboBox>(&form, "cmbCodepage");
        EXPECT_EQ(list->count(), c.items);
        list->setCurrentText("PC850(Multilingual)");
        child<QPushButton>(&form, "btnSet")->click();
        EXPECT_EQ(sim.printer.received(), c.sent);
        EXPECT_EQ(sim.prompts.texts(), QStringList{LangText("_ParaSet_OK")});
        // Closing the dialog disconnects the printer.
        form.reject();
        EXPECT_FALSE(sim.printer.connected());
    }
}

TEST(ArabicForm, ReadsAndSetsTheMode) {
    FormSim sim("KV-PX40", 1);
    sim.shared.LibCreate(SharedConnection::Tspl, "KV-PX40");
    // The printer reports mode 3.
    sim.printer.update([](SimState& s) { s.keyZone.values["arabic_mode"] = "3"; });
    T_frmSetArabic form;
    showAndRead(form);
    EXPECT_TRUE(child<QRadioButton>(&form, "rdoTrans4")->isChecked());
    // Items map to mode values one below their number: rdoTrans4 showed 3, and rdoTrans3 sends 2.
    child<QRadioButton>(&form, "rdoTrans3")->setChecked(true);
    sim.printer.clearRecord();
    child<QPushButton>(&form, "btnSet")->click();
    EXPECT_EQ(sim.printer.received(),
              QByteArray("\x1B\x1C\x26\x20\x56\x31\x20", 7) + "setval \"arabic_mode\" \"2\"\r\n");
    ASSERT_EQ(sim.prompts.boxes.size(), 1u);
    EXPECT_EQ(sim.prompts.boxes[0].title, LangText("_MSG_Title_Warn"));
    // The one box is a warning whose text is the success line and the restart line joined by CR
    // LF.
    EXPECT_EQ(sim.prompts.boxes[0].text, LangText("_ParaSet_OK") + "\r\n" + LangText("_Msg_RestarPrinter"));
}

// A printer whose answer matches no mode leaves every item unselected; Set then says so and sends nothing.
TEST(ArabicForm, NothingSelectedSendsNothing) {
    FormSim sim("KV-PX40", 1);
    sim.shared.LibCreate(SharedConnection::Tspl, "KV-PX40");
    // 7 matches none of the items.
    sim.printer.update([](SimState& s) { s.keyZone.values["arabic_mode"] = "7"; });
    T_frmSetArabic form;
    showAndRead(form);
    for (QRadioButton* item : form.findChildren<QRadioButton*>())
        EXPECT_FALSE(item->isChecked());
    sim.printer.clearRecord();
    child<QPushButton>(&form, "btnSet")->click();
    EXPECT_TRUE(sim.printer.received().isEmpty());
    EXPECT_EQ(sim.prompts.texts(), QStringList{LangText("FormSetArabic_MSGNoneSelected")});
}

// The code-page dialog opens over the middle of the main window, at its final size.
TEST(CodepageForm, OpensCentredOnTheMainWindow) {
    FormSim sim("GB5-II", 0);
    sim.shared.LibCreate(SharedConnection::Esc, "GB5-II");
    QWidget main;
    // A 503 by 600 main window at 200,150, shown so its frame has a place on screen.
    main.setGeometry(200, 150, 503, 600);
    main.show();
    T_frmSetCodepage form(&main);
    showAndRead(form);
    const QSize shown = form.size();
    // The size at show time must already be the size hint grown to the minimum size hint.
    EXPECT_EQ(shown, form.sizeHint().expandedTo(form.minimumSizeHint())) << "sized before it appeared";
    const QPoint offset = form.frameGeometry().center() - main.frameGeometry().center();
    // The two centres may differ by at most 4 pixels in x and y together.
    EXPECT_LE(offset.manhattanLength(), 4);
    form.reject();
}
