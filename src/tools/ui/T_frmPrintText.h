#pragma once
#include "tools/ui/PrintTextCodepages.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The test print of ESC, CPCL and ZPL printers: the typed text in the variant the model and its command
// language ask for (TestPrintJob::printOther). Created per use by the main window; GUI thread.
class T_frmPrintText : public QDialog {
    Q_OBJECT
public:
    explicit T_frmPrintText(QWidget* parent = nullptr);

public slots:
    void FormShow();
    void btnPrintClick();
    void CheckBox1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel *lblContent, *lblLanguage;
    QPlainTextEdit* txtPrintText;
    QGroupBox* gpbLanguage;
    QCheckBox* CheckBox1;
    QComboBox* cmbInternationalCharacter;
    QPushButton *btnPrint, *btnClose;
    PrintTextCodepages codepages_;
    bool shown_ = false;
};
