/*
 * Drives each block-parameter dialog against a virtual block printer. BlockSim installs a
 * BlockHandler for the model, copies the shipped configuration files, selects the model in the
 * tool state and puts its SharedConnection in place for the form to use. Each test builds a
 * BlockParamForm from the form class's table and layout and shows it so it reads the block. It
 * then edits widgets, clicks btnSet and compares the handler's block with blockWith's expected
 * bytes and the prompts shown.
 */
#include "BlockHandler.h"
#include "Screenshot.h"
#include "app/TOrvaVar.h"
#include "device/BlockExchange.h"
#include "device/SharedConnection.h"
#include "params/BlockFormTables.h"
#include "params/ui/BlockParamForm.h"
#include "support/SimApp.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
// A virtual block printer of `model` behind the shared connection, the shipped configuration and the
// tool state with the model selected (its ESC printer object created, as the selection does).
class BlockSim : public SimApp {
public:
    // The handler is kept as a raw pointer so tests can reach its block and faults. Ownership
    // passes to the printer on the next line.
    explicit BlockSim(const QString& model) : SimApp(model), handler(new BlockHandler(*findProfile(model))) {
        printer.registerHandler(std::unique_ptr<ProtocolHandler>(handler));
        for (const char* f : {"PrinterTypeList_Mobile.ini", "ProtocolType.ini", "PrinterMap.ini",
                              "Option.ini", "Permissions.ini", "UtilityForMobileLanguage.ini"})
            copyShipped(f);
        // ctx.orva points into this member, so the context is only usable while this BlockSim
        // lives.
        orva = std::make_unique<TOrvaVar>();
        ctx.orva = orva.get();
        const int language = findProfile(model)->language;
        // The current model must be set before the capabilities refresh and the connection install
        // below, which both act on this model.
        ctx.g.current = {model, model, model, language, "USB", findProfile(model)->blockSize};
        orva->capabilities.refresh(model);
        // The previous connection is kept so the destructor can put it back. Tests create a
        // BlockSim per case, and each one restores what it replaced.
        previous = installSharedConnection(&shared);
        // Only ESC models (language 0) get their printer object created here, as selecting such a
        // model does.
        if (language == 0) shared.LibCreate(SharedConnection::Esc, model);
    }
    ~BlockSim() { installSharedConnection(previous); }

    // The block with `bytes` at `at` and a fresh checksum.
    QByteArray blockWith(std::initializer_list<std::pair<int, QByteArray>> changes) const {
        // The block starts from whatever the handler holds now, so every byte not named stays as
        // it is. Each replacement keeps the length, so offsets do not move. The checksum is stored
        // last because any change makes the old one wrong.
        QByteArray b = handler->block();
        for (const auto& [at, bytes] : changes)
            b.replace(at, bytes.size(), bytes);
        BlockExchange::storeChecksum(b);
        return b;
    }

    // This pointer is valid only as long as the printer that owns it.
    BlockHandler* handler; // owned by the printer
    std::unique_ptr<TOrvaVar> orva;
    SharedConnection shared;
    SharedConnection* previous = nullptr;
};

struct Form {
    const char* formClass;
    const char* model;
};
void PrintTo(const Form& f, std::ostream* os) {
    *os << f.formClass << " on " << f.model;
}
// The RK20 form runs on KV-RK21 and the VN15 form on KV-VN16. The VN10 form appears a second time
// on KV-VN11 to cover the OnlyChinese layout.
const Form kForms[] = {
    {"T_frmParaSet_VN10", "KV-VN10"}, {"T_frmParaSet_VN15", "KV-VN16"}, {"T_frmParaSet_GB51", "GB51"},
    {"T_frmParaSet_GB52", "GB52"},    {"T_frmParaSet_GB53", "GB53"},    {"T_frmParaSet_GB54", "GB54"},
    {"T_frmParaSet_GB55", "GB55"},    {"T_frmParaSet_GB56", "GB56"},    {"T_frmParaSet_RK20", "KV-RK21"},
    {"T_frmParaSet_VN10", "KV-VN11"}, // "OnlyChinese"
};

// The form class must have both a table and a layout, since both lookups are dereferenced
// directly.
std::unique_ptr<BlockParamForm> makeForm(const char* formClass) {
    const QString c = QString::fromLatin1(formClass);
    return std::make_unique<BlockParamForm>(*blockFormTable(c), *blockFormLayout(c));
}
// processEvents runs the events queued by show, so the block read is done before the caller checks
// hasBlock or the prompts.
void showAndRead(QDialog& form) {
    form.show();
    QCoreApplication::processEvents();
}
// A missing widget is a non-fatal failure and returns null, so callers that use the result check
// it with ASSERT_NE first, as MasksThePinUntilShown does.
template <typename T> T* child(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
}
// For example, GB53 in 1033 gives "block-gb53-en".
QString screenshotName(const Form& f, const char* lang) {
    return QStringLiteral("block-%1-%2").arg(QString::fromLatin1(f.model).toLower(), QLatin1String(lang));
}
} // namespace

class EveryBlockFormDialog : public ::testing::TestWithParam<Form> {};

// Every form reads its printer's block, fills every caption in both languages, and Set without a change
// writes back exactly the block read.
TEST_P(EveryBlockFormDialog, ReadsShowsAndWritesBackUnchanged) {
    const Form f = GetParam();
    // A fresh sim is built per language, so each pass starts with an untouched block and no
    // prompts.
    for (const char* lang : {"1033", "2052"}) {
        SCOPED_TRACE(lang);
        BlockSim sim(f.model);
        sim.ctx.g.uiLanguageId = lang;
        // The block is taken before the form exists, so the comparison after Set covers both the
        // read and the write.
        const QByteArray before = sim.handler->block();
        auto form = makeForm(f.formClass);
        showAndRead(*form);
        ASSERT_TRUE(form->hasBlock()) << sim.prompts.texts().join('|').toStdString();
        EXPECT_TRUE(sim.prompts.texts().isEmpty());
        // The values read must hold bt.name exactly once.
        EXPECT_EQ(form->readValues().count("bt.name"), 1u);
        for (QLabel* l : form->findChildren<QLabel*>())
            EXPECT_FALSE(l->text().isEmpty()) << l->objectName().toStdString();
        for (QGroupBox* g : form->findChildren<QGroupBox*>())
            EXPECT_FALSE(g->title().isEmpty()) << g->objectName().toStdString();
        saveScreenshot(form.get(), screenshotName(f, lang == QLatin1String("1033") ? "en" : "zh"));
        // Set with nothing changed must show only the OK prompt, leave the block byte-identical
        // and cause no refused writes.
        child<QPushButton>(form.get(), "btnSet")->click();
        EXPECT_EQ(sim.prompts.texts(), QStringList{LangText("_ParaSet_OK")});
        EXPECT_EQ(sim.handler->block(), before);
        EXPECT_EQ(sim.handler->refusedWrites(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, EveryBlockFormDialog, ::testing::ValuesIn(kForms),
                         [](const ::testing::TestParamInfo<Form>& info) {
                             // Dashes are dropped from the test names, so KV-VN10 becomes KVVN10.
                             // The two VN10 entries stay distinct because their models differ.
                             return QString::fromLatin1(info.param.model).remove('-').toStdString();
                         });

// The Bluetooth PIN is masked as in the Bluetooth dialog; "Show password" beside it shows it and hides it
// again.
TEST_P(EveryBlockFormDialog, MasksThePinUntilShown) {
    const Form f = GetParam();
    BlockSim sim(f.model);
    auto form = makeForm(f.formClass);
    showAndRead(*form);
    ASSERT_TRUE(form->hasBlock());
    auto* pin = child<QLineEdit>(form.get(), "txtBTPWD");
    auto* show = child<QCheckBox>(form.get(), "chkShowPwd");
    ASSERT_NE(pin, nullptr);
    ASSERT_NE(show, nullptr);
    EXPECT_EQ(pin->echoMode(), QLineEdit::Password);
    EXPECT_EQ(show->text(), LangText("Lang_ShowPwd"));
    EXPECT_FALSE(show->isChecked());
    show->setChecked(true);
    EXPECT_EQ(pin->echoMode(), QLineEdit::Normal);
    show->setChecked(false);
    EXPECT_EQ(pin->echoMode(), QLineEdit::Password);
}

// The demo's case: serial speed 4800, the infrared protocol, auto connect with a device class name.
TEST(BlockFormDialog, Gb53SetStoresExactlyTheChosenBytes) {
    BlockSim sim("GB53");
    auto form = makeForm("T_frmParaSet_GB53");
    showAndRead(*form);
    auto* device = child<QLineEdit>(form.get(), "txtDeviceName");
    // The device name edit stays disabled until auto connect is checked.
    EXPECT_FALSE(device->isEnabled()); // auto connect is off in the block
    child<QComboBox>(form.get(), "cmbBaudrate")->setCurrentText("4800");
    child<QComboBox>(form.get(), "cmbProtocol")->setCurrentText("IRComm");
    child<QCheckBox>(form.get(), "chkAutoConnect")->setChecked(true);
    EXPECT_TRUE(device->isEnabled());
    device->setText("Scanner01");
    // The expected block differs only at offsets 4, 6, 38 and 39 on. The name fills 15 bytes from
    // 39, so "Scanner01" is followed by six zero bytes.
    const QByteArray expected = sim.blockWith({{4, QByteArray(1, 5)},
                                               {6, QByteArray(1, 3)},
                                               {38, QByteArray(1, char(0x55))},
                                               {39, QByteArray("Scanner01").leftJustified(15, '\0')}});
    child<QPushButton>(form.get(), "btnSet")->click();
    EXPECT_EQ(sim.prompts.texts(), QStringList{LangText("_ParaSet_OK")});
    EXPECT_EQ(sim.handler->block(), expected);
}

// GB54's font list follows the printer's "font_language" reply; 8x16 also writes the height 16 at 82.
TEST(BlockFormDialog, Gb54FontListFollowsThePrinter) {
    // The reply sets the offered fonts and whether ComboBox1 is enabled. Reply "0" offers all four
    // fonts with that combo disabled, and "7" offers none.
    struct Case {
        const char* reply;
        QStringList fonts;
        bool languageMode;
    } cases[] = {{"0", {"12x24", "8x16", "9x17", "9x24"}, false},
                 {"1", {"12x24", "8x16"}, true},
                 {"4", {"12x24"}, true},
                 {"7", {}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        BlockSim sim("GB54");
        sim.printer.update([&](SimState& s) { s.keyZone.values["font_language"] = c.reply; });
        auto form = makeForm("T_frmParaSet_GB54");
        showAndRead(*form);
        ASSERT_TRUE(form->hasBlock());
        auto* fonts = child<QComboBox>(form.get(), "cmbEnglishFontMode");
        QStringList shown;
        for (int i = 0; i < fonts->count(); ++i)
            shown << fonts->itemText(i);
        // A stored font no item shows is shown as read (an extra item) rather than dropped.
        if (c.fonts.isEmpty())
            EXPECT_EQ(fonts->currentText(), "12");
        else
            EXPECT_EQ(shown, c.fonts);
        EXPECT_EQ(child<QComboBox>(form.get(), "ComboBox1")->isEnabled(), c.languageMode);
        // Only the cases that offer 8x16 go on to write. Choosing it stores 8 at 65 and 16 at 82.
        if (!c.fonts.contains("8x16")) continue;
        fonts->setCurrentText("8x16");
        child<QPushButton>(form.get(), "btnSet")->click();
        EXPECT_EQ(sim.handler->block(), sim.blockWith({{65, QByteArray(1, 8)}, {82, QByteArray(1, 16)}}));
    }
}

// RK20's PIN: exactly 4 digits, or 4 to 6 on the models of that list, each with its own message and note.
TEST(BlockFormDialog, Rk20PinLengths) {
    // KV-RK20 refuses five digits, and KV-RK21 refuses three but accepts five. Each refusal has
    // its own message key.
    struct Case {
        const char* model;
        const char* pin;
        const char* key; // the refusal's message, nullptr: accepted
    } cases[] = {{"KV-RK20", "12345", "Lang_All_00210063_16"},
                 {"KV-RK21", "123", "Lang_All_00210063_52"},
                 {"KV-RK21", "12345", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " " + c.pin);
        BlockSim sim(c.model);
        // The refusal text is the message with {0} replaced by the PIN caption, {1} by 4 and {2}
        // by 6.
        const QString message = c.key ? LangText(c.key)
                                            .replace("{0}", LangText("Lang_All_00210129_23"))
                                            .replace("{1}", "4")
                                            .replace("{2}", "6")
                                      : QString();
        const QByteArray before = sim.handler->block();
        auto form = makeForm("T_frmParaSet_RK20");
        showAndRead(*form);
        auto* pin = child<QLineEdit>(form.get(), "txtBTPWD");
        // The edit's limit is raised to 6 so it cannot shorten the PIN before Set checks its
        // length.
        pin->setMaxLength(6);
        pin->setText(c.pin);
        child<QPushButton>(form.get(), "btnSet")->click();
        if (message.isEmpty()) {
            // An accepted PIN is stored at 28 as its digits followed by one zero byte.
            EXPECT_EQ(sim.handler->block(), sim.blockWith({{28, QByteArray("12345\0", 6)}}));
            continue;
        }
        EXPECT_EQ(sim.prompts.texts(), QStringList{message});
        // A refused PIN leaves the form open and the block as it was.
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(sim.handler->block(), before);
    }
}

// GB56's address: "." moves to the next part; 192.168.1.5 is stored as twelve digits; an empty part is
// refused and nothing is written.
TEST(BlockFormDialog, Gb56IpAddressParts) {
    BlockSim sim("GB56");
    auto form = makeForm("T_frmParaSet_GB56");
    showAndRead(*form);
    auto* ip1 = child<QLineEdit>(form.get(), "txtIP1");
    EXPECT_EQ(ip1->text(), "192");
    EXPECT_EQ(child<QLineEdit>(form.get(), "txtIP4")->text(), "100");
    // The form is activated and ip1 focused so that keyClick on the focus widget types into the
    // first part.
    QApplication::setActiveWindow(form.get());
    ip1->setFocus();
    for (const char* name : {"txtIP1", "txtIP2", "txtIP3", "txtIP4"})
        child<QLineEdit>(form.get(), name)->clear();
    // Typed where the focus is: each "." moves on and is not typed.
    for (char c : QByteArray("192.168.1.5"))
        QTest::keyClick(QApplication::focusWidget(), c);
    QStringList parts;
    for (const char* name : {"txtIP1", "txtIP2", "txtIP3", "txtIP4"})
        parts << child<QLineEdit>(form.get(), name)->text();
    EXPECT_EQ(parts, QStringList({"192", "168", "1", "5"}));
    // An empty fourth part is refused with Lang_Word_InvalidIP before anything is written.
    child<QLineEdit>(form.get(), "txtIP4")->setText("");
    const QByteArray before = sim.handler->block();
    child<QPushButton>(form.get(), "btnSet")->click();
    EXPECT_EQ(sim.prompts.texts(), QStringList{LangText("Lang_Word_InvalidIP")});
    EXPECT_EQ(sim.handler->block(), before);
    child<QLineEdit>(form.get(), "txtIP4")->setText("5");
    child<QPushButton>(form.get(), "btnSet")->click();
    // Each part is padded to three digits, so 1 becomes 001 and 5 becomes 005, giving
    // "192168001005" at 77.
    EXPECT_EQ(sim.handler->block(), sim.blockWith({{77, QByteArray("192168001005")}}));
}

// "OnlyChinese": the language group is hidden, the other settings take its place and the form shrinks.
TEST(BlockFormDialog, OnlyChineseHidesTheLanguageGroup) {
    // heights[0] holds KV-VN10's form height and heights[1] holds KV-VN11's.
    int heights[2] = {};
    int i = 0;
    for (const char* model : {"KV-VN10", "KV-VN11"}) {
        BlockSim sim(model);
        auto form = makeForm("T_frmParaSet_VN10");
        showAndRead(*form);
        const bool onlyChinese = QLatin1String(model) == QLatin1String("KV-VN11");
        auto* language = child<QGroupBox>(form.get(), "gpbLanguage");
        EXPECT_EQ(language->isVisible(), !onlyChinese) << model;
        const int otherTop = child<QGroupBox>(form.get(), "gpbOther")->geometry().top();
        const int btBottom = child<QGroupBox>(form.get(), "gpbBT")->geometry().bottom();
        if (onlyChinese) {
            // With the language group hidden, the Other group moves up to within 12 pixels of the
            // Bluetooth group.
            EXPECT_LE(otherTop - btBottom, 12);
        }
        heights[i++] = form->height();
    }
    EXPECT_LT(heights[1], heights[0]);
}

// Read failures on every protocol: the result's message, the 100 ms closing timer, nothing written.
TEST(BlockFormDialog, ReadFaultsCloseTheFormAndWriteNothing) {
    struct Case {
        const char* formClass;
        const char* model;
        BlockHandler::Fault fault;
        const char* key;
    } cases[] = {{"T_frmParaSet_GB53", "GB53", BlockHandler::Fault::WrongChecksum, "_Err_CheckSum"},
                 {"T_frmParaSet_VN15", "KV-VN16", BlockHandler::Fault::WrongFirstByte, "_Err_ReadData"},
                 {"T_frmParaSet_RK20", "KV-RK20", BlockHandler::Fault::ShortBlock, "_Err_ReadData"}};
    // Each case sets a fault in how the block is read and expects the message key listed for it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        BlockSim sim(c.model);
        sim.handler->setFault(c.fault);
        auto form = makeForm(c.formClass);
        showAndRead(*form);
        EXPECT_FALSE(form->hasBlock());
        EXPECT_EQ(sim.prompts.texts(), QStringList{LangText(c.key)});
        auto* timer = form->findChild<QTimer*>("Timer1");
        // A failed read starts Timer1 with a 100 ms interval to close the form.
        EXPECT_TRUE(timer->isActive());
        EXPECT_EQ(timer->interval(), 100);
        // The record is cleared so that only what Set sends is checked.
        sim.printer.clearRecord();
        child<QPushButton>(form.get(), "btnSet")->click();
        // Set on a form with no block read shows the nothing-read message and sends nothing.
        EXPECT_EQ(sim.prompts.texts().last(), LangText("FormParaSet_PX40_MSGNothingRead"));
        EXPECT_TRUE(sim.printer.received().isEmpty());
    }
}

// GB51's device class name keeps four characters: the edit takes four and the note says so; its time
// edits take digits only.
TEST(BlockFormDialog, Gb51DeviceClassAndTimeEdits) {
    BlockSim sim("GB51");
    auto form = makeForm("T_frmParaSet_GB51");
    showAndRead(*form);
    auto* device = child<QLineEdit>(form.get(), "txtDeviceName");
    device->clear();
    // The device class name edit keeps only the first four characters typed.
    QTest::keyClicks(device, "ABCDEF");
    EXPECT_EQ(device->text(), "ABCD");
    EXPECT_EQ(child<QLabel>(form.get(), "lblDeviceNameLen")->text(),
              LangText("FormParaSet_GB51_lblDeviceNameLen"));
    auto* sleep = child<QLineEdit>(form.get(), "txtStandBy");
    sleep->clear();
    // Letters are dropped from the time edit, so typing "1A2" leaves "12".
    QTest::keyClicks(sleep, "1A2");
    EXPECT_EQ(sleep->text(), "12");
    child<QPushButton>(form.get(), "btnSet")->click();
    // "ABCD" is stored at 88. The time 12 is stored at 34 as the bytes 0x0C then 0x00, low byte
    // first.
    EXPECT_EQ(sim.handler->block(),
              sim.blockWith({{88, QByteArray("ABCD")}, {34, QByteArray("\x0C\x00", 2)}}));
}
