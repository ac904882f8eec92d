#pragma once
#include "wireless/WifiScan.h"
#include "wireless/WifiSettings.h"

#include <QDialog>
#include <QHash>

class QCheckBox;
class QComboBox;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTimer;
class TDevNewPrt;

// What the three Wi-Fi key dialogs share: the controls of their kind, the switches of the selected
// printer, and the handlers over the UI-free read, check, write, restore and scan. Created per use by
// the main window and shown with exec(); GUI thread.
class WifiKeyDialog : public QDialog {
    Q_OBJECT
public:
    WifiKeyDialog(WifiDialogKind kind, const char* className, QWidget* parent);

    const WifiSwitches& switches() const { return switches_; }
    // The values as the controls hold them (what a write would check and send).
    WifiValues collect() const;
    const TObj_Ult_WifiAManage& scanResults() const { return scanResults_; }

public slots:
    void FormShow();
    void btnReadClick();
    void btnWriteClick();
    void btnWifiRestoreFactorySettingClick();
    void btnWifiSTA_WifiName_ScanClick();
    void btnGetWifiProgramVerClick();
    void cmbWifiStateChange();
    void cmbWifiModeChange();
    void cmbWifiSTA_DHCPChange();
    void cmbWifiAP_PwdNeededChange();
    void cmbWifiStaWifiAuthChange();
    void cmbWifiApWifiAuthChange();
    void cmbWifiSTA_WifiNameChange();
    void chkShowPwdClick();
    void tmCloseFormTimer();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void InitLanguage();
    void applySwitches();
    void showPages();
    void fillAuthList(QComboBox* list, bool apList);
    void refreshAuthSwitches();
    bool readAndShow(bool quiet = false); // quiet: a failed read leaves no box
    void display(const WifiValues& v);
    void busy(bool on);
    QString staNameText() const;
    QLayout* withNote(QWidget* field, const char* noteName);
    void setRowShown(QWidget* label, QWidget* field, bool shown);
    bool notesShown() const;
    void showNotes();
    TDevNewPrt& link() const;

    WifiDialogKind kind_;
    WifiSwitches switches_;
    TObj_Ult_WifiAManage scanResults_;
    bool shown_ = false;
    bool displaying_ = false;
    bool readDone_ = false;
    QHash<QWidget*, QLabel*> notes_; // a switchable field's note
    QLabel* lblStatus;

    QLabel *lblWifiMac = nullptr, *lblWifiProgramVer = nullptr, *lblWifiState, *lblWifiMode;
    QLineEdit *txtWifiMac = nullptr, *txtWifiProgramVer = nullptr;
    QPushButton* btnGetWifiProgramVer = nullptr;
    QComboBox *cmbWifiState, *cmbWifiMode;
    QTabWidget* pgcWifi;
    QWidget *TabsSTA, *TabsAP, *tabsSTA_2 = nullptr, *tabsAP_2 = nullptr, *tabsOtherA = nullptr;
    QLabel *lblWifiSTA_WifiName, *lblWifiSTA_DHCP, *lblWifiSTA_Ip, *lblWifiSTA_DefGateway = nullptr;
    QLabel *lblWifiStaWifiAuth = nullptr, *lblWifiSTA_Pwd;
    QComboBox* cmbWifiSTA_WifiName = nullptr; // full dialog: editable list filled by the scan
    QLineEdit* txtWifiSTA_WifiName = nullptr; // the other dialogs
    QPushButton* btnWifiSTA_WifiName_Scan = nullptr;
    QComboBox *cmbWifiSTA_DHCP, *cmbWifiStaWifiAuth = nullptr;
    QLineEdit *edtWifiSTA_Ip, *edtWifiSTA_DefGateway = nullptr, *edtWifiSTA_Pwd;
    QCheckBox *chkShowPwd, *chkR_WifiStaWifiAuth = nullptr, *chkW_WifiStaWifiAuth = nullptr;
    QLabel *lblWifiAP_WifiName, *lblWifiAP_PwdNeeded, *lblWifiAP_Ip, *lblWifiApWifiAuth = nullptr,
                                                                     *lblWifiAP_Pwd;
    QLineEdit *txtWifiAP_WifiName, *edtWifiAP_Ip, *edtWifiAP_Pwd;
    QComboBox *cmbWifiAP_PwdNeeded, *cmbWifiApWifiAuth = nullptr;
    QCheckBox* chkShowPwdAPAbout;
    QPushButton *btnRead, *btnWrite, *btnWifiRestoreFactorySetting, *btnOpenWifi, *btnCloseWifi;
    QTimer* tmCloseForm;
};
