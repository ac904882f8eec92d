/*
 * Builds the dialog shared by the text-command Wi-Fi forms. A mode list switches a stacked widget
 * between the station group and the access-point group, and read-only fields show the module's
 * version and MAC. Read, write and restore each call a WifiTextExchange operation synchronously
 * between setBusy(true) and setBusy(false), which disables the controls in busyControls_ for the
 * duration. values() collects the controls for checkWifiTextWrite and the write, and display()
 * puts read values back. Language texts are applied by FormShow on the first show; subclasses add
 * their button row with addButtons and their extra busy controls with alsoBusy.
 */
#include "wireless/ui/WifiTextForm.h"

#include "main/ui/FormWidgets.h"

#include "base/AppContext.h"
#include "diag/MessageOps.h"
#include "diag/Prompts.h"
#include "diag/Reporter.h"
#include "lang/ui/ApplyLanguageFont.h"
#include "wireless/WifiTextExchange.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Names and passwords: the characters 33 to 126 but the double quote only, also when pasted.
QLineEdit* textEdit(QWidget* parent, const char* name, bool password) {
    auto* e = named<QLineEdit>(parent, name);
    e->setMaxLength(kWifiTextFieldMax);
    // The validator is parented to the edit, so Qt deletes it together with the edit.
    e->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[\\x21\\x23-\\x7E]*")), e));
    // Password fields start masked; maskWith lets the matching check box unmask them.
    if (password) e->setEchoMode(QLineEdit::Password);
    return e;
}
// IP fields get a length cap only and no validator, so any characters up to kWifiTextIpMax are
// accepted here.
QLineEdit* ipEdit(QWidget* parent, const char* name) {
    auto* e = named<QLineEdit>(parent, name);
    e->setMaxLength(kWifiTextIpMax);
    return e;
}
void maskWith(QCheckBox* box, QLineEdit* edit) {
    // The edit is the connection's context, so the connection ends when the edit is destroyed;
    // checked shows plain text, unchecked masks it again.
    QObject::connect(box, &QCheckBox::toggled, edit, [edit](bool shown) {
        edit->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    });
}
} // namespace

WifiTextForm::WifiTextForm(WifiTextDialog dialog, const char* className, const char* readName,
                           const char* writeName, QWidget* parent)
    : QDialog(parent), dialog_(dialog) {
    setObjectName(QString::fromLatin1(className));
    setModal(true);
    lblMAC = named<QLabel>(this, "lblMAC");
    lblVersion = named<QLabel>(this, "lblVersion");
    lblModel = named<QLabel>(this, "lblModel");
    Edit1 = named<QLineEdit>(this, "Edit1");
    Edit2 = named<QLineEdit>(this, "Edit2");
    // Version and MAC are filled only by display() after a read; values() still copies them back
    // into the values it returns.
    Edit1->setEnabled(false);
    Edit2->setEnabled(false);
    // The item order must match WifiTextItem: cmbInternationalCharacterChange compares the index
    // with Station, and display() accepts only 0 and 1.
    cmbInternationalCharacter = fittedList(this, "cmbInternationalCharacter");
    cmbInternationalCharacter->addItems({QStringLiteral("STA"), QStringLiteral("AP")});

    // Both groups share one stacked widget, so only the selected mode's group is visible, but
    // values() reads the fields of both.
    groups_ = new QStackedWidget(this);
    gpbBT = named<QGroupBox>(groups_, "gpbBT");
    lblSSID = named<QLabel>(gpbBT, "lblSSID");
    lblDHCP = named<QLabel>(gpbBT, "lblDHCP");
    lblIP = named<QLabel>(gpbBT, "lblIP");
    lblPWD = named<QLabel>(gpbBT, "lblPWD");
    Edit7 = textEdit(gpbBT, "Edit7", false);
    // The DHCP list is filled in FormShow because its items are language texts; until then its
    // index is -1.
    ComboBox1 = fittedList(gpbBT, "ComboBox1");
    Edit3 = ipEdit(gpbBT, "Edit3");
    txtBTPWD = textEdit(gpbBT, "txtBTPWD", true);
    CheckBox1 = named<QCheckBox>(gpbBT, "CheckBox1");
    auto* sta = new QFormLayout(gpbBT);
    sta->addRow(lblSSID, Edit7);
    sta->addRow(lblDHCP, ComboBox1);
    sta->addRow(lblIP, Edit3);
    sta->addRow(lblPWD, txtBTPWD);
    sta->addRow(QString(), CheckBox1);

    GroupBox1 = named<QGroupBox>(groups_, "GroupBox1");
    lblSSID2 = named<QLabel>(GroupBox1, "lblSSID2");
    lblIP2 = named<QLabel>(GroupBox1, "lblIP2");
    lblChannel = named<QLabel>(GroupBox1, "lblChannel");
    lblPWD2 = named<QLabel>(GroupBox1, "lblPWD2");
    Edit4 = textEdit(GroupBox1, "Edit4", false);
    Edit6 = ipEdit(GroupBox1, "Edit6");
    ComboBox4 = fittedList(GroupBox1, "ComboBox4");
    // An unselected channel (index -1) is sent as item 0 by values().
    ComboBox4->addItems(WifiTextItem::channels());
    Edit5 = textEdit(GroupBox1, "Edit5", true);
    CheckBox2 = named<QCheckBox>(GroupBox1, "CheckBox2");
    auto* ap = new QFormLayout(GroupBox1);
    ap->addRow(lblSSID2, Edit4);
    ap->addRow(lblIP2, Edit6);
    ap->addRow(lblChannel, ComboBox4);
    ap->addRow(lblPWD2, Edit5);
    ap->addRow(QString(), CheckBox2);
    groups_->addWidget(gpbBT);
    groups_->addWidget(GroupBox1);

    // The read and write buttons take the control names the subclass passes in, so each dialog
    // keeps its own names for the same buttons.
    readButton = named<QPushButton>(this, readName);
    writeButton = named<QPushButton>(this, writeName);
    Button1 = named<QPushButton>(this, "Button1");

    auto* top = new QFormLayout;
    top->addRow(lblMAC, Edit2);
    top->addRow(lblVersion, Edit1);
    top->addRow(lblModel, cmbInternationalCharacter);
    // Only the top fields and the groups are laid out here; addButtons appends the button row
    // later through buttons_.
    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(groups_);
    // buttons_ is stored as a QLayout but is this QVBoxLayout; addButtons casts it back.
    buttons_ = main;

    connect(cmbInternationalCharacter, &QComboBox::currentIndexChanged, this,
            &WifiTextForm::cmbInternationalCharacterChange);
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &WifiTextForm::ComboBox1Change);
    maskWith(CheckBox1, txtBTPWD);
    maskWith(CheckBox2, Edit5);
    connect(readButton, &QPushButton::clicked, this, &WifiTextForm::readSettings);
    connect(writeButton, &QPushButton::clicked, this, &WifiTextForm::writeSettings);
    connect(Button1, &QPushButton::clicked, this, &WifiTextForm::Button1Click);
    // These are the controls setBusy disables; subclasses append theirs with alsoBusy.
    busyControls_ = {
        cmbInternationalCharacter, Edit4, txtBTPWD, ComboBox1, Edit3, readButton, writeButton, Button1};
    // The connections are made first, so that a change of index here switches the visible group.
    cmbInternationalCharacter->setCurrentIndex(WifiTextItem::Station);
}

void WifiTextForm::addButtons(std::initializer_list<QWidget*> extra) {
    QHBoxLayout* row = buttonRow({readButton, writeButton, Button1}, extra);
    // The row made by buttonRow from the three shared buttons and the subclass's extra widgets
    // goes below the groups.
    static_cast<QVBoxLayout*>(buttons_)->addLayout(row);
}

void WifiTextForm::alsoBusy(std::initializer_list<QWidget*> controls) {
    busyControls_ << QList<QWidget*>(controls);
}

void WifiTextForm::showEvent(QShowEvent* event) {
    // FormShow and fitAndCentre run only on the first show, so showing the dialog again keeps what
    // the user entered and the dialog's size.
    if (!shown_) {
        FormShow();
        fitAndCentre(this);
    }
    QDialog::showEvent(event);
    shown_ = true;
}

void WifiTextForm::FormShow() {
    const QString icon = app().g.iconsDir + "icon.ico";
    // A missing icon file leaves the window's default icon.
    if (QFile::exists(icon)) setWindowIcon(QIcon(icon));
    setWindowTitle(LangText("FormWifiSetting_Caption"));
    const struct {
        QLabel* label;
        QLabel* copy;
        const char* key;
    } labels[] = {
        {lblMAC, nullptr, "FormWifiSetting_lblMAC"},     {lblVersion, nullptr, "FormWifiSetting_lblVersion"},
        {lblModel, nullptr, "FormWifiSetting_lblModel"}, {lblSSID, lblSSID2, "FormWifiSetting_lblSSID"},
        {lblPWD, lblPWD2, "FormWifiSetting_lblPWD"},     {lblDHCP, nullptr, "FormWifiSetting_lblDHCP"},
        {lblIP, lblIP2, "FormWifiSetting_lblIP"},        {lblChannel, nullptr, "FormWifiSetting_lblChannel"}};
    // A label that has a copy in the access-point group gets the same text as its station-group
    // counterpart; a new label needs a row in this table.
    for (const auto& l : labels) {
        l.label->setText(LangText(QString::fromLatin1(l.key)));
        if (l.copy) l.copy->setText(l.label->text());
    }
    gpbBT->setTitle(QStringLiteral("STA"));
    GroupBox1->setTitle(QStringLiteral("AP"));
    CheckBox1->setText(LangText("FormWifiSetting_chkShowPWD"));
    CheckBox2->setText(CheckBox1->text());
    readButton->setText(LangText("_Read"));
    writeButton->setText(LangText("_Set"));
    Button1->setText(LangText("FormWifiSetting_lblRestore"));
    // FormShow is a public virtual slot and may run again, so the DHCP choice is saved before the
    // list is rebuilt. On the first run the index is -1 and the list falls back to DhcpEnable.
    const int dhcp = ComboBox1->currentIndex();
    ComboBox1->clear();
    ComboBox1->addItems({LangText("_Enable"), LangText("_Disable")});
    ComboBox1->setCurrentIndex(dhcp < 0 ? WifiTextItem::DhcpEnable : dhcp);
    // The explicit call sets Edit3's enabled state even when the rebuilt list ends on the same
    // index.
    ComboBox1Change();
    ApplyLanguageFont(this);
}

void WifiTextForm::cmbInternationalCharacterChange() {
    // Any index other than Station, including the -1 that display() sets for an unknown mode,
    // shows the access-point group.
    groups_->setCurrentWidget(cmbInternationalCharacter->currentIndex() == WifiTextItem::Station
                                  ? static_cast<QWidget*>(gpbBT)
                                  : GroupBox1);
}

void WifiTextForm::ComboBox1Change() {
    // The static IP field is editable only with DHCP disabled and no operation running; DhcpEnable
    // or -1 leaves it disabled.
    Edit3->setEnabled(ComboBox1->currentIndex() == WifiTextItem::DhcpDisable && !busy_);
}

int WifiTextForm::modeItem() const {
    return cmbInternationalCharacter->currentIndex();
}

WifiTextValues WifiTextForm::values() const {
    WifiTextValues v;
    v.version = Edit1->text();
    v.mac = Edit2->text();
    v.mode = modeItem();
    v.staName = Edit7->text();
    v.staPassword = txtBTPWD->text();
    v.dhcp = ComboBox1->currentIndex();
    v.staIp = Edit3->text();
    v.apName = Edit4->text();
    v.apPassword = Edit5->text();
    v.apIp = Edit6->text();
    v.channel = std::max(ComboBox4->currentIndex(), 0);
    return v;
}

// Applied at once: the confirmation wait pumps events, so a second operation must already be
// impossible when it starts.
void WifiTextForm::setBusy(bool busy) {
    // busy_ is set before the loop so that the ComboBox1Change call at the end sees it. Edit3 is
    // in busyControls_, but that call then decides its final state, so it stays disabled after the
    // operation while DHCP is enabled.
    busy_ = busy;
    if (busy)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
    for (QWidget* w : busyControls_)
        w->setEnabled(!busy);
    ComboBox1Change();
}

void WifiTextForm::display(const WifiTextValues& v) {
    Edit1->setText(v.version);
    Edit2->setText(v.mac);
    // The mode is changed only when the read supplied one; a value outside 0..1 (for example 2)
    // becomes -1. The explicit change call is still needed because setting an unchanged index
    // emits nothing.
    if (v.mode) cmbInternationalCharacter->setCurrentIndex(*v.mode < 0 || *v.mode > 1 ? -1 : *v.mode);
    cmbInternationalCharacterChange();
    Edit7->setText(v.staName);
    txtBTPWD->setText(v.staPassword);
    // Same clamping as the mode; -1 leaves Edit3 disabled through ComboBox1Change.
    if (v.dhcp) ComboBox1->setCurrentIndex(*v.dhcp < 0 || *v.dhcp > 1 ? -1 : *v.dhcp);
    ComboBox1Change();
    Edit3->setText(v.staIp);
    Edit4->setText(v.apName);
    Edit5->setText(v.apPassword);
    Edit6->setText(v.apIp);
    ComboBox4->setCurrentIndex(v.channel);
}

void WifiTextForm::warn(const QString& text) {
    // Even this informational box carries the warning title.
    app().prompts->message(LangText("_MSG_Title_Warn"), text, Prompts::Icon::Information);
}

// The printer's refusal ("NG") or a missing confirmation in the warning-titled box; a failed open or a
// command that could not be sent in the error box.
void WifiTextForm::fail(const Status& status) {
    // Only these two keys go to warn(); every other failing status goes to Report.
    if (status.key == QLatin1String("_Err_ReadData") ||
        status.key == QLatin1String("FormWifiSetting_MsgRefused"))
        warn(status.text());
    else
        Report(status);
}

void WifiTextForm::readSettings() {
    setBusy(true);
    const WifiTextExchange::ReadOutcome r = WifiTextExchange::read(dialog_);
    // Busy ends before any message box opens, so the boxes never appear over disabled controls.
    setBusy(false);
    // On failure the fields keep their previous contents; an unconfirmed read is still displayed
    // after its warning.
    if (!r.status) {
        fail(r.status);
        return;
    }
    if (r.unconfirmed) warn(LangText("_Err_ReadData"));
    display(r.values);
}

void WifiTextForm::writeSettings() {
    const WifiTextValues v = values();
    // A rejected write sends nothing; the failure names a control by object name, which is why
    // every control is named, and focus moves to it if it is found.
    if (const auto f = checkWifiTextWrite(v, modeItem())) {
        ShowError(f->message);
        if (auto* control = findChild<QWidget*>(f->control)) control->setFocus();
        return;
    }
    setBusy(true);
    const Status s = WifiTextExchange::write(dialog_, v, modeItem());
    setBusy(false);
    if (!s) {
        fail(s);
        return;
    }
    // The completion text depends on the current printer's model.
    warn(wifiTextDoneMessage(app().g.current.model));
}

void WifiTextForm::Button1Click() {
    // Cancel leaves the printer untouched.
    if (!AskOkCancel(LangText("FormWifiSetting_MSGRestore"))) return;
    const Status s = WifiTextExchange::restore();
    if (!s) {
        fail(s);
        return;
    }
    warn(wifiTextDoneMessage(app().g.current.model));
    readSettings(); // the fields showed the settings before the restore
}

void WifiTextForm::switchPort(bool on) {
    // Called by the subclass's port buttons; failures take the same path as the other operations.
    const Status s = WifiTextExchange::switchPort(on);
    if (!s) {
        fail(s);
        return;
    }
    warn(wifiTextDoneMessage(app().g.current.model, false));
}
