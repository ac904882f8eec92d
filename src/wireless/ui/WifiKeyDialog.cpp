/*
 * Runs the key-based Wi-Fi dialog for every WifiDialogKind in one class. buildControls creates
 * only the controls a kind has, so many pointers stay null and later methods test them.
 * WifiSwitches, derived at construction from the kind, model, capabilities, permissions and area,
 * decides which fields are editable and which are filled. The Full kind's read and write boxes
 * adjust readStaAuth and writeStaAuth through refreshAuthSwitches before each read or write.
 * Captions and lists are filled on the first show, then the module is read. Every exchange runs in
 * guarded, which closes the link on an exception.
 */
#include "wireless/ui/WifiKeyDialog.h"

#include "main/ui/FormWidgets.h"
#include "params/ui/FormControls.h"

#include "app/TOrvaVar.h"
#include "base/AppContext.h"
#include "catalogue/ModelNames.h"
#include "device/TDevNewPrt.h"
#include "diag/MessageOps.h"
#include "diag/Reporter.h"
#include "diag/ui/ControlLooks.h"
#include "lang/ui/ApplyLanguageFont.h"
#include "wireless/LinkHold.h"
#include "wireless/WifiChecks.h"
#include "wireless/WifiKeyExchange.h"
#include "wireless/WifiNotes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>

namespace {
constexpr int kTextMax = 31;     // a text key holds 31 bytes before its zero
constexpr int kPasswordMax = 20; // characters of a password
// Code-site stamps for exception messages. Read has its own; write and restore share one, and so
// do scan and version.
const char* const kStampRead = "20190927_095201";
const char* const kStampWrite = "20190929_090401";
const char* const kStampScan = "20210304_101700";

QString text(const char* key) {
    return LangText(QString::fromLatin1(key));
}
// A caption followed by the language file's colon.
QString caption(const char* key) {
    return text(key) + text("Lang_All_00010002_11");
}

// Only the characters are filtered here, not the shape of the address.
void addressFilter(QLineEdit* e) {
    e->setValidator(new CharValidator([](char16_t c) { return (c >= '0' && c <= '9') || c == '.'; }, e));
}
void singleByteFilter(QLineEdit* e) {
    e->setValidator(new CharValidator([](char16_t c) { return wifiSingleByteText(QString(QChar(c))); }, e));
}
// Two-item lists: the value behind each item as its data.
void fillPair(QComboBox* list, const QString& first, int firstValue, const QString& second, int secondValue) {
    list->clear();
    list->addItem(first, firstValue);
    list->addItem(second, secondValue);
    list->setCurrentIndex(-1);
}
// A missing or disabled list counts as no value, so collect gets nullopt for fields the switches
// turned off.
std::optional<int> valueOf(const QComboBox* list) {
    if (!list || !list->isEnabled() || list->currentIndex() < 0) return std::nullopt;
    return list->currentData().toInt();
}
std::optional<bool> isOne(const QComboBox* list) {
    const auto v = valueOf(list);
    return v ? std::optional<bool>(*v == 1) : std::nullopt;
}
void select(QComboBox* list, int value) {
    const int i = list->findData(value);
    if (i >= 0) list->setCurrentIndex(i);
}
QLabel* label(QWidget* parent, const char* name) {
    return named<QLabel>(parent, name);
}
QLineEdit* passwordEdit(QWidget* parent, const char* name) {
    auto* e = named<QLineEdit>(parent, name);
    e->setEchoMode(QLineEdit::Password);
    e->setMaxLength(kPasswordMax);
    singleByteFilter(e);
    return e;
}

// Runs an operation; an exception leaves the box of its code site and the link closed.
template <typename Op> void guarded(TDevNewPrt& link, const char* stamp, Op op) {
    try {
        op();
    } catch (const std::exception& e) {
        // The link is closed before the box, so the next operation opens it afresh.
        link.Close();
        ShowInfo(exceptionText(QString::fromLocal8Bit(e.what()), QString::fromLatin1(stamp)));
    }
}
} // namespace

// The switches are computed before buildControls, which reads nameMax from them. applySwitches
// runs after it because it needs the controls.
WifiKeyDialog::WifiKeyDialog(WifiDialogKind kind, const char* className, QWidget* parent)
    : QDialog(parent), kind_(kind) {
    setObjectName(QString::fromLatin1(className));
    setModal(true);
    const PermissionValues& permissions = app().orva->permissions;
    // Permissions are looked up by name through the lambda, which captures the application's
    // permission values by reference.
    switches_ = WifiSwitches::of(
        kind, app().g.current.model, app().orva->capabilities,
        [&](const QString& n) { return permissions.value(n); }, std::uint8_t(app().g.area));
    buildControls();
    applySwitches();
}

// A switchable field with its note to the right; the note's text comes with the language.
QLayout* WifiKeyDialog::withNote(QWidget* field, const char* noteName) {
    // The note is created on the field's parent and recorded by field, so setRowShown and
    // showNotes can find it.
    auto* note = named<QLabel>(field->parentWidget(), noteName);
    notes_.insert(field, note);
    auto* row = new QHBoxLayout;
    row->addWidget(field, 1);
    row->addWidget(note);
    return row;
}

// A row's label, field and note shown or hidden together.
void WifiKeyDialog::setRowShown(QWidget* label, QWidget* field, bool shown) {
    label->setVisible(shown);
    field->setVisible(shown);
    // Fields without a note are skipped. A note shows only when its row does and notes are enabled
    // for this kind, debug mode and programmer switch.
    if (QLabel* note = notes_.value(field)) note->setVisible(shown && notesShown());
}

bool WifiKeyDialog::notesShown() const {
    return wifiNotesShown(kind_, app().g.debugMode, app().g.programmerSwitch);
}

// Each switchable field says whether the model lets the user set it; the authentication lists name their
// open entry instead.
void WifiKeyDialog::showNotes() {
    const bool debug = app().g.debugMode;
    // The authentication notes name the list's open entry in the same "code:caption" form the list
    // uses; the rk10ApAuthList variant has its own caption.
    const QString open = "0:" + text("Lang_All_00210188_11");
    const QString openRk10 = "0:" + text("Lang_All_00010005_11");
    const struct {
        QWidget* field;
        WifiField kind;
        bool authList;
    } rows[] = {
        {edtWifiSTA_Ip, WifiField::StaIp, false},
        {edtWifiSTA_DefGateway, WifiField::Gateway, false},
        {cmbWifiStaWifiAuth, WifiField::StaAuth, true},
        {cmbWifiAP_PwdNeeded, WifiField::PasswordNeeded, false},
        {cmbWifiApWifiAuth, WifiField::ApAuth, true},
    };
    for (const auto& r : rows) {
        // Controls not built for this kind are null and skipped, and so are fields without a note.
        QLabel* note = r.field ? notes_.value(r.field) : nullptr;
        if (!note) continue;
        const bool settable = wifiFieldSettable(switches_, r.kind);
        const bool rk10List = r.field == cmbWifiApWifiAuth && switches_.rk10ApAuthList;
        note->setText(r.authList ? wifiAuthNote(rk10List ? openRk10 : open, settable, debug)
                                 : wifiSupportNote(settable));
        // Visibility is judged relative to the page, so a note follows its field's own visibility
        // even while the page itself is out of view.
        note->setVisible(notesShown() && r.field->isVisibleTo(r.field->parentWidget()));
    }
}

TDevNewPrt& WifiKeyDialog::link() const {
    return *app().orva->printer;
}

void WifiKeyDialog::buildControls() {
    // Full adds the MAC, version, scan and test pages. Basic leaves out the gateway and both
    // authentication lists. Any other kind puts the gateway and lists on the station and
    // access-point pages.
    const bool full = kind_ == WifiDialogKind::Full;
    const bool basic = kind_ == WifiDialogKind::Basic;
    auto* top = new QFormLayout;
    if (full) {
        lblWifiMac = label(this, "lblWifiMac");
        txtWifiMac = named<QLineEdit>(this, "txtWifiMac");
        txtWifiMac->setReadOnly(true);
        setReadOnlyLook(txtWifiMac);
        top->addRow(lblWifiMac, txtWifiMac);
        lblWifiProgramVer = label(this, "lblWifiProgramVer");
        txtWifiProgramVer = named<QLineEdit>(this, "txtWifiProgramVer");
        txtWifiProgramVer->setReadOnly(true);
        btnGetWifiProgramVer = named<QPushButton>(this, "btnGetWifiProgramVer");
        auto* version = new QHBoxLayout;
        version->addWidget(txtWifiProgramVer, 1);
        version->addWidget(btnGetWifiProgramVer);
        top->addRow(lblWifiProgramVer, version);
    }
    lblWifiState = label(this, "lblWifiState");
    cmbWifiState = fittedList(this, "cmbWifiState");
    top->addRow(lblWifiState, cmbWifiState);
    lblWifiMode = label(this, "lblWifiMode");
    cmbWifiMode = fittedList(this, "cmbWifiMode");
    top->addRow(lblWifiMode, cmbWifiMode);

    pgcWifi = named<QTabWidget>(this, "pgcWifi");
    pgcWifi->setUsesScrollButtons(false); // few pages, each caption in full
    TabsSTA = named<QWidget>(pgcWifi, "TabsSTA");
    TabsAP = named<QWidget>(pgcWifi, "TabsAP");
    auto* sta = new QFormLayout(TabsSTA);
    auto* ap = new QFormLayout(TabsAP);

    // Station page.
    lblWifiSTA_WifiName = label(TabsSTA, "lblWifiSTA_WifiName");
    if (full) {
        cmbWifiSTA_WifiName = named<QComboBox>(TabsSTA, "cmbWifiSTA_WifiName");
        cmbWifiSTA_WifiName->setEditable(true); // any text: it goes as UTF-8
        cmbWifiSTA_WifiName->setInsertPolicy(QComboBox::NoInsert);
        btnWifiSTA_WifiName_Scan = named<QPushButton>(TabsSTA, "btnWifiSTA_WifiName_Scan");
        auto* row = new QHBoxLayout;
        row->addWidget(cmbWifiSTA_WifiName, 1);
        row->addWidget(btnWifiSTA_WifiName_Scan);
        sta->addRow(lblWifiSTA_WifiName, row);
    } else {
        txtWifiSTA_WifiName = named<QLineEdit>(TabsSTA, "txtWifiSTA_WifiName");
        singleByteFilter(txtWifiSTA_WifiName);
        sta->addRow(lblWifiSTA_WifiName, txtWifiSTA_WifiName);
    }
    lblWifiSTA_DHCP = label(TabsSTA, "lblWifiSTA_DHCP");
    cmbWifiSTA_DHCP = fittedList(TabsSTA, "cmbWifiSTA_DHCP");
    sta->addRow(lblWifiSTA_DHCP, cmbWifiSTA_DHCP);
    lblWifiSTA_Ip = label(TabsSTA, "lblWifiSTA_Ip");
    edtWifiSTA_Ip = named<QLineEdit>(TabsSTA, "edtWifiSTA_Ip");
    addressFilter(edtWifiSTA_Ip);
    sta->addRow(lblWifiSTA_Ip, withNote(edtWifiSTA_Ip, "txtSupport_WifiSTA_Ip"));

    // The gateway and the station authentication: on the station page, or on the full dialog's test page.
    QWidget* staExtraPage = TabsSTA;
    QFormLayout* staExtra = sta;
    if (full) {
        tabsSTA_2 = named<QWidget>(pgcWifi, "tabsSTA_2");
        staExtraPage = tabsSTA_2;
        staExtra = new QFormLayout(tabsSTA_2);
    }
    if (!basic) {
        lblWifiSTA_DefGateway = label(staExtraPage, "lblWifiSTA_DefGateway");
        edtWifiSTA_DefGateway = named<QLineEdit>(staExtraPage, "edtWifiSTA_DefGateway");
        addressFilter(edtWifiSTA_DefGateway);
        staExtra->addRow(lblWifiSTA_DefGateway,
                         withNote(edtWifiSTA_DefGateway, "txtSupport_WifiSTA_DefGateway"));
        lblWifiStaWifiAuth = label(staExtraPage, "lblWifiStaWifiAuth");
        cmbWifiStaWifiAuth = fittedList(staExtraPage, "cmbWifiStaWifiAuth");
        staExtra->addRow(lblWifiStaWifiAuth, withNote(cmbWifiStaWifiAuth, "txtSupport_WifiStaWifiAuth"));
        if (full) {
            chkR_WifiStaWifiAuth = named<QCheckBox>(staExtraPage, "chkR_WifiStaWifiAuth");
            chkW_WifiStaWifiAuth = named<QCheckBox>(staExtraPage, "chkW_WifiStaWifiAuth");
            // Full only: these boxes decide whether the station authentication is read and written
            // (see refreshAuthSwitches).
            staExtra->addRow(chkR_WifiStaWifiAuth);
            staExtra->addRow(chkW_WifiStaWifiAuth);
        }
    }
    lblWifiSTA_Pwd = label(TabsSTA, "lblWifiSTA_Pwd");
    edtWifiSTA_Pwd = passwordEdit(TabsSTA, "edtWifiSTA_Pwd");
    sta->addRow(lblWifiSTA_Pwd, edtWifiSTA_Pwd);
    chkShowPwd = named<QCheckBox>(TabsSTA, "chkShowPwd");
    sta->addRow(chkShowPwd);

    // Access-point page.
    lblWifiAP_WifiName = label(TabsAP, "lblWifiAP_WifiName");
    txtWifiAP_WifiName = named<QLineEdit>(TabsAP, "txtWifiAP_WifiName");
    singleByteFilter(txtWifiAP_WifiName);
    ap->addRow(lblWifiAP_WifiName, txtWifiAP_WifiName);
    QWidget* neededPage = TabsAP;
    QFormLayout* needed = ap;
    if (full) {
        tabsAP_2 = named<QWidget>(pgcWifi, "tabsAP_2");
        neededPage = tabsAP_2;
        needed = new QFormLayout(tabsAP_2);
        tabsOtherA = named<QWidget>(pgcWifi, "tabsOtherA");
    }
    lblWifiAP_PwdNeeded = label(neededPage, "lblWifiAP_PwdNeeded");
    cmbWifiAP_PwdNeeded = fittedList(neededPage, "cmbWifiAP_PwdNeeded");
    needed->addRow(lblWifiAP_PwdNeeded, withNote(cmbWifiAP_PwdNeeded, "txtSupport_WifiAP_PwdNeeded"));
    lblWifiAP_Ip = label(TabsAP, "lblWifiAP_Ip");
    edtWifiAP_Ip = named<QLineEdit>(TabsAP, "edtWifiAP_Ip");
    addressFilter(edtWifiAP_Ip);
    ap->addRow(lblWifiAP_Ip, edtWifiAP_Ip);
    if (!basic) {
        lblWifiApWifiAuth = label(TabsAP, "lblWifiApWifiAuth");
        cmbWifiApWifiAuth = fittedList(TabsAP, "cmbWifiApWifiAuth");
        ap->addRow(lblWifiApWifiAuth, withNote(cmbWifiApWifiAuth, "txtSupport_WifiApWifiAuth"));
    }
    lblWifiAP_Pwd = label(TabsAP, "lblWifiAP_Pwd");
    edtWifiAP_Pwd = passwordEdit(TabsAP, "edtWifiAP_Pwd");
    ap->addRow(lblWifiAP_Pwd, edtWifiAP_Pwd);
    chkShowPwdAPAbout = named<QCheckBox>(TabsAP, "chkShowPwdAPAbout");
    ap->addRow(chkShowPwdAPAbout);

    // With no mode selected yet, both main pages are shown.
    showPages();

    btnRead = named<QPushButton>(this, "btnRead");
    btnWrite = named<QPushButton>(this, "btnWrite");
    btnWifiRestoreFactorySetting = named<QPushButton>(this, "btnWifiRestoreFactorySetting");
    btnOpenWifi = named<QPushButton>(this, "btnOpenWifi");
    btnCloseWifi = named<QPushButton>(this, "btnCloseWifi");
    // The port buttons are built but hidden, and nothing in this dialog shows them.
    btnOpenWifi->hide();
    btnCloseWifi->hide();
    // A single-shot timer of 100 ms that closes the dialog after a refused model, once the message
    // box has returned.
    tmCloseForm = named<QTimer>(this, "tmCloseForm");
    tmCloseForm->setInterval(100);
    tmCloseForm->setSingleShot(true);

    // What a write or a restore did, where the printer answers nothing more than that it restarts.
    lblStatus = named<QLabel>(this, "lblStatus");
    lblStatus->setWordWrap(true);

    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(pgcWifi);
    main->addWidget(lblStatus);
    main->addLayout(buttonRow({btnRead, btnWrite}, {btnWifiRestoreFactorySetting}));
    // The dialog can be resized by hand only in debug mode.
    setSizeGripEnabled(app().g.debugMode);

    // Names and passwords: 31 and 20 characters (names 26 on the KV-RK25 outside the basic dialog).
    if (txtWifiSTA_WifiName) txtWifiSTA_WifiName->setMaxLength(switches_.nameMax);
    txtWifiAP_WifiName->setMaxLength(switches_.nameMax);

    connect(btnRead, &QPushButton::clicked, this, &WifiKeyDialog::btnReadClick);
    connect(btnWrite, &QPushButton::clicked, this, &WifiKeyDialog::btnWriteClick);
    connect(btnWifiRestoreFactorySetting, &QPushButton::clicked, this,
            &WifiKeyDialog::btnWifiRestoreFactorySettingClick);
    // Controls built only for some kinds are connected only when they exist.
    if (btnWifiSTA_WifiName_Scan)
        connect(btnWifiSTA_WifiName_Scan, &QPushButton::clicked, this,
                &WifiKeyDialog::btnWifiSTA_WifiName_ScanClick);
    if (btnGetWifiProgramVer)
        connect(btnGetWifiProgramVer, &QPushButton::clicked, this, &WifiKeyDialog::btnGetWifiProgramVerClick);
    connect(cmbWifiState, &QComboBox::currentIndexChanged, this, &WifiKeyDialog::cmbWifiStateChange);
    connect(cmbWifiMode, &QComboBox::currentIndexChanged, this, &WifiKeyDialog::cmbWifiModeChange);
    connect(cmbWifiSTA_DHCP, &QComboBox::currentIndexChanged, this, &WifiKeyDialog::cmbWifiSTA_DHCPChange);
    connect(cmbWifiAP_PwdNeeded, &QComboBox::currentIndexChanged, this,
            &WifiKeyDialog::cmbWifiAP_PwdNeededChange);
    if (cmbWifiStaWifiAuth)
        connect(cmbWifiStaWifiAuth, &QComboBox::currentIndexChanged, this,
                &WifiKeyDialog::cmbWifiStaWifiAuthChange);
    if (cmbWifiApWifiAuth)
        connect(cmbWifiApWifiAuth, &QComboBox::currentIndexChanged, this,
                &WifiKeyDialog::cmbWifiApWifiAuthChange);
    if (cmbWifiSTA_WifiName)
        connect(cmbWifiSTA_WifiName, &QComboBox::currentTextChanged, this,
                &WifiKeyDialog::cmbWifiSTA_WifiNameChange);
    connect(chkShowPwd, &QCheckBox::toggled, this, &WifiKeyDialog::chkShowPwdClick);
    connect(chkShowPwdAPAbout, &QCheckBox::toggled, this, &WifiKeyDialog::chkShowPwdClick);
    // Both boxes are built together, so one test covers both of them.
    if (chkR_WifiStaWifiAuth) {
        connect(chkR_WifiStaWifiAuth, &QCheckBox::toggled, this, &WifiKeyDialog::refreshAuthSwitches);
        connect(chkW_WifiStaWifiAuth, &QCheckBox::toggled, this, &WifiKeyDialog::refreshAuthSwitches);
    }
    connect(tmCloseForm, &QTimer::timeout, this, &WifiKeyDialog::tmCloseFormTimer);
}

// What the model and the permissions switch off is disabled and emptied (or read-only).
void WifiKeyDialog::applySwitches() {
    // The gateway stays visible but read-only when switched off; so does the station address under
    // staIpReadOnly.
    if (edtWifiSTA_DefGateway && !switches_.gateway) {
        edtWifiSTA_DefGateway->setReadOnly(true);
        setReadOnlyLook(edtWifiSTA_DefGateway);
    }
    if (switches_.staIpReadOnly) {
        edtWifiSTA_Ip->setReadOnly(true);
        setReadOnlyLook(edtWifiSTA_Ip);
    }
    if (cmbWifiStaWifiAuth) cmbWifiStaWifiAuth->setEnabled(switches_.staAuth);
    if (cmbWifiApWifiAuth) cmbWifiApWifiAuth->setEnabled(switches_.apAuth);
    // A fixed password-needed setting disables the list, and InitLanguage also leaves it empty.
    cmbWifiAP_PwdNeeded->setEnabled(!switches_.passwordNeededFixed);
    if (chkR_WifiStaWifiAuth) {
        // By default the station authentication is read but not written; the write box starts
        // unticked.
        chkR_WifiStaWifiAuth->setChecked(switches_.staAuth);
        chkR_WifiStaWifiAuth->setEnabled(switches_.staAuth);
        chkW_WifiStaWifiAuth->setChecked(false);
        chkW_WifiStaWifiAuth->setEnabled(switches_.staAuth);
    }
}

void WifiKeyDialog::refreshAuthSwitches() {
    if (!chkR_WifiStaWifiAuth) return;
    // Both flags are cleared whenever staAuth is off, whatever the boxes show.
    switches_.readStaAuth = switches_.staAuth && chkR_WifiStaWifiAuth->isChecked();
    switches_.writeStaAuth = switches_.staAuth && chkW_WifiStaWifiAuth->isChecked();
}

void WifiKeyDialog::fillAuthList(QComboBox* list, bool apList) {
    if (!list) return;
    list->clear();
    // A switched-off list stays empty, so valueOf gives nullopt for it.
    const bool enabled = apList ? switches_.apAuth : switches_.staAuth;
    if (enabled) {
        if (apList && switches_.rk10ApAuthList) {
            list->addItem("0:" + text("Lang_All_00010005_11"), 0);
            // The second item shows "1:" but carries 3 as its data, so choosing it sends code 3.
            list->addItem("1:" + text("Lang_All_00010004_11"), 3);
        } else {
            // Codes 0 to 8, each caption taken from a key ending in code + 1: code 0 uses suffix
            // 11 and code 8 uses suffix 19.
            for (int code = 0; code <= 8; ++code)
                list->addItem(QStringLiteral("%1:").arg(code) +
                                  LangText(QStringLiteral("Lang_All_00210188_1%1").arg(code + 1)),
                              code);
        }
    }
    list->setCurrentIndex(-1);
}

// Runs on the first show. Refilling the lists clears all selections, so it must come before the
// read. Clearing the mode list fires cmbWifiModeChange, which returns early while no mode is
// selected.
void WifiKeyDialog::InitLanguage() {
    const QString icon = app().g.iconsDir + "icon.ico";
    if (QFile::exists(icon)) setWindowIcon(QIcon(icon));
    setWindowTitle(text("_ParaSet"));
    if (lblWifiMac) {
        lblWifiMac->setText(caption("Lang_Word_MacAddr"));
        lblWifiProgramVer->setText(caption("FormWifiSetting_lblWifiProgramVer"));
        btnGetWifiProgramVer->setText(text("Lang_Word_Read"));
        btnWifiSTA_WifiName_Scan->setText(text("FormWifiSetting_btnWifiSTA_WifiName_Scan"));
    }
    lblWifiState->setText(caption("Lang_WifiState"));
    lblWifiMode->setText(caption("Lang_WifiMode"));
    fillPair(cmbWifiState, text("_Enable"), 1, text("_Disable"), 0);
    fillPair(cmbWifiMode, text("Lang_WifiModeCaptionSTA"), int(WifiMode::Station),
             text("Lang_WifiModeCaptionAP"), int(WifiMode::AccessPoint));
    fillPair(cmbWifiSTA_DHCP, text("_Enable"), 1, text("_Disable"), 0);
    if (switches_.passwordNeededFixed)
        cmbWifiAP_PwdNeeded->clear();
    else
        fillPair(cmbWifiAP_PwdNeeded, text("Lang_NeededY"), 1, text("Lang_NeededN"), 0);
    fillAuthList(cmbWifiStaWifiAuth, false);
    fillAuthList(cmbWifiApWifiAuth, true);

    // Puts the pages back with captions in the language now loaded.
    showPages();
    lblWifiSTA_WifiName->setText(caption("Lang_WifiName"));
    lblWifiSTA_DHCP->setText(caption("Lang_WifiDHCP"));
    lblWifiSTA_Ip->setText(caption("FormWifiSetting_lblWifiIp"));
    if (lblWifiSTA_DefGateway) {
        lblWifiSTA_DefGateway->setText(caption("FormWifiSetting_lblWifiSTA_DefGateway"));
        lblWifiStaWifiAuth->setText(caption("Lang_All_00210187_11"));
        lblWifiApWifiAuth->setText(caption("Lang_All_00210187_11"));
    }
    if (chkR_WifiStaWifiAuth) {
        chkR_WifiStaWifiAuth->setText(text("FormWifiSetting_chkR_WifiStaWifiAuth"));
        chkW_WifiStaWifiAuth->setText(text("FormWifiSetting_chkW_WifiStaWifiAuth"));
    }
    lblWifiSTA_Pwd->setText(caption("Lang_Word_Pwd"));
    lblWifiAP_Pwd->setText(caption("Lang_Word_Pwd"));
    chkShowPwd->setText(text("Lang_ShowPwd"));
    chkShowPwdAPAbout->setText(text("Lang_ShowPwd"));
    lblWifiAP_WifiName->setText(caption("Lang_WifiName"));
    lblWifiAP_PwdNeeded->setText(caption("FormWifiSetting_lblWifiAP_PwdNeeded"));
    lblWifiAP_Ip->setText(caption("FormWifiSetting_lblWifiIp"));
    btnRead->setText(text("Lang_Word_Read"));
    btnWrite->setText(text("Lang_Word_Set"));
    btnWifiRestoreFactorySetting->setText(text("Lang_Word_RestoreFactorySet"));
    showNotes();
    ApplyLanguageFont(this);
    // With no state selected, the mode list and the pages stay hidden until a read selects a
    // state.
    cmbWifiStateChange();
}

void WifiKeyDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shown_) return;
    shown_ = true;
    // A zero timer lets the dialog appear before the blocking read; shown_ keeps a second show
    // from reading again.
    QTimer::singleShot(0, this, &WifiKeyDialog::FormShow);
}

void WifiKeyDialog::FormShow() {
    InitLanguage();
    fitAndCentre(this);
    if (kind_ == WifiDialogKind::Full) {
        // This dialog serves one model: another is refused and the dialog closes itself right after.
        if (app().g.current.model != ModelName::KV_RK10()) {
            ShowInfo(text("Lang_All_00210257_11").replace(QLatin1String("{0}"), ModelName::KV_RK10()));
            // The close is delayed through tmCloseForm rather than rejecting from inside the show
            // handling.
            tmCloseForm->start();
            return;
        }
        // In debug mode the first read can be declined, and the fields then stay empty.
        if (app().g.debugMode && !AskOkCancel(QStringLiteral("Test - Read the Wi-Fi settings now?"))) return;
    }
    readAndShow();
}

void WifiKeyDialog::busy(bool on) {
    setHourglass(this, on);
    setHourglass(btnRead, on);
}

// quiet suppresses every failure message but still returns false. The result is true only after
// display has run.
bool WifiKeyDialog::readAndShow(bool quiet) {
    bool done = false;
    guarded(link(), kStampRead, [&] {
        busy(true);
        // The Full kind's boxes are read first, so switches_ matches what they show for this read.
        refreshAuthSwitches();
        WifiValues v;
        const Status s = WifiKeyExchange::read(link(), std::uint8_t(app().g.area), switches_, &v);
        busy(false);
        if (!s && quiet) return;
        if (!s) {
            if (s.key == QLatin1String("_Err_ReadData"))
                ShowError(text("_Err_ReadData"));
            else
                Report(s);
            return;
        }
        display(v);
        // readDone_ stays true once any read has succeeded.
        readDone_ = done = true;
    });
    busy(false);
    return done;
}

// The read values into the controls; a value that did not come, or a code no item has, leaves its
// control as it was.
void WifiKeyDialog::display(const WifiValues& v) {
    // displaying_ mutes the authentication handlers while values land, so they run once at the end
    // against the final state.
    displaying_ = true;
    if (txtWifiMac) {
        txtWifiMac->setText(v.mac);
        txtWifiProgramVer->setText(v.version);
    }
    if (v.on) select(cmbWifiState, *v.on ? 1 : 0);
    if (v.mode) select(cmbWifiMode, int(*v.mode));
    if (cmbWifiSTA_WifiName)
        cmbWifiSTA_WifiName->setEditText(v.staName);
    else
        txtWifiSTA_WifiName->setText(v.staName);
    if (v.dhcp) select(cmbWifiSTA_DHCP, *v.dhcp ? 1 : 0);
    // A read-only station address keeps what it had; the gateway is filled only when the switches
    // allow it.
    if (!switches_.staIpReadOnly) edtWifiSTA_Ip->setText(v.staIp);
    if (edtWifiSTA_DefGateway && switches_.gateway) edtWifiSTA_DefGateway->setText(v.staGateway);
    // The station authentication is selected only when readStaAuth is set, which the Full kind's
    // read box controls.
    if (cmbWifiStaWifiAuth && switches_.readStaAuth && v.staAuth) select(cmbWifiStaWifiAuth, *v.staAuth);
    edtWifiSTA_Pwd->setText(v.staPassword);
    txtWifiAP_WifiName->setText(v.apName);
    if (!switches_.passwordNeededFixed && v.passwordNeeded)
        select(cmbWifiAP_PwdNeeded, *v.passwordNeeded ? 1 : 0);
    if (cmbWifiApWifiAuth && switches_.apAuth && v.apAuth) select(cmbWifiApWifiAuth, *v.apAuth);
    edtWifiAP_Ip->setText(v.apIp);
    edtWifiAP_Pwd->setText(v.apPassword);
    displaying_ = false;
    // The AP authentication handler runs last, so its call to cmbWifiAP_PwdNeededChange has the
    // final say on the AP password's visibility.
    cmbWifiStateChange();
    cmbWifiSTA_DHCPChange();
    cmbWifiAP_PwdNeededChange();
    cmbWifiStaWifiAuthChange();
    cmbWifiApWifiAuthChange();
}

QString WifiKeyDialog::staNameText() const {
    return cmbWifiSTA_WifiName ? cmbWifiSTA_WifiName->currentText() : txtWifiSTA_WifiName->text();
}

WifiValues WifiKeyDialog::collect() const {
    WifiValues v;
    // Unselected or disabled lists give nullopt, and the texts are taken as shown, without
    // trimming.
    v.on = isOne(cmbWifiState);
    if (const auto m = valueOf(cmbWifiMode)) v.mode = WifiMode(*m);
    v.staName = staNameText();
    v.dhcp = isOne(cmbWifiSTA_DHCP);
    v.staIp = edtWifiSTA_Ip->text();
    if (edtWifiSTA_DefGateway) v.staGateway = edtWifiSTA_DefGateway->text();
    // nullopt when the list is disabled or was not built, as in the Basic kind.
    v.staAuth = valueOf(cmbWifiStaWifiAuth);
    v.staPassword = edtWifiSTA_Pwd->text();
    v.apName = txtWifiAP_WifiName->text();
    v.passwordNeeded = isOne(cmbWifiAP_PwdNeeded);
    v.apIp = edtWifiAP_Ip->text();
    v.apAuth = valueOf(cmbWifiApWifiAuth);
    v.apPassword = edtWifiAP_Pwd->text();
    return v;
}

void WifiKeyDialog::btnReadClick() {
    // Clears any earlier "sent" or "restored" note before the new values arrive.
    lblStatus->clear();
    readAndShow();
}

void WifiKeyDialog::btnWriteClick() {
    lblStatus->clear();
    // The boxes are read before collecting, so the check and the write both see the current
    // switches.
    refreshAuthSwitches();
    const WifiValues v = collect();
    const bool basic = kind_ == WifiDialogKind::Basic;
    // Basic has its own check, without switches. A failure focuses the control it names, found by
    // object name, and nothing is sent.
    if (const auto f = basic ? checkWifiBasicWrite(v) : checkWifiWrite(v, switches_)) {
        if (auto* control = findChild<QWidget*>(f->control)) control->setFocus();
        ShowInfo(f->message);
        return;
    }
    guarded(link(), kStampWrite, [&] {
        busy(true);
        const std::uint8_t area = std::uint8_t(app().g.area);
        const Status s = basic ? WifiKeyExchange::writeBasic(link(), area, v)
                               : WifiKeyExchange::write(link(), area, switches_, v);
        busy(false);
        // These two keys are shown as their language texts, since text() needs a Latin-1 key.
        // Other failures are reported, and any other success leaves the "sent" note in the status
        // line.
        if (s.key == QLatin1String("_ParaSet_OK") || s.key == QLatin1String("_ParaSet_Fail"))
            ShowInfo(text(s.key.toLatin1().constData()));
        else if (!s)
            Report(s);
        else
            lblStatus->setText(text("FormWifiSetting_StatusSent"));
    });
    busy(false);
}

void WifiKeyDialog::btnWifiRestoreFactorySettingClick() {
    lblStatus->clear();
    bool restored = false;
    guarded(link(), kStampWrite, [&] {
        busy(true);
        // Whether the model is in the "FTNNo_WifiSet_0_RestoreFEsc" list is handed to the exchange
        // together with the dialog kind.
        const bool escListed =
            app().orva->ftn.test(app().g.current.model, QStringLiteral("FTNNo_WifiSet_0_RestoreFEsc"));
        const Status s = WifiKeyExchange::restore(link(), kind_, escListed);
        busy(false);
        if (s.key == QLatin1String("_Msg_WifiRestoreByEsc"))
            ShowInfo(text("_Msg_WifiRestoreByEsc"));
        else if (!s)
            Report(s);
        restored = bool(s);
    });
    busy(false);
    // The fields showed the settings before the restore: read the module again. A printer still
    // restarting does not answer yet; the status line then says to read later, no error box.
    if (restored)
        lblStatus->setText(text(readAndShow(true) ? "FormWifiSetting_StatusRestored"
                                                  : "FormWifiSetting_StatusRestoredUnread"));
}

// The scan's wait lets the window work: the dialog is disabled until the scan has ended.
void WifiKeyDialog::btnWifiSTA_WifiName_ScanClick() {
    guarded(link(), kStampScan, [&] {
        busy(true);
        setEnabled(false);
        std::optional<std::vector<TObj_Ult_WifiA>> found;
        const Status s = WifiScan::run(link(), &found);
        setEnabled(true);
        busy(false);
        if (!s) {
            Report(s);
            return;
        }
        if (!found) return; // nothing usable came: the list keeps what it had
        // The typed text is saved and put back after the refill. The blocker keeps the refill from
        // firing cmbWifiSTA_WifiNameChange and changing the authentication selection.
        const QString typed = cmbWifiSTA_WifiName->currentText();
        const QSignalBlocker block(cmbWifiSTA_WifiName);
        cmbWifiSTA_WifiName->clear();
        scanResults_.clear();
        for (const TObj_Ult_WifiA& network : *found) {
            cmbWifiSTA_WifiName->addItem(network.name);
            // scanResults_ keeps each network, so picking its name later selects its
            // authentication code.
            scanResults_.add(network);
        }
        cmbWifiSTA_WifiName->setEditText(typed);
    });
    // Also reached after an exception, so the dialog is not left disabled.
    setEnabled(true);
    busy(false);
}

void WifiKeyDialog::btnGetWifiProgramVerClick() {
    guarded(link(), kStampScan, [&] {
        busy(true);
        // LinkHold opens the link for this one getval; a failed hold is reported and nothing is
        // read.
        LinkHold hold(link());
        if (!hold.status()) {
            busy(false);
            Report(hold.status());
            return;
        }
        // The reply goes into the version field as it came.
        txtWifiProgramVer->setText(link().GetVal("\"wifi_version\""));
        busy(false);
    });
}

void WifiKeyDialog::cmbWifiStateChange() {
    const bool on = isOne(cmbWifiState).value_or(false);
    lblWifiMode->setVisible(on);
    cmbWifiMode->setVisible(on);
    // The pages show only when the state is on and a mode is selected.
    pgcWifi->setVisible(on && cmbWifiMode->currentIndex() >= 0);
}

void WifiKeyDialog::cmbWifiModeChange() {
    // When the list is cleared (index -1) this does nothing, so refilling the lists keeps the page
    // layout.
    if (!valueOf(cmbWifiMode)) return;
    showPages();
    cmbWifiStateChange();
}

// The page of the selected mode (both before one is selected), then the test pages for the developer
// (debug mode or "-SwitchProgrammer"). A page left out keeps its controls and their values.
void WifiKeyDialog::showPages() {
    const auto m = valueOf(cmbWifiMode);
    // The test pages show in debug mode or with the programmer switch, whatever the mode.
    const bool testPages = app().g.debugMode || app().g.programmerSwitch;
    const struct {
        QWidget* page;
        bool shown;
        QString caption;
    } pages[] = {
        {TabsSTA, !m || WifiMode(*m) == WifiMode::Station, text("Lang_WifiModeCaptionSTA")},
        {TabsAP, !m || WifiMode(*m) == WifiMode::AccessPoint, text("Lang_WifiModeCaptionAP")},
        {tabsSTA_2, testPages, text("FormWifiSetting_tabsSTA_2")},
        {tabsAP_2, testPages, text("FormWifiSetting_tabsAP_2")},
        {tabsOtherA, testPages, text("FormWifiSetting_tabsOtherA")},
    };
    // The tabs are rebuilt each time, in the array's order: station, access point, then the test
    // pages.
    pgcWifi->clear();
    for (const auto& p : pages) {
        if (!p.page) continue;
        if (p.shown)
            pgcWifi->addTab(p.page, p.caption);
        else
            p.page->hide(); // out of the page control, not drawn over it
    }
    // The first shown page becomes current, so a mode change or language load moves the user back
    // to it.
    pgcWifi->setCurrentIndex(0);
}

void WifiKeyDialog::cmbWifiSTA_DHCPChange() {
    const bool dhcp = isOne(cmbWifiSTA_DHCP).value_or(false);
    // Full keeps the address row and makes it read-only under DHCP; the other kinds hide the row.
    // Example: DHCP on in Full gives a read-only address and a hidden gateway row.
    if (kind_ == WifiDialogKind::Full) {
        const bool editable = !dhcp && !switches_.staIpReadOnly;
        edtWifiSTA_Ip->setReadOnly(!editable);
        editable ? setEditableLook(edtWifiSTA_Ip) : setReadOnlyLook(edtWifiSTA_Ip);
        setRowShown(lblWifiSTA_DefGateway, edtWifiSTA_DefGateway, !dhcp);
    } else {
        setRowShown(lblWifiSTA_Ip, edtWifiSTA_Ip, !dhcp);
        if (lblWifiSTA_DefGateway) setRowShown(lblWifiSTA_DefGateway, edtWifiSTA_DefGateway, !dhcp);
    }
    // Whatever the row's visibility, a switched-off gateway stays read-only.
    if (edtWifiSTA_DefGateway) edtWifiSTA_DefGateway->setReadOnly(!switches_.gateway);
}

void WifiKeyDialog::cmbWifiAP_PwdNeededChange() {
    // With the list switched off the password follows the authentication alone.
    const bool shown = switches_.passwordNeededFixed || isOne(cmbWifiAP_PwdNeeded).value_or(false);
    lblWifiAP_Pwd->setVisible(shown);
    edtWifiAP_Pwd->setVisible(shown);
    chkShowPwdAPAbout->setVisible(shown);
}

void WifiKeyDialog::cmbWifiStaWifiAuthChange() {
    // nullopt does not equal 0, so an unselected list leaves the station password shown.
    if (displaying_ || !cmbWifiStaWifiAuth) return;
    const bool open = valueOf(cmbWifiStaWifiAuth) == 0;
    lblWifiSTA_Pwd->setVisible(!open);
    edtWifiSTA_Pwd->setVisible(!open);
    chkShowPwd->setVisible(!open);
}

void WifiKeyDialog::cmbWifiApWifiAuthChange() {
    if (displaying_ || !cmbWifiApWifiAuth) return;
    // A non-open AP authentication hands the password's visibility back to the password-needed
    // rule.
    if (valueOf(cmbWifiApWifiAuth) == 0) {
        lblWifiAP_Pwd->setVisible(false);
        edtWifiAP_Pwd->setVisible(false);
        chkShowPwdAPAbout->setVisible(false);
    } else {
        cmbWifiAP_PwdNeededChange();
    }
}

void WifiKeyDialog::cmbWifiSTA_WifiNameChange() {
    if (!cmbWifiStaWifiAuth || !cmbWifiSTA_WifiName) return;
    const auto auth = scanResults_.authOf(cmbWifiSTA_WifiName->currentText());
    bool ok = false;
    // A name not in the scan results, or a code that is not a number, leaves the selection alone.
    const int code = auth ? auth->toInt(&ok) : -1;
    if (ok) select(cmbWifiStaWifiAuth, code);
}

// The passwords show in clear only while their box is ticked.
void WifiKeyDialog::chkShowPwdClick() {
    edtWifiSTA_Pwd->setEchoMode(chkShowPwd->isChecked() ? QLineEdit::Normal : QLineEdit::Password);
    // Each password follows its own box, although both boxes are connected to this one handler.
    edtWifiAP_Pwd->setEchoMode(chkShowPwdAPAbout->isChecked() ? QLineEdit::Normal : QLineEdit::Password);
}

void WifiKeyDialog::tmCloseFormTimer() {
    tmCloseForm->stop();
    reject();
}
