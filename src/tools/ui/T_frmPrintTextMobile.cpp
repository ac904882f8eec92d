/*
 * Builds and runs the test-print dialog for TSPL printers: the typed text plus a printable width
 * and height in millimetres. The paper width is parsed once in the constructor; it caps the width
 * field and fills the width's range label. Both size fields accept only digit keys through
 * eventFilter. CheckValue corrects them whenever editing finishes and again before each print.
 * printTspl then gets the corrected texts, the paper width and the chosen code page.
 */
#include "tools/ui/T_frmPrintTextMobile.h"

#include "main/ui/FormWidgets.h"

#include "base/AppContext.h"
#include "device/SharedConnection.h"
#include "diag/MessageOps.h"
#include "lang/ui/ApplyLanguageFont.h"
#include "tools/TestPrintBytes.h"
#include "tools/TestPrintJob.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {
QString text(const char* key) {
    return LangText(QLatin1String(key));
}
} // namespace

T_frmPrintTextMobile::T_frmPrintTextMobile(const QString& paperWidth, QWidget* parent)
    : QDialog(parent), paperWidth_(paperWidth.toInt() > 0 ? paperWidth.toInt() : 48) {
    setObjectName("T_frmPrintTextMobile");
    setModal(true);
    gpbLanguage = named<QGroupBox>(this, "gpbLanguage");
    cbxLanguage = named<QCheckBox>(gpbLanguage, "cbxLanguage");
    cmbInternationalCharacter = named<QComboBox>(gpbLanguage, "cmbInternationalCharacter");
    codepages_.attach(gpbLanguage, cbxLanguage, cmbInternationalCharacter);
    lblContent = named<QLabel>(this, "lblContent");
    txtPrintText = named<QPlainTextEdit>(this, "txtPrintText");
    lblPrintableWidth = named<QLabel>(this, "lblPrintableWidth");
    lblPrintableHeight = named<QLabel>(this, "lblPrintableHeight");
    lblWidthRange = named<QLabel>(this, "lblWidthRange");
    lblHeightRange = named<QLabel>(this, "lblHeightRange");
    txtPrintableWidth = named<QLineEdit>(this, "txtPrintableWidth");
    txtPrintableHeigh = named<QLineEdit>(this, "txtPrintableHeigh");
    // Both size fields take at most three characters and start at 30. The dialog filters their
    // keys and corrects their value when editing ends.
    for (QLineEdit* e : {txtPrintableWidth, txtPrintableHeigh}) {
        e->setMaxLength(3);
        e->setText(QStringLiteral("30"));
        e->setMaximumWidth(60);
        e->installEventFilter(this);
        connect(e, &QLineEdit::editingFinished, this, &T_frmPrintTextMobile::CheckValue);
    }
    btnPrint = named<QPushButton>(this, "btnPrint");
    btnClose = named<QPushButton>(this, "btnClose");
    auto* lang = new QHBoxLayout(gpbLanguage);
    lang->addWidget(cbxLanguage);
    lang->addWidget(cmbInternationalCharacter, 1);

    auto* grid = new QGridLayout(this);
    grid->addWidget(lblContent, 0, 0, 1, 4);
    grid->addWidget(txtPrintText, 1, 0, 1, 4);
    grid->addWidget(lblPrintableWidth, 2, 0);
    grid->addWidget(txtPrintableWidth, 2, 1);
    grid->addWidget(lblWidthRange, 2, 2);
    grid->addWidget(lblPrintableHeight, 3, 0);
    grid->addWidget(txtPrintableHeigh, 3, 1);
    grid->addWidget(lblHeightRange, 3, 2);
    grid->setColumnStretch(3, 1);
    grid->addWidget(gpbLanguage, 4, 0, 1, 4);
    grid->addLayout(buttonRow({btnPrint, btnClose}), 5, 0, 1, 4);
    resize(460, 380);
    connect(btnPrint, &QPushButton::clicked, this, &T_frmPrintTextMobile::btnPrintClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(cbxLanguage, &QCheckBox::clicked, this, &T_frmPrintTextMobile::cbxLanguageClick);
}

void T_frmPrintTextMobile::showEvent(QShowEvent* event) {
    if (!shown_) {
        // Texts and fonts decide the size: set before the dialog appears, then centred on the main window.
        FormShow();
        fitAndCentre(this);
    }
    shown_ = true;
    QDialog::showEvent(event);
}

void T_frmPrintTextMobile::FormShow() {
    setWindowTitle(text("FormPrintTextLabel_Caption"));
    lblContent->setText(text("FormPrintTextLabel_lblContent"));
    lblPrintableWidth->setText(text("FormPrintTextLabel_lblPrintableWidth"));
    lblPrintableHeight->setText(text("FormPrintTextLabel_lblPrintableHeight"));
    // The upper bound is the paper width: a paper width of 48 gives "(10-48)mm".
    lblWidthRange->setText(
        QStringLiteral("(10-*)mm").replace(QLatin1Char('*'), QString::number(paperWidth_)));
    lblHeightRange->setText(QStringLiteral("(10-210)mm"));
    gpbLanguage->setTitle(text("FormPrintText_chkLanguage"));
    cbxLanguage->setText(text("FormPrintText_lblLanguage"));
    btnPrint->setText(text("_Print"));
    btnClose->setText(text("_Close"));
    codepages_.fill(app().g.current.model, false);
    ApplyLanguageFont(this);
}

bool T_frmPrintTextMobile::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses in the two size fields are filtered, and Ctrl and Alt combinations pass so
    // shortcuts still work. Any character other than an ASCII digit, backspace, carriage return or
    // DEL swallows the whole key by returning true. Keys with no text, such as arrows, fall
    // through to the base filter.
    if (event->type() == QEvent::KeyPress && (watched == txtPrintableWidth || watched == txtPrintableHeigh)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
        for (QChar c : key->text())
            if (!(c >= u'0' && c <= u'9') && c != u'\b' && c != u'\r' && c != QChar(0x7F)) return true;
    }
    return QDialog::eventFilter(watched, event);
}

void T_frmPrintTextMobile::CheckValue() {
    // Both fields are rewritten with the values TestPrintBytes returns, the width corrected
    // against the paper width. The corrected numbers replace whatever was typed.
    txtPrintableWidth->setText(
        QString::number(TestPrintBytes::correctedWidth(txtPrintableWidth->text(), paperWidth_)));
    txtPrintableHeigh->setText(QString::number(TestPrintBytes::correctedHeight(txtPrintableHeigh->text())));
}

void T_frmPrintTextMobile::cbxLanguageClick() {
    codepages_.checkClicked();
}

void T_frmPrintTextMobile::btnPrintClick() {
    // Enter in an edit prints without leaving it: the sizes are corrected here too.
    CheckValue();
    // The job reads the sizes as the texts just corrected. Only a failure is reported; a
    // successful print shows nothing.
    const TestPrintJob::Outcome out = TestPrintJob::printTspl(
        sharedConnection(), TestPrintJob::Target::current(), txtPrintText->toPlainText(),
        txtPrintableWidth->text(), txtPrintableHeigh->text(), paperWidth_, codepages_.chosen());
    if (!out.ok) ShowError(out.error);
}
