/*
 * Runs the Bluetooth dialog. The constructor builds the controls; captions and lists are filled on
 * the first show, and then the module is read through BluetoothExchange and its values are shown.
 * Set checks the collected values with checkBtWrite before writing. Restore sends only the restore
 * and then reads back without error boxes. Each exchange runs under the hourglass, and an
 * exception closes the link and shows a message stamped with its code site. The switches fixed at
 * construction go with every read and write.
 */
#include "wireless/ui/TfrmSet_Bt_1.h"

#include "main/ui/FormWidgets.h"
#include "params/ui/FormControls.h"

#include "app/TOrvaVar.h"
#include "base/AppContext.h"
#include "device/TDevNewPrt.h"
#include "diag/MessageOps.h"
#include "diag/Reporter.h"
#include "diag/ui/ControlLooks.h"
#include "lang/ui/ApplyLanguageFont.h"
#include "wireless/BluetoothExchange.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>

namespace {
// Code-site stamps handed to exceptionText, so a message names the operation that threw.
const char* const kStampRead = "20191015_085901";
const char* const kStampWrite = "20191015_164701";
const char* const kStampRestore = "20190929_090401";
constexpr int kWidth = 398;
constexpr int kMacLength = 12;

QString text(const char* key) {
    return LangText(QString::fromLatin1(key));
}
QString caption(const char* key) {
    return text(key) + text("Lang_Word_Colon");
}
// Each item carries its value, 1 or 0, as data, so lookups work whatever the captions are;
// afterwards no item is selected.
void fillPair(QComboBox* list, const QString& first, int firstValue, const QString& second, int secondValue) {
    list->clear();
    list->addItem(first, firstValue);
    list->addItem(second, secondValue);
    list->setCurrentIndex(-1);
}
// Gives nullopt when nothing is selected, so a list never read is not taken as off.
std::optional<bool> isOne(const QComboBox* list) {
    if (list->currentIndex() < 0) return std::nullopt;
    return list->currentData().toInt() == 1;
}
// A missing value, or a value that no item carries, leaves the selection unchanged.
void select(QComboBox* list, const std::optional<bool>& on) {
    if (!on) return;
    const int i = list->findData(*on ? 1 : 0);
    if (i >= 0) list->setCurrentIndex(i);
}
} // namespace

TfrmSet_Bt_1::TfrmSet_Bt_1(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TfrmSet_Bt_1"));
    setModal(true);
    // Computed once from the model, capabilities and area, and kept for the dialog's life; a
    // change made while the dialog is open is not picked up.
    switches_ = BtSwitches::of(app().g.current.model, app().orva->capabilities, std::uint8_t(app().g.area));

    auto* top = new QFormLayout;
    lblBtState = named<QLabel>(this, "lblBtState");
    cmbBtState = fittedList(this, "cmbBtState");
    top->addRow(lblBtState, cmbBtState);
    pnlBt = named<QWidget>(this, "pnlBt");
    auto* bt = new QFormLayout(pnlBt);
    bt->setContentsMargins(0, 0, 0, 0);
    lblBtName = named<QLabel>(pnlBt, "lblBtName");
    edtBtName = named<QLineEdit>(pnlBt, "edtBtName");
    edtBtName->setMaxLength(BtKey::NameMax);
    bt->addRow(lblBtName, edtBtName);
    lblBtPwd = named<QLabel>(pnlBt, "lblBtPwd");
    edtBtPwd = named<QLineEdit>(pnlBt, "edtBtPwd");
    edtBtPwd->setMaxLength(BtKey::PinLength);
    edtBtPwd->setEchoMode(QLineEdit::Password);
    // Typed or pasted: only digits get in.
    edtBtPwd->setValidator(new CharValidator([](char16_t c) { return c >= '0' && c <= '9'; }, edtBtPwd));
    bt->addRow(lblBtPwd, edtBtPwd);
    chkShowPwd = named<QCheckBox>(pnlBt, "chkShowPwd");
    bt->addRow(QString(), chkShowPwd);
    lblBtSimplePairing = named<QLabel>(pnlBt, "lblBtSimplePairing");
    cmbBtSimplePairing = fittedList(pnlBt, "cmbBtSimplePairing");
    bt->addRow(lblBtSimplePairing, cmbBtSimplePairing);
    lblBtApplet = named<QLabel>(pnlBt, "lblBtApplet");
    cmbBtApplet = fittedList(pnlBt, "cmbBtApplet");
    bt->addRow(lblBtApplet, cmbBtApplet);
    lblBtMultiLink = named<QLabel>(pnlBt, "lblBtMultiLink");
    cmbBtMultiLink = fittedList(pnlBt, "cmbBtMultiLink");
    bt->addRow(lblBtMultiLink, cmbBtMultiLink);
    // The module's address is shown for the factory only; it is neither read nor written.
    lblBtMac = named<QLabel>(pnlBt, "lblBtMac");
    edtBtMac = named<QLineEdit>(pnlBt, "edtBtMac");
    edtBtMac->setMaxLength(kMacLength);
    edtBtMac->setValidator(new CharValidator(
        [](char16_t c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); },
        edtBtMac));
    bt->addRow(lblBtMac, edtBtMac);
    const bool factory = app().g.factoryMode;
    lblBtMac->setVisible(factory);
    edtBtMac->setVisible(factory);

    btnBtRestoreFactorySetting = named<QPushButton>(this, "btnBtRestoreFactorySetting");
    btnGet = named<QPushButton>(this, "btnGet");
    btnSet = named<QPushButton>(this, "btnSet");
    auto* restoreRow = new QHBoxLayout;
    restoreRow->addWidget(btnBtRestoreFactorySetting);
    restoreRow->addStretch();
    // Read and Set centred with 64 pixels between them.
    auto* actions = new QHBoxLayout;
    actions->addStretch();
    actions->addWidget(btnGet);
    actions->addSpacing(64);
    actions->addWidget(btnSet);
    actions->addStretch();

    // What the last Set or Restore did; empty until then.
    lblStatus = named<QLabel>(this, "lblStatus");
    lblStatus->setWordWrap(true);

    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(pnlBt);
    main->addLayout(restoreRow);
    main->addStretch();
    main->addWidget(lblStatus);
    main->addLayout(actions);
    setMinimumWidth(kWidth);
    // The captions are still empty at this point; FormShow refits the dialog after InitLanguage
    // fills them.
    resize(kWidth, sizeHint().height());

    connect(btnGet, &QPushButton::clicked, this, &TfrmSet_Bt_1::btnGetClick);
    connect(btnSet, &QPushButton::clicked, this, &TfrmSet_Bt_1::btnSetClick);
    connect(btnBtRestoreFactorySetting, &QPushButton::clicked, this,
            &TfrmSet_Bt_1::btnBtRestoreFactorySettingClick);
    connect(cmbBtState, &QComboBox::currentIndexChanged, this, &TfrmSet_Bt_1::cmbBtStateChange);
    connect(chkShowPwd, &QCheckBox::toggled, this, &TfrmSet_Bt_1::chkShowPwdClick);
}

// The application's printer object is dereferenced without a test, so it must exist while the
// dialog runs.
TDevNewPrt& TfrmSet_Bt_1::link() const {
    return *app().orva->printer;
}

// Refilling the lists clears every selection, so this must run before the first read, so that the
// read's values land in filled lists.
void TfrmSet_Bt_1::InitLanguage() {
    const QString icon = app().g.iconsDir + "icon.ico";
    if (QFile::exists(icon)) setWindowIcon(QIcon(icon));
    setWindowTitle(text("Lang_Word_SetBTFunction"));
    // The state's caption carries the language file's own colon.
    lblBtState->setText(text("Lang_All_00210129_24") + text("Lang_All_00010002_11"));
    lblBtName->setText(caption("Lang_Word_BtName"));
    lblBtPwd->setText(caption("Lang_Word_Pwd"));
    lblBtSimplePairing->setText(caption("Lang_All_00210129_13"));
    lblBtApplet->setText(caption("Lang_Word_AppletFun"));
    lblBtMultiLink->setText(caption("Lang_All_00210001_11"));
    lblBtMac->setText(caption("Lang_Word_MacAddr"));
    chkShowPwd->setText(text("Lang_ShowPwd"));
    btnBtRestoreFactorySetting->setText(text("Lang_Word_RestoreFactorySet"));
    btnGet->setText(text("Lang_Word_Read"));
    btnSet->setText(text("Lang_Word_Set"));
    for (QComboBox* list : {cmbBtState, cmbBtSimplePairing, cmbBtApplet})
        fillPair(list, text("_Enable"), 1, text("_Disable"), 0);
    fillPair(cmbBtMultiLink, text("Lang_All_00010004_11"), 1, text("Lang_All_00010005_11"), 0);
    ApplyLanguageFont(this);
    // Reserves two lines for the status in the font just applied, so a short status does not move
    // the buttons below it.
    lblStatus->setMinimumHeight(2 * lblStatus->fontMetrics().lineSpacing());
    // No state is selected yet, so the Bluetooth panel stays hidden until a read selects "enable".
    cmbBtStateChange();
}

void TfrmSet_Bt_1::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shown_) return;
    shown_ = true;
    // A zero timer lets the dialog be painted before the blocking read. shown_ keeps a later show,
    // after hiding, from reading again.
    QTimer::singleShot(0, this, &TfrmSet_Bt_1::FormShow);
}

void TfrmSet_Bt_1::FormShow() {
    InitLanguage();
    fitAndCentre(this);
    readAndShow();
}

void TfrmSet_Bt_1::busy(bool on) {
    setHourglass(this, on);
    setHourglass(btnGet, on);
}

void TfrmSet_Bt_1::setStatus(const QString& status) {
    lblStatus->setText(status);
    // Two lines are kept free for it; a text that wraps to more makes the dialog taller.
    const int needed = lblStatus->heightForWidth(lblStatus->width());
    if (needed > lblStatus->height()) {
        const int grow = needed - lblStatus->height();
        lblStatus->setMinimumHeight(needed);
        // The dialog grows by the same amount, so the other rows keep their height. It does not
        // shrink back when a shorter status follows.
        resize(width(), height() + grow);
    }
}

// Returns true only when values were read and shown; on a failure the controls keep what they
// showed.
bool TfrmSet_Bt_1::readAndShow(bool report) {
    bool done = false;
    busy(true);
    try {
        BtValues v;
        const Status s = BluetoothExchange::read(link(), std::uint8_t(app().g.area), switches_, &v);
        // The hourglass is cleared before any message box appears.
        busy(false);
        if (s) {
            display(v);
            done = true;
        } else if (report) {
            if (s.key == QLatin1String("_Err_ReadData"))
                ReportNotice(text("_Err_ReadData"));
            else
                Report(s);
        }
    } catch (const std::exception& e) {
        // The link is closed before the message, so the next exchange opens it afresh.
        link().Close();
        if (report)
            ReportNotice(exceptionText(QString::fromLocal8Bit(e.what()), QString::fromLatin1(kStampRead)));
    }
    // Also reached after an exception, which skips the earlier call.
    busy(false);
    return done;
}

// A state that did not come leaves the list as it was.
void TfrmSet_Bt_1::display(const BtValues& v) {
    select(cmbBtState, v.on);
    edtBtName->setText(v.name);
    edtBtPwd->setText(v.pin);
    select(cmbBtSimplePairing, v.simplePairing);
    select(cmbBtApplet, v.applet);
    select(cmbBtMultiLink, v.multiLink);
    // The state may have changed, so the panel's visibility is worked out again. Name and PIN are
    // filled even while the panel stays hidden.
    cmbBtStateChange();
}

BtValues TfrmSet_Bt_1::collect() const {
    BtValues v;
    // An unselected list goes out as nullopt, not as off.
    v.on = isOne(cmbBtState);
    v.name = edtBtName->text();
    v.pin = edtBtPwd->text();
    v.simplePairing = isOne(cmbBtSimplePairing);
    v.applet = isOne(cmbBtApplet);
    v.multiLink = isOne(cmbBtMultiLink);
    return v;
}

void TfrmSet_Bt_1::btnGetClick() {
    setStatus(QString());
    readAndShow();
}

void TfrmSet_Bt_1::btnSetClick() {
    const BtValues v = collect();
    // A failed check focuses the control it names, found by object name, and nothing is sent.
    if (const auto f = checkBtWrite(v)) {
        if (auto* control = findChild<QWidget*>(f->control)) control->setFocus();
        ShowInfo(f->message);
        return;
    }
    setStatus(QString());
    busy(true);
    try {
        const Status s = BluetoothExchange::write(link(), std::uint8_t(app().g.area), switches_, v);
        busy(false);
        if (s) {
            setStatus(text("Lang_BtSetSent"));
        } else if (s.key == QLatin1String("_ParaSet_Fail")) {
            setStatus(text("_ParaSet_Fail"));
            ShowInfo(text("_ParaSet_Fail"));
        } else {
            setStatus(s.text());
            Report(s);
        }
    } catch (const std::exception& e) {
        link().Close();
        ReportNotice(exceptionText(QString::fromLocal8Bit(e.what()), QString::fromLatin1(kStampWrite)));
    }
    busy(false);
}

void TfrmSet_Bt_1::btnBtRestoreFactorySettingClick() {
    setStatus(QString());
    busy(true);
    try {
        // Only the restore is sent; the field values play no part in it.
        const Status s = BluetoothExchange::restore(link());
        busy(false);
        if (!s) {
            setStatus(s.text());
            Report(s);
        } else {
            // The fields would show what the module no longer holds: read it again.
            setStatus(text(readAndShow(false) ? "Lang_BtRestoreSent" : "Lang_BtRestoreReadFailed"));
        }
    } catch (const std::exception& e) {
        link().Close();
        // Unlike a read or write, the exception text goes to a plain info box.
        ShowInfo(exceptionText(QString::fromLocal8Bit(e.what()), QString::fromLatin1(kStampRestore)));
    }
    busy(false);
}

void TfrmSet_Bt_1::cmbBtStateChange() {
    // No selection counts as off and hides the panel.
    pnlBt->setVisible(isOne(cmbBtState).value_or(false));
}

void TfrmSet_Bt_1::chkShowPwdClick() {
    edtBtPwd->setEchoMode(chkShowPwd->isChecked() ? QLineEdit::Normal : QLineEdit::Password);
}
