/*
 * The add/modify printer dialog: it shows a model name, a port type and one of four stacked port
 * panels (USB, serial, parallel, network), fills them from the members mode, modelName, portType,
 * portDescriptor and notes, and on OK turns the controls back into a comma-separated port
 * descriptor and writes the record into the printer list file. showModal runs FormShow (texts,
 * control fill, font) and only then exec, so every opening starts from the current members.
 * filling_ keeps the port-type change handler quiet while initControls sets the controls itself.
 * The connection test probes through a printer object of its own, and result is 0 on show and -1
 * only after a saved change.
 */
#include "main/ui/T_frmPrinterManage.h"

#include "main/ui/FindPrintersDialog.h"
#include "main/ui/FormWidgets.h"

#include "app/TOrvaVar.h"
#include "base/AppContext.h"
#include "base/CompanionLibraries.h"
#include "catalogue/ModelNames.h"
#include "catalogue/PrinterMap.h"
#include "device/PortEnumeration.h"
#include "device/SharedConnection.h"
#include "diag/AddressParse.h"
#include "diag/MessageOps.h"
#include "lang/CommonTexts.h"
#include "lang/ui/ApplyLanguageFont.h"
#include "main/PrinterList.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
// The order matters: item 0 is USB, so initControls starting at index 0 means a new entry begins
// on the USB panel.
const char* const kPortTypes[] = {"USB", "COM", "LPT", "NET"};
// Ascending, so cmbPortTypeChange selecting the last item gives a new serial entry 115200.
const char* const kBaudRates[] = {"4800", "9600", "19200", "38400", "57600", "115200"};
// Data bits offer 8 first so that a new serial entry starts as the usual 8 data bits.
const char* const kDataBits[] = {"8", "7"};
const char* const kStopBits[] = {"1", "2"};
// Indexed by the cmbParity item: 0 gives 'n', 1 gives 'o', 2 gives 'e'; buildDescriptor maps index
// to code and initControls maps the code back.
const char kParityCodes[] = {'n', 'o', 'e'};
// Same scheme for cmbFlowControl; when reading back, any code other than n or p lands on index 2,
// 'x'.
const char kFlowCodes[] = {'n', 'p', 'x'};

// Selects the entry equal to `text` ignoring case; item 0 when none is.
void selectIgnoringCase(QComboBox* combo, const QString& text) {
    // MatchFixedString is an exact match that ignores case, so "com" selects "COM"; an empty combo
    // gets -1.
    const int i = combo->findText(text, Qt::MatchFixedString);
    combo->setCurrentIndex(i >= 0 ? i : (combo->count() > 0 ? 0 : -1));
}
// Every colon goes, not just a trailing one: "COM3:" becomes "COM3".
QString withoutColons(QString text) {
    return text.remove(QLatin1Char(':'));
}
// The port an item stands for: its data (a port not found now shows a mark beside the name).
QString portOf(const QComboBox* combo) {
    // fillPorts stores the bare port name as item data, so a marked "COM9 (not found)" item still
    // yields "COM9"; with no current item the data is invalid and the empty text is returned.
    const QVariant port = combo->currentData();
    return port.isValid() ? port.toString() : combo->currentText();
}
} // namespace

bool IsNetAddress(const QString& text) {
    const int colon = text.indexOf(QLatin1Char(':'));
    if (colon < 0) return isIpv4(text);
    bool ok = false;
    const QString port = text.mid(colon + 1);
    const int number = port.toInt(&ok);
    return isIpv4(text.left(colon)) && ok && !port.startsWith(QLatin1Char('+')) && number >= 1 &&
           number <= 65535;
}

T_frmPrinterManage::T_frmPrinterManage(QWidget* parent) : QDialog(parent) {
    setObjectName("T_frmPrinterManage");
    // fillPorts lists ports through this replaceable member, not through EnumeratePorts directly.
    enumeratePorts = [](const QString& kind) { return EnumeratePorts(kind); };
    buildControls();
}

void T_frmPrinterManage::buildControls() {
    auto* root = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    lblPrinterName = named<QLabel>(this, "lblPrinterName");
    cmbPrinterName = named<QComboBox>(this, "cmbPrinterName");
    top->addWidget(lblPrinterName, 0, 0);
    top->addWidget(cmbPrinterName, 0, 1);
    root->addLayout(top);
    root->addWidget(buildPortGroup());

    btnConnectTest = named<QPushButton>(this, "btnConnectTest");
    btnOK = named<QPushButton>(this, "btnOK");
    btnClose = named<QPushButton>(this, "btnClose");
    // Enter means OK; the connection test (which may reach a network host) runs only when pressed.
    btnOK->setDefault(true);
    btnConnectTest->setAutoDefault(false);
    btnClose->setAutoDefault(false);
    root->addLayout(buttonRow({btnOK, btnClose}, {btnConnectTest}));
    // The dialog takes its layout's size hint and cannot be resized by the user.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    // Without the filling_ guard, initControls setting the stored type would run the change
    // handler, which refills the port list and picks the first port and 115200, overwriting the
    // stored settings.
    connect(cmbPortType, &QComboBox::currentIndexChanged, this, [this] {
        if (!filling_) cmbPortTypeChange();
    });
    connect(btnOK, &QPushButton::clicked, this, &T_frmPrinterManage::btnOKClick);
    connect(btnConnectTest, &QPushButton::clicked, this, &T_frmPrinterManage::btnConnectTestClick);
    // Close rejects without touching result, so it stays 0.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // btnFindPrinters exists here only because buildPortGroup, which builds the network panel, ran
    // earlier in this method.
    connect(btnFindPrinters, &QPushButton::clicked, this, &T_frmPrinterManage::btnFindPrintersClick);
}

QGroupBox* T_frmPrinterManage::buildPortGroup() {
    gpbPortInformation = named<QGroupBox>(this, "gpbPortInformation");
    auto* group = new QGridLayout(gpbPortInformation);
    lblPortType = named<QLabel>(gpbPortInformation, "lblPortType");
    cmbPortType = named<QComboBox>(gpbPortInformation, "cmbPortType");
    // Filled before the change signal is connected, so construction never runs cmbPortTypeChange.
    for (const char* t : kPortTypes)
        cmbPortType->addItem(QString::fromLatin1(t));
    group->addWidget(lblPortType, 0, 0);
    group->addWidget(cmbPortType, 0, 1);

    // The four port panels share one place; exactly one is visible.
    auto* panels = named<QStackedWidget>(gpbPortInformation, "stkPorts");
    // Added in the kPortTypes order, but showPanel picks a panel by widget, so nothing depends on
    // the index.
    panels->addWidget(buildUsbPanel(panels));
    panels->addWidget(buildSerialPanel(panels));
    panels->addWidget(buildParallelPanel(panels));
    panels->addWidget(buildNetPanel(panels));
    group->addWidget(panels, 1, 0, 1, 2);

    lblNotes = named<QLabel>(gpbPortInformation, "lblNotes");
    txtNotes = named<QLineEdit>(gpbPortInformation, "txtNotes");
    txtNotes->setMaxLength(PrinterList::kNotesMaxLength);
    // "|" separates the fields of a record: the notes box does not take it (typed or pasted).
    txtNotes->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^|\\r\\n]*")), txtNotes));
    auto* notesRow = new QHBoxLayout;
    notesRow->addWidget(lblNotes);
    notesRow->addWidget(txtNotes, 1);
    group->addLayout(notesRow, 2, 0, 1, 2);
    group->setColumnStretch(1, 1);
    return gpbPortInformation;
}

QWidget* T_frmPrinterManage::buildUsbPanel(QWidget* stack) {
    pnlUSB = named<QWidget>(stack, "pnlUSB");
    lblUSB = named<QLabel>(pnlUSB, "lblUSB");
    lblUSB->setWordWrap(true);
    (new QVBoxLayout(pnlUSB))->addWidget(lblUSB);
    return pnlUSB;
}

QWidget* T_frmPrinterManage::buildSerialPanel(QWidget* stack) {
    pnlSerial = named<QWidget>(stack, "pnlSerial");
    auto* serial = new QGridLayout(pnlSerial);
    serial->setContentsMargins(0, 0, 0, 0);
    lblSerial = named<QLabel>(pnlSerial, "lblSerial");
    cmbSerial = named<QComboBox>(pnlSerial, "cmbSerial");
    lblBaudrate = named<QLabel>(pnlSerial, "lblBaudrate");
    cmbBaudrate = named<QComboBox>(pnlSerial, "cmbBaudrate");
    lblDataBits = named<QLabel>(pnlSerial, "lblDataBits");
    cmbDataBits = named<QComboBox>(pnlSerial, "cmbDataBits");
    lblParity = named<QLabel>(pnlSerial, "lblParity");
    cmbParity = named<QComboBox>(pnlSerial, "cmbParity");
    lblStopBits = named<QLabel>(pnlSerial, "lblStopBits");
    cmbStopBits = named<QComboBox>(pnlSerial, "cmbStopBits");
    lblFlowControl = named<QLabel>(pnlSerial, "lblFlowControl");
    cmbFlowControl = named<QComboBox>(pnlSerial, "cmbFlowControl");
    for (const char* b : kBaudRates)
        cmbBaudrate->addItem(QString::fromLatin1(b));
    for (const char* b : kDataBits)
        cmbDataBits->addItem(QString::fromLatin1(b));
    for (const char* b : kStopBits)
        cmbStopBits->addItem(QString::fromLatin1(b));
    // Three blank items each; InitLanguage gives them their texts on every show, in the order
    // kParityCodes and kFlowCodes expect.
    for (int i = 0; i < 3; ++i)
        cmbParity->addItem(QString()), cmbFlowControl->addItem(QString());
    const struct {
        QLabel* label;
        QComboBox* combo;
    } serialRows[] = {{lblSerial, cmbSerial}, {lblBaudrate, cmbBaudrate}, {lblDataBits, cmbDataBits},
                      {lblParity, cmbParity}, {lblStopBits, cmbStopBits}, {lblFlowControl, cmbFlowControl}};
    int r = 0;
    for (const auto& row : serialRows) {
        serial->addWidget(row.label, r, 0);
        serial->addWidget(row.combo, r++, 1);
    }
    // Gives the serial port combo room for longer port names.
    cmbSerial->setMinimumWidth(160);
    return pnlSerial;
}

QWidget* T_frmPrinterManage::buildParallelPanel(QWidget* stack) {
    pnlParallel = named<QWidget>(stack, "pnlParallel");
    auto* parallel = new QGridLayout(pnlParallel);
    parallel->setContentsMargins(0, 0, 0, 0);
    lblParallelList = named<QLabel>(pnlParallel, "lblParallelList");
    cmbParallel = named<QComboBox>(pnlParallel, "cmbParallel");
    parallel->addWidget(lblParallelList, 0, 0);
    parallel->addWidget(cmbParallel, 0, 1);
    parallel->setRowStretch(1, 1);
    return pnlParallel;
}

QWidget* T_frmPrinterManage::buildNetPanel(QWidget* stack) {
    pnlNet = named<QWidget>(stack, "pnlNet");
    auto* net = new QGridLayout(pnlNet);
    net->setContentsMargins(0, 0, 0, 0);
    lblIPAddress = named<QLabel>(pnlNet, "lblIPAddress");
    txtIPAddress = named<QLineEdit>(pnlNet, "txtIPAddress");
    btnFindPrinters = named<QPushButton>(pnlNet, "btnFindPrinters");
    net->addWidget(lblIPAddress, 0, 0);
    net->addWidget(txtIPAddress, 0, 1);
    net->addWidget(btnFindPrinters, 0, 2);
    net->setRowStretch(1, 1);
    return pnlNet;
}

void T_frmPrinterManage::InitLanguage() {
    const struct {
        QWidget* widget;
        const char* key;
    } texts[] = {
        {lblPrinterName, "FormPrinterManage_lblPrinterName"},
        {lblPortType, "FormPrinterManage_lblPortType"},
        {lblUSB, "FormPrinterManage_lblUSB"},
        {lblSerial, "FormPrinterManage_lblSerial"},
        {lblBaudrate, "FormPrinterManage_lblBaudrate"},
        {lblDataBits, "FormPrinterManage_lblDataBits"},
        {lblParity, "FormPrinterManage_lblParity"},
        {lblStopBits, "FormPrinterManage_lblStopBits"},
        {lblFlowControl, "FormPrinterManage_lblFlowControl"},
        {lblParallelList, "FormPrinterManage_lblParallelList"},
        {lblIPAddress, "FormPrinterManage_lblIPAddress"},
        {btnConnectTest, "FormPrinterManage_btnConnectTest"},
        {btnFindPrinters, "FormPrinterManage_btnFindPrinters"},
        {btnOK, "FormPrinterManage_btnOK"},
        {btnClose, "_Close"},
    };
    for (const auto& t : texts) {
        // Each table entry is a label or a button, so each one receives its text.
        const QString text = LangText(QLatin1String(t.key));
        if (auto* l = qobject_cast<QLabel*>(t.widget))
            l->setText(text);
        else if (auto* b = qobject_cast<QPushButton*>(t.widget))
            b->setText(text);
    }
    setWindowTitle(LangText(QStringLiteral("FormPrinterManage_Caption")));
    gpbPortInformation->setTitle(LangText(QStringLiteral("FormPrinterManage_gpbPortInformation")));
    // "Notes" and the label colon; the length limit is the edit's placeholder.
    lblNotes->setText(KeyTable::text(QStringLiteral("Lang_All_00210250_11")) +
                      KeyTable::text(QStringLiteral("Lang_All_00010002_11")));
    txtNotes->setPlaceholderText(LangText(QStringLiteral("FormPrinterManage_txtNotes_Placeholder")));
    // Keys Item0 to Item2 name the three parity and flow items in code order.
    for (int i = 0; i < 3; ++i) {
        cmbParity->setItemText(i, LangText(QStringLiteral("FormPrinterManage_cmbParity_Item%1").arg(i)));
        cmbFlowControl->setItemText(
            i, LangText(QStringLiteral("FormPrinterManage_cmbFlowControl_Item%1").arg(i)));
    }
}

void T_frmPrinterManage::showModal() {
    // FormShow first, so the texts and controls follow the current mode and record each time the
    // dialog opens.
    FormShow();
    exec();
}

void T_frmPrinterManage::FormShow() {
    InitLanguage();
    initControls();
    ApplyLanguageFont(this);
    // btnOKClick sets -1 only after a save, so any other way out leaves 0.
    result = 0;
}

void T_frmPrinterManage::showPanel(QWidget* panel) {
    // Valid because every panel was created with the stacked widget as parent and added to it.
    static_cast<QStackedWidget*>(panel->parentWidget())->setCurrentWidget(panel);
}

void T_frmPrinterManage::fillPorts(QComboBox* combo, const QString& kind, const QString& stored) {
    // Rebuilt on every call, so a port that appeared or vanished since the last opening is
    // reflected.
    combo->clear();
    // Shown as the system names them: the trailing ":" of the enumeration is the other platform's form.
    for (QString name : enumeratePorts(kind)) {
        // The item text and its data are both the bare name, e.g. "COM3".
        if (name.endsWith(QLatin1Char(':'))) name.chop(1);
        combo->addItem(name, name);
    }
    // With no stored port the list holds only what the machine has now, possibly nothing.
    if (stored.isEmpty()) return;
    // A stored port the machine does not have now (an adapter unplugged) is listed too, marked, so that
    // the record keeps it unless another port is chosen.
    int at = combo->findText(stored, Qt::MatchFixedString);
    if (at < 0) {
        // The data keeps the bare stored name, so saving without a change writes it back
        // unchanged.
        combo->addItem(stored + QLatin1Char(' ') + LangText(QStringLiteral("FormPrinterManage_PortNotFound")),
                       stored);
        at = combo->count() - 1;
    }
    combo->setCurrentIndex(at);
}

QString T_frmPrinterManage::storedAddress() const {
    if (portType == QLatin1String("NET") && portDescriptor.startsWith(QLatin1String("NET,")) &&
        portDescriptor.size() > 4)
        return portDescriptor.mid(4);
    return defaultAddress;
}

void T_frmPrinterManage::initControls() {
    filling_ = true;
    cmbPrinterName->clear();
    // Debug mode appends extra test models between two marker lines.
    cmbPrinterName->addItems(app().g.modelNames);
    if (app().g.debugMode)
        cmbPrinterName->addItems({QStringLiteral("----Test----begin----"), ModelName::KV_PX48(),
                                  ModelName::ZX9(), QStringLiteral("----Test----end..----")});
    cmbPrinterName->setCurrentIndex(cmbPrinterName->count() > 0 ? 0 : -1);
    cmbPortType->setCurrentIndex(0);
    // Any mode other than "Modify" is treated as Add.
    if (mode != QLatin1String("Modify")) {
        // Add: a fresh entry; nothing of an earlier Modify carries over.
        portDescriptor.clear();
        txtNotes->clear();
        filling_ = false;
        // Called directly because the index change above was either suppressed by filling_ or no
        // change at all; this shows the USB panel and sets portType to "USB".
        cmbPortTypeChange();
        return;
    }
    // Exact, case-sensitive match; a model no longer listed leaves the first entry selected.
    const int model = cmbPrinterName->findText(modelName, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (model >= 0) cmbPrinterName->setCurrentIndex(model);
    // An unknown stored type selects item 0, USB, and so falls to the USB branch below.
    selectIgnoringCase(cmbPortType, portType);
    const QString kind = cmbPortType->currentText();
    if (kind == QLatin1String("COM")) {
        showPanel(pnlSerial);
        // Fields are port, baud, parity, data bits, stop bits, flow, e.g. "COM3,9600,n,8,1,n"; a
        // missing field reads as empty and selects item 0.
        const QStringList parts = portDescriptor.split(QLatin1Char(','));
        fillPorts(cmbSerial, QStringLiteral("COM"), withoutColons(parts.value(0)));
        QString baud = parts.value(1);
        // Only the text after the first underscore is used as the rate, e.g. "X_9600" gives
        // "9600".
        if (baud.contains(QLatin1Char('_'))) baud = baud.mid(baud.indexOf(QLatin1Char('_')) + 1);
        selectIgnoringCase(cmbBaudrate, baud);
        const QString parity = parts.value(2);
        // Anything but n or o, an empty field included, selects even parity.
        cmbParity->setCurrentIndex(parity.compare("n", Qt::CaseInsensitive) == 0   ? 0
                                   : parity.compare("o", Qt::CaseInsensitive) == 0 ? 1
                                                                                   : 2);
        selectIgnoringCase(cmbDataBits, parts.value(3));
        selectIgnoringCase(cmbStopBits, parts.value(4));
        const QString flow = parts.value(5);
        cmbFlowControl->setCurrentIndex(flow.compare("n", Qt::CaseInsensitive) == 0   ? 0
                                        : flow.compare("p", Qt::CaseInsensitive) == 0 ? 1
                                                                                      : 2);
    } else if (kind == QLatin1String("LPT")) {
        showPanel(pnlParallel);
        fillPorts(cmbParallel, QStringLiteral("LPT"), withoutColons(portDescriptor));
    } else if (kind == QLatin1String("NET")) {
        showPanel(pnlNet);
        txtIPAddress->setText(storedAddress());
    } else {
        showPanel(pnlUSB);
    }
    // Only Modify restores the notes; the Add branch cleared them.
    txtNotes->setText(notes);
    filling_ = false;
}

void T_frmPrinterManage::cmbPortTypeChange() {
    // Updated first because storedAddress compares against it: switching back to NET restores the
    // stored address when the descriptor holds one, otherwise defaultAddress.
    portType = cmbPortType->currentText();
    if (portType == QLatin1String("COM")) {
        showPanel(pnlSerial);
        fillPorts(cmbSerial, portType);
        // Only when a port was found does the panel get a first port and the top rate; the other
        // serial settings stay as they were.
        if (cmbSerial->count() > 0) {
            cmbSerial->setCurrentIndex(0);
            cmbBaudrate->setCurrentIndex(cmbBaudrate->count() - 1);
        }
    } else if (portType == QLatin1String("LPT")) {
        showPanel(pnlParallel);
        fillPorts(cmbParallel, portType);
        if (cmbParallel->count() > 0) cmbParallel->setCurrentIndex(0);
    } else if (portType == QLatin1String("NET")) {
        showPanel(pnlNet);
        txtIPAddress->setText(storedAddress());
    } else {
        showPanel(pnlUSB);
    }
}

// Example: COM3, 9600, parity index 2, 8, 1, flow index 0 gives "COM3,9600,e,8,1,n". Only a NET
// address can clear ok, and only when validate is set.
QString T_frmPrinterManage::buildDescriptor(bool validate, bool* ok) const {
    if (ok) *ok = true;
    const QString kind = cmbPortType->currentText();
    if (kind == QLatin1String("COM")) {
        // std::max keeps a -1 index (no current item) from reading before the code arrays.
        const int parity = std::max(0, cmbParity->currentIndex());
        const int flow = std::max(0, cmbFlowControl->currentIndex());
        return QStringList{withoutColons(portOf(cmbSerial)),
                           cmbBaudrate->currentText(),
                           QString(QLatin1Char(kParityCodes[parity])),
                           cmbDataBits->currentText(),
                           cmbStopBits->currentText(),
                           QString(QLatin1Char(kFlowCodes[flow]))}
            .join(QLatin1Char(','));
    }
    if (kind == QLatin1String("LPT")) return withoutColons(portOf(cmbParallel));
    if (kind == QLatin1String("USB")) return QStringLiteral("USB");
    if (kind == QLatin1String("NET")) {
        const QString address = txtIPAddress->text().trimmed();
        // The descriptor is built even when the address is refused; the caller decides by the
        // flag.
        if (validate && !IsNetAddress(address) && ok) *ok = false;
        return QStringLiteral("NET,") + address;
    }
    // Returned for a port type outside the four listed ones.
    return QStringLiteral("Invalid");
}

void T_frmPrinterManage::btnOKClick() {
    bool valid = false;
    const QString descriptor = buildDescriptor(true, &valid);
    if (!valid) {
        // An invalid network address is the only failure buildDescriptor reports.
        ShowInfo(LangText("FormWifiSetting_InvalidIP"));
        return;
    }
    // The last field is carried over unchanged from original.
    const PrinterRecord record{cmbPrinterName->currentText(), cmbPortType->currentText(), descriptor,
                               txtNotes->text(), original.rest};
    // Refused before the file is touched: a character the code page cannot store would be lost.
    if (!PrinterList::fitsCodePage(record.line())) {
        ShowError(PrinterList::changeMessage({PrinterList::ChangeStatus::NotEncodable, {}}));
        txtNotes->setFocus();
        return;
    }
    const bool modify = mode == QLatin1String("Modify");
    const auto saved = PrinterList::change(
        PrinterList::filePath(),
        [&](PrinterList& list) {
            // A missing list file is reported, not created, so no record is written.
            if (list.readStatus() == PrinterList::ReadStatus::Missing)
                return PrinterList::ChangeStatus::Missing;
            // Modify finds the record the dialog opened with, where it is now; one that vanished meanwhile
            // is added again rather than lost.
            const int at = modify ? list.rowOf(original, recordIndex) : -1;
            // Either replace or append returning false is reported as NotEncodable.
            const bool done = at >= 0 ? list.replace(at, record) : list.append(record);
            return done ? PrinterList::ChangeStatus::Ok : PrinterList::ChangeStatus::NotEncodable;
        },
        false);
    // On failure the dialog stays open with everything the user entered.
    if (!saved.saved()) {
        ShowError(PrinterList::changeMessage(saved));
        return;
    }
    // -1 tells the caller a record was saved.
    result = -1;
    accept();
}

void T_frmPrinterManage::btnConnectTestClick() {
    // Not validated, so an address the OK button would refuse is still tried.
    const QString descriptor = buildDescriptor(false);
    AppContext& a = app();
    const QString name = cmbPrinterName->currentText().trimmed();
    // Without the companion library the shown name is used as the model name.
    const QString model = a.companion ? a.companion->modelNameFor(name) : name;
    const QString sdkModel = MapPrinterModel(model, QStringLiteral("WZ356"), a.orva->edition());
    // A printer object of its own, so the printer selected in the main window stays bound as it was.
    SharedConnection probe;
    const int rc = probe.LibCreate(sdkModel);
    // A failed creation shows the return code after a colon and skips the test.
    if (rc != 0) {
        ShowError(LangText("_Err_CreatePrinter") + ":" + QString::number(rc));
        return;
    }
    // probe goes out of scope on return, so the test connection lasts only for this call.
    ConnectionTest(probe, descriptor, cmbPortType->currentText(), false);
}

void T_frmPrinterManage::btnFindPrintersClick() {
    // The range field starts with this machine's own networks; nothing is probed before Scan.
    FindPrintersDialog find(Ipv4Ranges::localNetworks(), this);
    // Only an accepted search with a non-empty choice replaces the address; otherwise the typed
    // text stays.
    if (find.exec() == QDialog::Accepted && !find.chosenAddress().isEmpty())
        txtIPAddress->setText(find.chosenAddress());
}
