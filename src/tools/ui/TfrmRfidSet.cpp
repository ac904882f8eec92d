/*
 * Builds the RFID dialog in code and runs each button as one blocking exchange through
 * RfidExchange, checking the field input first and then presenting the returned Outcome. Each
 * handler keeps the same order: validate, busy on, exchange, busy off, closeIfRequested, then show
 * the result. A close asked for during an exchange is only recorded: the stop check handed to the
 * tag exchanges reads closeRequested_, and once the call returns the dialog finishes with the
 * stored result instead of showing a box. A hidden log below the panel, toggled by double-clicking
 * the panel, collects each tag read.
 */
#include "tools/ui/TfrmRfidSet.h"

#include "main/ui/FormWidgets.h"
#include "params/ui/FormControls.h"

#include "base/AppContext.h"
#include "diag/MessageOps.h"
#include "diag/Reporter.h"
#include "diag/TGlobalVar.h"
#include "diag/ui/ControlLooks.h"
#include "lang/ui/ApplyLanguageFont.h"

#include <QCheckBox>
#include <QEvent>
#include <QFile>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kMinWidth = 591;
constexpr int kMinHeight = 359;
// Once the log holds this many lines, the next line clears it and numbering restarts at 1.
constexpr int kMaxInfoLines = 1000;
// Put into the write field at start-up only in debug mode, so a write can be tried without typing.
const char* const kDebugTagData = "ABcd0123000043212222DCBA";

QString text(const char* key) {
    return LangText(QLatin1String(key));
}
// Looks up the language text for message number n and fills its placeholders from args in order.
QString message(int n, const QStringList& args = {}) {
    return Rfid::fillPlaceholders(LangText(RfidExchange::messageKey(n)), args);
}
// ASCII only: accented letters and other scripts are refused.
bool letterOrDigit(char16_t c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Typed letters become capitals; anything but letters and digits stays out.
class UpperAlnumValidator : public CharValidator {
public:
    explicit UpperAlnumValidator(QObject* parent) : CharValidator(letterOrDigit, parent) {}
    State validate(QString& input, int& pos) const override {
        // Upper-casing before the base check means lower-case letters are accepted and shown as
        // capitals rather than rejected.
        input = input.toUpper();
        return CharValidator::validate(input, pos);
    }
};
} // namespace

TfrmRfidSet::TfrmRfidSet(QWidget* parent)
    : QDialog(parent), variant_(RfidVariant::of(app().g.current.model)) {
    setObjectName(QStringLiteral("TfrmRfidSet"));
    setModal(true);
    pnlC = named<QWidget>(this, "pnlC");
    auto* grid = new QGridLayout(pnlC);

    lblRfidW = named<QLabel>(pnlC, "lblRfidW");
    edtRfidW = named<QLineEdit>(pnlC, "edtRfidW");
    // Two characters per tag byte, matching the even count of hex digits checkedTagData requires.
    edtRfidW->setMaxLength(2 * Rfid::kMaxTagBytes);
    edtRfidW->setValidator(new UpperAlnumValidator(edtRfidW));
    lblRfidIpnutLen = named<QLabel>(pnlC, "lblRfidIpnutLen");
    chkWR = named<QCheckBox>(pnlC, "chkWR");
    btnRfidW = named<QPushButton>(pnlC, "btnRfidW");
    grid->addWidget(lblRfidW, 0, 0);
    grid->addWidget(edtRfidW, 0, 1);
    grid->addWidget(lblRfidIpnutLen, 0, 2);
    grid->addWidget(chkWR, 0, 3);
    grid->addWidget(btnRfidW, 0, 4);

    lblRfidRLen = named<QLabel>(pnlC, "lblRfidRLen");
    edtRfidRLen = named<QLineEdit>(pnlC, "edtRfidRLen");
    // Only digits can be typed; whether the value fits the tag is decided by checkedReadLength
    // when a button uses it.
    edtRfidRLen->setValidator(
        new CharValidator([](char16_t c) { return c >= '0' && c <= '9'; }, edtRfidRLen));
    edtRfidRLen->setText(QString::number(Rfid::kMaxTagBytes));
    grid->addWidget(lblRfidRLen, 1, 0);
    grid->addWidget(edtRfidRLen, 1, 1);

    lblRfidR = named<QLabel>(pnlC, "lblRfidR");
    edtRfidR = named<QLineEdit>(pnlC, "edtRfidR");
    edtRfidR->setReadOnly(true);
    btnRfidR = named<QPushButton>(pnlC, "btnRfidR");
    grid->addWidget(lblRfidR, 2, 0);
    grid->addWidget(edtRfidR, 2, 1, 1, 3);
    grid->addWidget(btnRfidR, 2, 4);

    lblTranPower = named<QLabel>(pnlC, "lblTranPower");
    edtTranPower = named<QLineEdit>(pnlC, "edtTranPower");
    btnWTranPower = named<QPushButton>(pnlC, "btnWTranPower");
    grid->addWidget(lblTranPower, 3, 0);
    grid->addWidget(edtTranPower, 3, 1);
    grid->addWidget(btnWTranPower, 3, 4);

    lblRssiStrength = named<QLabel>(pnlC, "lblRssiStrength");
    edtRssiStrength = named<QLineEdit>(pnlC, "edtRssiStrength");
    btnWRssiStrength = named<QPushButton>(pnlC, "btnWRssiStrength");
    grid->addWidget(lblRssiStrength, 4, 0);
    grid->addWidget(edtRssiStrength, 4, 1);
    grid->addWidget(btnWRssiStrength, 4, 4);

    lblRfidVersion = named<QLabel>(pnlC, "lblRfidVersion");
    edtRfidVersion = named<QLineEdit>(pnlC, "edtRfidVersion");
    txtSupport_RfidVersion = named<QLabel>(pnlC, "txtSupport_RfidVersion");
    btnReadPara = named<QPushButton>(pnlC, "btnReadPara");
    grid->addWidget(lblRfidVersion, 5, 0);
    grid->addWidget(edtRfidVersion, 5, 1);
    grid->addWidget(txtSupport_RfidVersion, 5, 2, 1, 2);
    grid->addWidget(btnReadPara, 5, 4);

    btnRfidLearn = named<QPushButton>(pnlC, "btnRfidLearn");
    grid->addWidget(btnRfidLearn, 6, 4);
    grid->setColumnStretch(1, 1);

    // Close sits outside pnlC, so disabling the panel during a tag exchange leaves it usable for
    // asking to stop.
    btnClose = named<QPushButton>(this, "btnClose");
    auto* closeRow = new QHBoxLayout;
    closeRow->addStretch();
    closeRow->addWidget(btnClose);
    closeRow->addStretch();
    mmoInfo = named<QPlainTextEdit>(this, "mmoInfo");
    mmoInfo->setReadOnly(true);
    // Hidden at start, so the initial sizeHint in the final resize leaves it out.
    mmoInfo->hide();

    auto* main = new QVBoxLayout(this);
    main->addWidget(pnlC);
    main->addWidget(mmoInfo);
    main->addStretch();
    main->addLayout(closeRow);
    setMinimumSize(kMinWidth, kMinHeight);

    if (app().globalVar && app().globalVar->isDebug) edtRfidW->setText(QString::fromLatin1(kDebugTagData));
    // The version field can be typed in only when the variant has a version.
    edtRfidVersion->setReadOnly(!variant_.version);
    // Lets eventFilter see double-clicks on the panel's background.
    pnlC->installEventFilter(this);

    connect(btnRfidR, &QPushButton::clicked, this, &TfrmRfidSet::btnRfidRClick);
    connect(btnRfidW, &QPushButton::clicked, this, &TfrmRfidSet::btnRfidWClick);
    connect(btnWTranPower, &QPushButton::clicked, this, &TfrmRfidSet::btnWTranPowerClick);
    connect(btnWRssiStrength, &QPushButton::clicked, this, &TfrmRfidSet::btnWRssiStrengthClick);
    connect(btnReadPara, &QPushButton::clicked, this, &TfrmRfidSet::btnReadParaClick);
    connect(btnRfidLearn, &QPushButton::clicked, this, &TfrmRfidSet::btnRfidLearnClick);
    connect(btnClose, &QPushButton::clicked, this, &TfrmRfidSet::btnCloseClick);
    connect(edtRfidW, &QLineEdit::textChanged, this, &TfrmRfidSet::edtRfidWChange);
    InitLanguage();
    // The debug text was set before textChanged was connected, so the length hint is filled once
    // by hand.
    edtRfidWChange();
    resize(kMinWidth, std::max(kMinHeight, sizeHint().height()));
}

void TfrmRfidSet::InitLanguage() {
    const QString icon = app().g.iconsDir + "icon.ico";
    if (QFile::exists(icon)) setWindowIcon(QIcon(icon));
    setWindowTitle(message(153));
    lblRfidW->setText(message(154));
    chkWR->setText(message(155));
    lblRfidRLen->setText(message(156));
    lblRfidR->setText(message(157));
    lblTranPower->setText(message(158));
    lblRssiStrength->setText(message(159));
    // The three write buttons share one caption, and both read buttons share another.
    for (QPushButton* b : {btnRfidW, btnWTranPower, btnWRssiStrength})
        b->setText(message(160));
    btnRfidR->setText(message(161));
    btnReadPara->setText(message(161));
    btnClose->setText(message(162));
    btnRfidLearn->setText(message(164));
    lblRfidVersion->setText(text("Lang_All_00210121_12"));
    txtSupport_RfidVersion->setText(text(variant_.version ? "Lang_All_00010024_11" : "Lang_All_00010023_11"));
    ApplyLanguageFont(this);
}

bool TfrmRfidSet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pnlC && event->type() == QEvent::MouseButtonDblClick)
        mmoInfo->setVisible(!mmoInfo->isVisible());
    // The double-click is not consumed; normal handling continues.
    return QDialog::eventFilter(watched, event);
}

void TfrmRfidSet::edtRfidWChange() {
    const auto bytes = Rfid::lengthHint(edtRfidW->text());
    // An empty hint clears the label, e.g. when lengthHint cannot judge the text.
    lblRfidIpnutLen->setText(bytes ? message(146, {QString::number(*bytes)}) : QString());
}

void TfrmRfidSet::addInfo(const QString& line) {
    if (infoLines_ >= kMaxInfoLines) {
        mmoInfo->clear();
        infoLines_ = 0;
    }
    ++infoLines_;
    // The counter is zero-padded to three digits: the 7th line reads "007:<data>", the 1000th
    // "1000:<data>".
    mmoInfo->appendPlainText(QStringLiteral("%1:%2").arg(infoLines_, 3, 10, QLatin1Char('0')).arg(line));
}

void TfrmRfidSet::busy(QPushButton* button, bool wholeForm, bool on) {
    // Set even when no button is given (calibration), so Close and Escape still go through
    // requestClose.
    exchanging_ = on;
    if (button) button->setEnabled(!on);
    if (wholeForm) {
        pnlC->setEnabled(!on);
        setHourglass(this, on);
        setHourglass(button, on);
    }
}

void TfrmRfidSet::btnCloseClick() {
    if (!exchanging_) {
        accept();
        return;
    }
    // A confirmed close from the Close button ends as Accepted, whereas Escape or the title-bar
    // close leaves Rejected.
    if (requestClose()) closeResult_ = Accepted;
}

void TfrmRfidSet::reject() {
    if (!exchanging_)
        QDialog::reject();
    else
        requestClose();
}

bool TfrmRfidSet::requestClose() {
    // Asks only once per exchange; later requests return true without a second box.
    if (!closeRequested_ && AskOkCancel(text("FormRfidSet_MsgStopAndClose"))) {
        closeRequested_ = true;
        closeResult_ = Rejected;
    }
    return closeRequested_;
}

bool TfrmRfidSet::closeIfRequested() {
    if (!closeRequested_) return false;
    closeRequested_ = false;
    // QDialog::done directly with the stored result, so the Close button and reject paths share
    // one exit.
    QDialog::done(closeResult_);
    return true;
}

RfidExchange::StopCheck TfrmRfidSet::stopCheck() const {
    // Captures this; the exchange polls it to learn that a stop was confirmed.
    return [this] { return closeRequested_; };
}

void TfrmRfidSet::showOutcome(const RfidExchange::Outcome& out) {
    // Failure to open the connection goes to Report instead of a message box.
    if (!out.open) {
        Report(out.open);
        return;
    }
    // Message 0 means nothing to show.
    if (out.message == 0) return;
    if (out.errorBox)
        ShowError(message(out.message));
    else
        ShowInfo(message(out.message));
}

std::optional<int> TfrmRfidSet::checkedReadLength() {
    const auto n = Rfid::readLength(edtRfidRLen->text());
    if (!n) ShowError(message(140, {QString::number(Rfid::kMaxTagBytes)}));
    return n;
}

// A paste passes the key filter, and the data goes between the command's quotes: only hexadecimal
// digits in an even count are sent.
std::optional<QString> TfrmRfidSet::checkedTagData() {
    const auto data = Rfid::tagData(edtRfidW->text());
    if (!data) ShowError(text("_Err_RfidTagData"));
    return data;
}

void TfrmRfidSet::btnRfidRClick() {
    edtRfidR->clear();
    const auto n = checkedReadLength();
    if (!n) return;
    busy(btnRfidR, true, true);
    const auto out = RfidExchange::readTag(variant_, *n, stopCheck());
    // busy is cleared before the close check, so controls are enabled again whether or not the
    // dialog then closes.
    busy(btnRfidR, true, false);
    if (closeIfRequested()) return;
    // Only an outcome carrying message 142 fills the read field and the log.
    if (out.message == 142) {
        edtRfidR->setText(out.data);
        addInfo(out.data);
    }
    showOutcome(out);
}

void TfrmRfidSet::btnRfidWClick() {
    edtRfidWChange();
    const bool readBack = chkWR->isChecked();
    std::optional<int> n;
    // The read length is checked only for write-and-read; n stays empty otherwise and is
    // dereferenced only in that branch.
    if (readBack && !(n = checkedReadLength())) return;
    const auto data = checkedTagData();
    if (!data) return;
    if (readBack) edtRfidR->clear();
    busy(btnRfidW, true, true);
    const auto out = readBack ? RfidExchange::writeAndReadTag(variant_, *n, *data, stopCheck())
                              : RfidExchange::writeTag(variant_, *data, stopCheck());
    busy(btnRfidW, true, false);
    if (closeIfRequested()) return;
    // With read-back, partial data is shown even when the outcome reports a problem.
    if (readBack && !out.data.isEmpty()) edtRfidR->setText(out.data);
    showOutcome(out);
}

void TfrmRfidSet::btnWTranPowerClick() {
    const auto value = Rfid::decimalSetting(edtTranPower->text(), Rfid::kMaxPower);
    if (!value) {
        // Out-of-range input gets an information box stating the allowed range 0 to kMaxPower.
        ShowInfo(message(150, {QStringLiteral("0"), QString::number(Rfid::kMaxPower)}));
        return;
    }
    busy(btnWTranPower, false, true);
    // No stop check is passed; a close confirmed meanwhile is carried out by closeIfRequested
    // after the call returns.
    const auto out = RfidExchange::writeSetting(RfidExchange::Setting::Power, *value);
    busy(btnWTranPower, false, false);
    if (closeIfRequested()) return;
    showOutcome(out);
}

void TfrmRfidSet::btnWRssiStrengthClick() {
    const auto value = Rfid::decimalSetting(edtRssiStrength->text(), Rfid::kMaxRssi);
    if (!value) {
        ShowInfo(message(151, {QStringLiteral("0"), QString::number(Rfid::kMaxRssi)}));
        return;
    }
    busy(btnWRssiStrength, false, true);
    const auto out = RfidExchange::writeSetting(RfidExchange::Setting::Rssi, *value);
    busy(btnWRssiStrength, false, false);
    if (closeIfRequested()) return;
    showOutcome(out);
}

void TfrmRfidSet::btnReadParaClick() {
    busy(btnReadPara, false, true);
    // Settings arrive without an outcome message, so success shows no box; only an open failure is
    // reported.
    const auto s = RfidExchange::readSettings(variant_);
    busy(btnReadPara, false, false);
    if (closeIfRequested()) return;
    if (!s.open) {
        Report(s.open);
        return;
    }
    edtTranPower->setText(s.power);
    edtRssiStrength->setText(s.rssi);
    // The version is written only for variants that have one, leaving the field untouched
    // otherwise.
    if (variant_.version) edtRfidVersion->setText(s.version);
}

void TfrmRfidSet::btnRfidLearnClick() {
    // No button is given, so nothing is disabled during calibration; only exchanging_ is set.
    busy(nullptr, false, true);
    const auto out = RfidExchange::calibrate();
    busy(nullptr, false, false);
    if (closeIfRequested()) return;
    showOutcome(out);
}
