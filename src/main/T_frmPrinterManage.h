#pragma once
#include <QDialog>

// The printer manager dialog: created once at start-up and reused for every Add and Modify.
class T_frmPrinterManage : public QDialog {
    Q_OBJECT
public:
    explicit T_frmPrinterManage(QWidget* parent = nullptr);
};
