/*
 * Builds and runs the test-print dialog for ESC, CPCL and ZPL printers. The constructor creates
 * the named widgets and lays them out. The first showEvent then fills the texts, the code-page
 * list and the font through FormShow, before sizing and centring the dialog. The code-page group
 * is driven by a PrintTextCodepages helper that owns the checkbox and combo behaviour. Print hands
 * the typed text and the chosen code page to TestPrintJob::printOther and shows what comes back.
 */
#include "tools/ui/T_frmPrintText.h"

#include "main/ui/FormWidgets.h"

#include "base/AppContext.h"
#include "base/Clock.h"
#include "device/SharedConnection.h"
#include "diag/MessageOps.h"
#include "diag/Prompts.h"
#include "lang/ui/ApplyLanguageFont.h"
#include "tools/TestPrintJob.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {
// Looks a key up in the language file; the key is taken as Latin-1 text.
QString text(const char* key) {
    return LangText(QLatin1String(key));
}
} // namespace

T_frmPrintText::T_frmPrintText(QWidget* parent) : QDialog(parent) {
    setObjectName("T_frmPrintText");
    setModal(true);
    gpbLanguage = named<QGroupBox>(this, "gpbLanguage");
    CheckBox1 = named<QCheckBox>(gpbLanguage, "CheckBox1");
    cmbInternationalCharacter = named<QComboBox>(gpbLanguage, "cmbInternationalCharacter");
    // The helper gets the group, its checkbox and the combo here, before any of them is filled.
    // FormShow later fills the list for the current model, and CheckBox1Click forwards clicks to
    // the helper.
    codepages_.attach(gpbLanguage, CheckBox1, cmbInternationalCharacter);
    lblContent = named<QLabel>(this, "lblContent");
    lblLanguage = named<QLabel>(gpbLanguage, "lblLanguage");
    txtPrintText = named<QPlainTextEdit>(this, "txtPrintText");
    // In debug mode the edit starts with a sample that mixes ASCII and CJK characters, so a print
    // can be tried without typing.
    if (app().g.debugMode) txtPrintText->setPlainText(QStringLiteral("[abc测试123def]"));
    btnPrint = named<QPushButton>(this, "btnPrint");
    btnClose = named<QPushButton>(this, "btnClose");
    auto* lang = new QHBoxLayout(gpbLanguage);
    lang->addWidget(CheckBox1);
    lang->addWidget(lblLanguage);
    lang->addWidget(cmbInternationalCharacter, 1);
    auto* grid = new QGridLayout(this);
    grid->addWidget(lblContent, 0, 0);
    grid->addWidget(txtPrintText, 1, 0);
    grid->addWidget(gpbLanguage, 2, 0);
    grid->addLayout(buttonRow({btnPrint, btnClose}), 3, 0);
    resize(460, 340);
    connect(btnPrint, &QPushButton::clicked, this, &T_frmPrintText::btnPrintClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(CheckBox1, &QCheckBox::clicked, this, &T_frmPrintText::CheckBox1Click);
}

void T_frmPrintText::showEvent(QShowEvent* event) {
    if (!shown_) {
        // Texts and fonts decide the size: set before the dialog appears, then centred on the main window.
        FormShow();
        fitAndCentre(this);
    }
    shown_ = true;
    QDialog::showEvent(event);
}

void T_frmPrintText::FormShow() {
    const QString icon = app().g.iconsDir + "icon.ico";
    if (QFile::exists(icon)) setWindowIcon(QIcon(icon));
    setWindowTitle(text("FormPrintText_Caption"));
    lblContent->setText(text("FormPrintText_lblContent"));
    // The group caption is indented: three blanks for Chinese, five for other languages.
    const QString lang = app().g.uiLanguageId;
    const int indent = lang == QLatin1String("2052") || lang == QLatin1String("1028") ? 3 : 5;
    gpbLanguage->setTitle(QString(indent, QLatin1Char(' ')) + text("FormPrintText_chkLanguage"));
    lblLanguage->setText(text("FormPrintText_lblLanguage"));
    btnPrint->setText(text("_Print"));
    btnClose->setText(text("_Close"));
    // Fills the code-page list for the model currently selected in the application state.
    codepages_.fill(app().g.current.model, true);
    ApplyLanguageFont(this);
}

void T_frmPrintText::CheckBox1Click() {
    codepages_.checkClicked();
}

void T_frmPrintText::btnPrintClick() {
    // Stays empty outside debug mode. In debug mode it asks for a print variant, starting from the
    // one the job chose. A number from 1 to 6 replaces it and anything else keeps it: with 3
    // chosen, typing "5" gives 5, while "7" or "x" gives 3.
    std::function<int(int)> debugVariant;
    if (app().g.debugMode)
        debugVariant = [](int chosen) {
            bool ok = false;
            const int v = app()
                              .prompts
                              ->input(QStringLiteral("Title:Test - PrintTextType"),
                                      QStringLiteral("PrintTextType:"), QString::number(chosen))
                              .toInt(&ok);
            return ok && v >= 1 && v <= 6 ? v : chosen;
        };
    const TestPrintJob::Outcome out = TestPrintJob::printOther(
        sharedConnection(), *app().clock, TestPrintJob::Target::current(), txtPrintText->toPlainText(),
        codepages_.chosen(), app().g.debugMode, debugVariant);
    // The info and the error are checked separately, so one outcome can show both: the info first,
    // then the error when the print failed.
    if (!out.info.isEmpty()) ShowInfo(out.info);
    if (!out.ok) ShowError(out.error);
}
