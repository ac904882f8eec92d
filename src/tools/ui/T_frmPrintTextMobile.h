#pragma once
#include "tools/ui/PrintTextCodepages.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The test print of TSPL printers: the typed lines as TEXT lines of a label of the given size. The print
// itself is TestPrintJob::printTspl; the dialog reports its outcome. Created per use by the main window
// with the paper width; GUI thread.
class T_frmPrintTextMobile : public QDialog {
    Q_OBJECT
public:
    explicit T_frmPrintTextMobile(const QString& paperWidth, QWidget* parent = nullptr);

public slots:
    void FormShow();
    void btnPrintClick();
    void CheckValue();
    void cbxLanguageClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int paperWidth_;
    QLabel *lblContent, *lblPrintableWidth, *lblPrintableHeight, *lblWidthRange, *lblHeightRange;
    QPlainTextEdit* txtPrintText;
    QLineEdit *txtPrintableWidth, *txtPrintableHeigh;
    QGroupBox* gpbLanguage;
    QCheckBox* cbxLanguage;
    QComboBox* cmbInternationalCharacter;
    QPushButton *btnPrint, *btnClose;
    PrintTextCodepages codepages_;
    bool shown_ = false;
};
