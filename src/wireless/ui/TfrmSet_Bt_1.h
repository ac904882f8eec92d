#pragma once
#include "wireless/BluetoothSettings.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class TDevNewPrt;

// The Bluetooth dialog: state, name, PIN, simple pairing, applet function and multiple links of the
// printer's module, and the module's factory restore. Reads when first shown. Set and Restore end with a
// status line (lblStatus) saying what was sent and that the printer restarts; Restore then reads the
// module again. A thin shell over the UI-free BluetoothExchange; GUI thread.
class TfrmSet_Bt_1 : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSet_Bt_1(QWidget* parent = nullptr);
    // The values as the controls hold them (what a write would check and send).
    BtValues collect() const;

public slots:
    void FormShow();
    void btnGetClick();
    void btnSetClick();
    void btnBtRestoreFactorySettingClick();
    void cmbBtStateChange();
    void chkShowPwdClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void InitLanguage();
    // Reads and shows the module; a failure is reported when `report` is set, else only returned.
    bool readAndShow(bool report = true);
    void setStatus(const QString& text);
    void display(const BtValues& v);
    void busy(bool on);
    TDevNewPrt& link() const;

    BtSwitches switches_;
    bool shown_ = false;
    QLabel *lblBtState, *lblBtName, *lblBtPwd, *lblBtSimplePairing, *lblBtApplet, *lblBtMultiLink, *lblBtMac;
    QLabel* lblStatus;
    QComboBox *cmbBtState, *cmbBtSimplePairing, *cmbBtApplet, *cmbBtMultiLink;
    QLineEdit *edtBtName, *edtBtPwd, *edtBtMac;
    QCheckBox* chkShowPwd;
    QWidget* pnlBt;
    QPushButton *btnGet, *btnSet, *btnBtRestoreFactorySetting;
};
