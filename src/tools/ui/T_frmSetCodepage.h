#pragma once
#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

// Sends a code-page choice to the selected printer: ESC t n, or for CPCL models a CPCL label line and
// "COUNTRY <name>". The port (shared connection, current library) is opened when the dialog is shown
// and closed when it closes. Created per use by the main window and shown with exec(); GUI thread.
class T_frmSetCodepage : public QDialog {
    Q_OBJECT
public:
    explicit T_frmSetCodepage(QWidget* parent = nullptr);

public slots:
    void FormShow();
    void btnSetClick();
    void FormClose();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    // Texts, font and the code-page list: everything that decides the dialog's size.
    void InitLanguage();

    QLabel* lblCodepage;
    QComboBox* cmbCodepage;
    QPushButton *btnSet, *btnClose;
    bool shown_ = false;
    bool closed_ = false;
};
