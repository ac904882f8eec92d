#pragma once
#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QPushButton;

// Reads and sets the printer's Arabic shaping mode ("arabic_mode": 0 off, 1 by word, 2 by phrase, 3 by
// the full rules) over the shared connection. Created per use by the main window and shown with exec();
// GUI thread.
class T_frmSetArabic : public QDialog {
    Q_OBJECT
public:
    explicit T_frmSetArabic(QWidget* parent = nullptr);
    int selectedMode() const;

public slots:
    void FormShow();
    void btnSetClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QGroupBox* RadioGroup1;
    QButtonGroup* modes_;
    QPushButton *btnSet, *btnClose;
    bool shown_ = false;
};
