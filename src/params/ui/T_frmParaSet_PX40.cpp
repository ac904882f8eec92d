#include "params/ui/T_frmParaSet_PX40.h"

#include "main/ui/FormWidgets.h"

#include "app/TOrvaVar.h"
#include "base/AppContext.h"
#include "base/Clock.h"
#include "base/CompanionLibraries.h"
#include "device/BlockExchange.h"
#include "device/SharedConnection.h"
#include "diag/MessageOps.h"
#include "diag/Reporter.h"
#include "diag/ui/ControlLooks.h"
#include "lang/Codepages.h"
#include "lang/CommonTexts.h"
#include "lang/ui/ApplyLanguageFont.h"
#include "params/BlockFormChecks.h"
#include "params/Px40BlockLayout.h"
#include "params/ui/FormControls.h"
#include "tools/ui/CodepageCombo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using L = Px40BlockLayout;

namespace {
constexpr auto kPinPermission = "0102020001";
constexpr auto kPairingNotePermission = "0102010001";
constexpr int kFeedMin = 0;
constexpr int kNameMaxLength = 12;

// Shared "Lang_" texts come from the key table; a text missing there is read from the language file.
QString keyText(const QString& key) {
    const QString t = KeyTable::text(key);
    return t.isEmpty() ? LangText(key) : t;
}

void filter(QLineEdit* e, CharValidator::Accept accept) {
    e->setValidator(new CharValidator(std::move(accept), e));
}
} // namespace

T_frmParaSet_PX40::T_frmParaSet_PX40(QWidget* parent) : QDialog(parent) {
    setObjectName("T_frmParaSet_PX40");
    setModal(true);
    buildControls();
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(100);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &T_frmParaSet_PX40::Timer1Timer);
    connect(btnSet, &QPushButton::clicked, this, &T_frmParaSet_PX40::btnSetClick);
    connect(btnClose, &QPushButton::clicked, this, &T_frmParaSet_PX40::btnCloseClick);
}

void T_frmParaSet_PX40::buildControls() {
    auto* main = new QVBoxLayout(this);
    main->addWidget(buildBluetoothGroup());
    main->addWidget(buildOtherGroup());
    main->addWidget(buildLanguageGroup());
    btnSet = named<QPushButton>(this, "btnSet");
    btnClose = named<QPushButton>(this, "btnClose");
    main->addLayout(buttonRow({btnSet, btnClose}));
}

QGroupBox* T_frmParaSet_PX40::buildBluetoothGroup() {
    gpbBT = named<QGroupBox>(this, "gpbBT");
    lblBTName = named<QLabel>(gpbBT, "lblBTName");
    lblBTPWD = named<QLabel>(gpbBT, "lblBTPWD");
    txtBTName = named<QLineEdit>(gpbBT, "txtBTName");
    txtBTName->setMaxLength(kNameMaxLength);
    txtBTName->setMinimumWidth(150);
    txtBTPWD = named<QLineEdit>(gpbBT, "txtBTPWD");
    txtBTPWD->setMaxLength(4);
    txtSupport_BTName = named<QLineEdit>(gpbBT, "txtSupport_BTName");
    txtSupport_BTPWD = named<QLineEdit>(gpbBT, "txtSupport_BTPWD");
    txtSupport_SimplePairing = named<QLineEdit>(gpbBT, "txtSupport_SimplePairing");
    for (QLineEdit* note : {txtSupport_BTName, txtSupport_BTPWD, txtSupport_SimplePairing}) {
        setReadOnlyLook(note);
        note->setMinimumWidth(260);
    }
    chkSimplePairing = named<QCheckBox>(gpbBT, "chkSimplePairing");
    filter(txtBTName, BlockFormChecks::CheckImportBTN);
    filter(txtBTPWD, BlockFormChecks::CheckImportBTP);
    auto* bt = new QGridLayout(gpbBT);
    bt->addWidget(lblBTName, 0, 0);
    bt->addWidget(txtBTName, 0, 1);
    bt->addWidget(txtSupport_BTName, 0, 2);
    bt->addWidget(lblBTPWD, 1, 0);
    bt->addWidget(txtBTPWD, 1, 1);
    bt->addWidget(txtSupport_BTPWD, 1, 2);
    bt->addWidget(chkSimplePairing, 2, 0, 1, 2);
    bt->addWidget(txtSupport_SimplePairing, 2, 2);
    bt->setColumnStretch(2, 1);
    return gpbBT;
}

QGroupBox* T_frmParaSet_PX40::buildOtherGroup() {
    gpbOther = named<QGroupBox>(this, "gpbOther");
    lblDensity = named<QLabel>(gpbOther, "lblDensity");
    lblPaperType = named<QLabel>(gpbOther, "lblPaperType");
    lblPhotoelectric = named<QLabel>(gpbOther, "lblPhotoelectric");
    lblFeedType = named<QLabel>(gpbOther, "lblFeedType");
    lblStandBy = named<QLabel>(gpbOther, "lblStandBy");
    lblStandByUnit = named<QLabel>(gpbOther, "lblStandByUnit");
    lblPowerDown = named<QLabel>(gpbOther, "lblPowerDown");
    lblPowerDownUnit = named<QLabel>(gpbOther, "lblPowerDownUnit");
    lblFirstPageFeed = named<QLabel>(gpbOther, "lblFirstPageFeed");
    lblFirstPageFeedUnit = named<QLabel>(gpbOther, "lblFirstPageFeedUnit");
    lblFeedAfterLocation = named<QLabel>(gpbOther, "lblFeedAfterLocation");
    lblFeedAfterLocationUnit = named<QLabel>(gpbOther, "lblFeedAfterLocationUnit");
    cmbDensity = fittedList(gpbOther, "cmbDensity");
    cmbPaperType = fittedList(gpbOther, "cmbPaperType");
    ComboBox2 = fittedList(gpbOther, "ComboBox2");
    ComboBox1 = fittedList(gpbOther, "ComboBox1");
    cmbStandBy = fittedList(gpbOther, "cmbStandBy");
    cmbStandBy->addItems(L::sleepItems());
    ComboBox3 = fittedList(gpbOther, "ComboBox3");
    for (int h = 0; h < L::kPowerOffItems; ++h)
        ComboBox3->addItem(QString::number(h));
    // The lists start with no item selected; the block read at showing selects one.
    for (QComboBox* c : {cmbStandBy, ComboBox3})
        c->setCurrentIndex(-1);
    txtFirstPageFeed = named<QLineEdit>(gpbOther, "txtFirstPageFeed");
    txtFeedAfterLocation = named<QLineEdit>(gpbOther, "txtFeedAfterLocation");
    for (QLineEdit* e : {txtFirstPageFeed, txtFeedAfterLocation}) {
        e->setMaxLength(2);
        e->setMaximumWidth(80);
        filter(e, BlockFormChecks::CheckImportNumber);
        connect(e, &QLineEdit::editingFinished, this, [this, e] { checkValue(e); });
    }
    auto* other = new QGridLayout(gpbOther);
    const std::pair<QLabel*, QWidget*> rows[] = {{lblDensity, cmbDensity},
                                                 {lblPaperType, cmbPaperType},
                                                 {lblPhotoelectric, ComboBox2},
                                                 {lblFeedType, ComboBox1},
                                                 {lblStandBy, cmbStandBy},
                                                 {lblPowerDown, ComboBox3},
                                                 {lblFirstPageFeed, txtFirstPageFeed},
                                                 {lblFeedAfterLocation, txtFeedAfterLocation}};
    const QHash<QWidget*, QLabel*> notes{{cmbStandBy, lblStandByUnit},
                                         {ComboBox3, lblPowerDownUnit},
                                         {txtFirstPageFeed, lblFirstPageFeedUnit},
                                         {txtFeedAfterLocation, lblFeedAfterLocationUnit}};
    int r = 0;
    for (auto [lbl, w] : rows) {
        other->addWidget(lbl, r, 0);
        if (QLabel* note = notes.value(w))
            other->addLayout(withNote(w, note), r, 1);
        else
            other->addWidget(w, r, 1, Qt::AlignLeft);
        ++r;
    }
    other->setColumnStretch(1, 1);
    return gpbOther;
}

QGroupBox* T_frmParaSet_PX40::buildLanguageGroup() {
    gpbLanguage = named<QGroupBox>(this, "gpbLanguage");
    lblInternationalCharacter = named<QLabel>(gpbLanguage, "lblInternationalCharacter");
    lblCodepage = named<QLabel>(gpbLanguage, "lblCodepage");
    cmbInternationalCharacter = fittedList(gpbLanguage, "cmbInternationalCharacter");
    cmbInternationalCharacter->addItems(Codepages::CharsetNames());
    cmbInternationalCharacter->setCurrentIndex(-1);
    cmbCodepage = fittedList(gpbLanguage, "cmbCodepage");
    auto* lang = new QGridLayout(gpbLanguage);
    lang->addWidget(lblInternationalCharacter, 0, 0);
    lang->addWidget(cmbInternationalCharacter, 0, 1, Qt::AlignLeft);
    lang->addWidget(lblCodepage, 1, 0);
    lang->addWidget(cmbCodepage, 1, 1, Qt::AlignLeft);
    lang->setColumnStretch(1, 1);
    return gpbLanguage;
}

void T_frmParaSet_PX40::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shown_) return;
    shown_ = true;
    // Read after the window is on screen, as the form's show handler does.
    QTimer::singleShot(0, this, &T_frmParaSet_PX40::FormShow);
}

bool T_frmParaSet_PX40::pinLocked() const {
    return app().orva && app().orva->permissions.value(kPinPermission) == 2;
}

bool T_frmParaSet_PX40::simplePairingSupported() const {
    return app().orva && app().orva->capabilities.simplePairing == 2;
}

void T_frmParaSet_PX40::InitLanguage() {
    setWindowTitle(LangText("_ParaSet"));
    gpbBT->setTitle(LangText("_BTSet"));
    gpbOther->setTitle(LangText("_Other"));
    gpbLanguage->setTitle(LangText("_LanguageSet"));
    btnSet->setText(LangText("_Set"));
    btnClose->setText(LangText("_Close"));
    lblBTName->setText(LangText("_BTName"));
    lblBTPWD->setText(LangText("_BTPWD"));

    txtSupport_BTName->setText(LangText("FormParaSet_PX40_lblBTNameLen") + " (" +
                               keyText("Lang_All_00010026_32") + ")");
    QString pinNote = LangText("FormParaSet_PX40_lblBTPWDLen");
    if (pinLocked()) {
        pinNote += " (" + keyText("Lang_Pos_00010004_12") + ")";
        txtBTPWD->setEnabled(false);
    }
    txtSupport_BTPWD->setText(pinNote);
    QString pairingNote = keyText(simplePairingSupported() ? "Lang_Pos_00010004_11" : "Lang_Pos_00010003_11");
    chkSimplePairing->setEnabled(simplePairingSupported());
    if (app().orva && app().orva->permissions.value(kPairingNotePermission) == 1)
        pairingNote += " (" + keyText("Lang_All_00010026_32") + ")";
    txtSupport_SimplePairing->setText(pairingNote);
    chkSimplePairing->setText(LangText("FormParaSet_GB52_chkSimplePairing"));

    lblDensity->setText(LangText("FormParaSet_PX40_lblDensity"));
    lblPaperType->setText(LangText("FormParaSet_PX40_lblPaperType"));
    lblPhotoelectric->setText(LangText("FormParaSet_PX40_lblPhotoelectric"));
    lblFeedType->setText(LangText("FormParaSet_PX40_lblFeedType"));
    lblStandBy->setText(LangText("FormParaSet_PX40_lblStandBy"));
    lblStandByUnit->setText("S");
    lblPowerDown->setText(LangText("FormParaSet_GB53_lblPowerDown"));
    lblPowerDownUnit->setText("H");
    lblFirstPageFeed->setText(LangText("FormParaSet_PX40_lblFirstPageFeed"));
    lblFirstPageFeedUnit->setText("(0-10)mm");
    lblFeedAfterLocation->setText(LangText("FormParaSet_PX40_lblFeedAfterLocation"));
    lblFeedAfterLocationUnit->setText("(0-10)mm");
    lblInternationalCharacter->setText(LangText("FormParaSet_RK20_lblInternationalCharacter"));
    lblCodepage->setText(LangText("FormParaSet_RK20_lblCodepage"));

    cmbDensity->clear();
    cmbDensity->addItems({LangText("_DensityA"), LangText("_DensityB"), LangText("_DensityC")});
    ComboBox1->clear();
    ComboBox1->addItems({LangText("_Disable"), LangText("_Enable")});
    cmbPaperType->clear();
    ComboBox2->clear();
    for (int i = 1; i <= 6; ++i) {
        cmbPaperType->addItem(LangText(QStringLiteral("FormParaSet_PX40_cmbPaperType_Item%1").arg(i)));
        ComboBox2->addItem(LangText(QStringLiteral("FormParaSet_PX40_cmbPhotoelectric_Item%1").arg(i)));
    }
    // Nothing is selected until a block was read: an empty form never looks like a read one.
    for (QComboBox* c : {cmbDensity, ComboBox1, cmbPaperType, ComboBox2})
        c->setCurrentIndex(-1);
}

void T_frmParaSet_PX40::FormShow() {
    const QString icon = app().g.iconsDir + "icon.ico";
    if (QFile::exists(icon)) setWindowIcon(QIcon(icon));
    InitLanguage();
    ApplyLanguageFont(this);
    FillCodepageList(cmbCodepage, "KV-PX_RK20");
    cmbCodepage->setCurrentIndex(-1);
    for (QLineEdit* note : {txtSupport_BTName, txtSupport_BTPWD, txtSupport_SimplePairing}) {
        note->setCursorPosition(0);
        note->setMinimumWidth(note->fontMetrics().horizontalAdvance(note->text()) + 16);
    }
    adjustSize(); // the captions decide the size

    SharedConnection& shared = sharedConnection();
    const int created = shared.LibCreate(SharedConnection::Tspl, app().g.current.sdkModel);
    if (created != 0) {
        ShowError(LangText("_Err_CreatePrinter") + ":" + QString::number(created));
        return;
    }
    const int opened = shared.LibOpen(SharedConnection::Tspl, app().g.current.port);
    if (opened != 0) {
        Report(shared.openFailure(SharedConnection::Tspl, opened));
        return;
    }
    setEnabled(false);
    app().clock->pump();
    if (app().g.debugMode) querySimplePairing();
    // Discard what the printer may still have pending.
    unsigned char pending[L::kBlockSize];
    int count = 0;
    shared.LibRead(SharedConnection::Tspl, pending, int(sizeof pending), &count);

    QByteArray block;
    BlockExchange::ReadOptions options;
    options.size = L::kBlockSize;
    const BlockExchange::ReadStatus status =
        BlockExchange::readBlock(shared, BlockExchange::Variant::Tspl, options, &block);
    setEnabled(true);
    if (status != BlockExchange::ReadStatus::Ok) {
        ShowError(BlockExchange::resultText(status));
        Timer1->start();
        return;
    }
    block_ = block;
    SplitSetting();
}

// Debug mode: ask the printer whether it offers simple pairing (the companion library knows the command).
void T_frmParaSet_PX40::querySimplePairing() {
    if (!app().companion) return;
    const QByteArray command =
        QByteArray::fromHex(app().companion->getCommandHexStrByKey(2, "KN__manu_id").toLatin1());
    if (command.isEmpty()) return;
    SharedConnection& shared = sharedConnection();
    if (shared.LibWrite(SharedConnection::Tspl, reinterpret_cast<const unsigned char*>(command.constData()),
                        int(command.size())) != 0)
        return;
    app().clock->sleep(50);
    unsigned char reply[2] = {};
    int count = 0;
    shared.LibRead(SharedConnection::Tspl, reply, 2, &count);
    if (count == 2 && reply[1] == 0) chkSimplePairing->setEnabled(reply[0] == 0);
}

// Every row as read. A value that no item of its list shows is shown as an extra item (its number, or
// for the code page its name), so nothing is shown that is not stored.
void T_frmParaSet_PX40::SplitSetting() {
    const L::Values v = L::read(block_);
    // A stored name longer than what may be typed is still shown whole.
    txtBTName->setMaxLength(std::max(kNameMaxLength, int(v.btName.size())));
    txtBTName->setText(v.btName);
    const int express = static_cast<unsigned char>(block_[L::kNameMayChangeAt]);
    if (L::nameMayChange(block_))
        setEditableLook(txtBTName);
    else
        setReadOnlyLook(txtBTName);
    if (app().g.debugMode)
        ShowInfo("Test - Express:" + QString::number(express) + (express == 1 ? "(Default)" : ""));
    txtBTPWD->setText(v.btPin);
    if (simplePairingSupported()) chkSimplePairing->setChecked(v.simplePairing);
    ShowStoredItem(cmbDensity, L::densityItem(v.density, cmbDensity->count()), QString::number(v.density));
    ShowStoredItem(cmbPaperType, v.paperType, QString::number(v.paperType));
    ShowStoredItem(ComboBox2, v.sensor, QString::number(v.sensor));
    ShowStoredItem(ComboBox1, v.coverFeed, QString::number(v.coverFeed));
    ShowStoredItem(cmbStandBy, L::sleepItem(v.sleepSeconds), QString::number(v.sleepSeconds));
    ShowStoredItem(ComboBox3, L::powerOffItem(v.powerOffMinutes),
                   QString::number(v.powerOffMinutes / L::kMinutesPerHour));
    txtFirstPageFeed->setText(QString::number(L::feedMm(v.firstPageFeedDots)));
    txtFeedAfterLocation->setText(QString::number(L::feedMm(v.feedAfterLocationDots)));
    ShowStoredItem(cmbInternationalCharacter, v.charset, QString::number(v.charset));
    // A number without a name in the table shows as the number itself.
    const QString codepage = Codepages::CodepageName(QString::number(v.codepage));
    const QString codepageText =
        codepage == QLatin1String("0") && v.codepage != 0 ? QString::number(v.codepage) : codepage;
    ShowStoredItem(cmbCodepage, cmbCodepage->findText(codepageText, Qt::MatchFixedString), codepageText);
    filled_.take({txtBTName, txtBTPWD, chkSimplePairing, cmbDensity, cmbPaperType, ComboBox2, ComboBox1,
                  cmbStandBy, ComboBox3, txtFirstPageFeed, txtFeedAfterLocation, cmbInternationalCharacter,
                  cmbCodepage});
}

// Only the rows the user changed go into the block; every other byte stays as read.
void T_frmParaSet_PX40::ReplacePrintSetting() {
    L::Edits e;
    auto changed = [this](QWidget* control) { return filled_.changed(control); };
    if (changed(txtBTName)) e.btName = txtBTName->text();
    if (changed(txtBTPWD) && !pinLocked()) e.btPin = txtBTPWD->text().trimmed();
    if (changed(chkSimplePairing) && simplePairingSupported())
        e.simplePairing = chkSimplePairing->isChecked();
    if (changed(cmbDensity)) e.density = cmbDensity->currentIndex() + L::kDensityOffset;
    if (changed(cmbPaperType)) e.paperType = cmbPaperType->currentIndex();
    if (changed(ComboBox2)) e.sensor = ComboBox2->currentIndex();
    if (changed(ComboBox1)) e.coverFeed = ComboBox1->currentIndex();
    if (changed(cmbStandBy)) e.sleepSeconds = cmbStandBy->currentText().toInt();
    if (changed(ComboBox3)) e.powerOffMinutes = ComboBox3->currentIndex() * L::kMinutesPerHour;
    for (auto [edit, row] : {std::pair{txtFirstPageFeed, &e.firstPageFeedDots},
                             std::pair{txtFeedAfterLocation, &e.feedAfterLocationDots}}) {
        if (!changed(edit)) continue;
        checkValue(edit);
        *row = L::feedDots(edit->text().toInt());
    }
    if (changed(cmbInternationalCharacter))
        e.charset = Codepages::CharsetNumber(cmbInternationalCharacter->currentText());
    if (changed(cmbCodepage)) e.codepage = Codepages::CodepageNumber(cmbCodepage->currentText());
    L::write(block_, e);
}

void T_frmParaSet_PX40::checkValue(QLineEdit* e) {
    e->setText(BlockFormChecks::CheckValue(e->text(), kFeedMin, L::kFeedMaxMm));
}

// The first edited field that breaks its rules (pasted text passes no key filter), with its message;
// an untouched field is the printer's and is not judged.
bool T_frmParaSet_PX40::checkEditedFields() {
    struct Check {
        QLineEdit* edit;
        bool valid;
        const char* key;
    } const checks[] = {
        {txtBTName,
         !filled_.changed(txtBTName) || BlockFormChecks::BTNameValid(txtBTName->text(), kNameMaxLength),
         "FormParaSet_PX40_MSGBadBTName"},
        // The PIN is checked only where it is written: a locked PIN is not the user's to fix.
        {txtBTPWD, pinLocked() || !filled_.changed(txtBTPWD) || BlockFormChecks::BTPinValid(txtBTPWD->text()),
         "_Err_BTPWD_Len"},
    };
    for (const Check& c : checks) {
        if (c.valid) continue;
        ShowError(LangText(c.key));
        c.edit->setFocus();
        c.edit->selectAll();
        return false;
    }
    return true;
}

void T_frmParaSet_PX40::btnSetClick() {
    if (!hasBlock()) {
        ShowError(LangText("FormParaSet_PX40_MSGNothingRead"));
        return;
    }
    if (!checkEditedFields()) return;
    ReplacePrintSetting();
    setEnabled(false);
    app().clock->pump();
    const auto status = BlockExchange::writeBlock(sharedConnection(), BlockExchange::Variant::Tspl, &block_);
    setEnabled(true);
    if (status == BlockExchange::WriteStatus::Ok)
        ShowInfo(LangText("_ParaSet_OK"));
    else
        ShowError(LangText("_Err_ParaSet"));
    accept();
}

void T_frmParaSet_PX40::btnCloseClick() {
    reject();
}

void T_frmParaSet_PX40::Timer1Timer() {
    reject();
}
