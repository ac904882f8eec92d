#pragma once
#include <QByteArray>
#include <QDialog>

#include "params/ui/FormControls.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

// The parameter form of the PX40 family: reads the 256-byte parameter block over the TSPL library when
// shown, shows its rows, writes them back on Set. Created per use by the main window and shown with
// exec(); GUI thread. Every device step goes through sharedConnection() and app().clock.
class T_frmParaSet_PX40 : public QDialog {
    Q_OBJECT
public:
    explicit T_frmParaSet_PX40(QWidget* parent = nullptr);
    // Whether a block was read at showing (Set writes only then).
    bool hasBlock() const { return !block_.isEmpty(); }

public slots:
    void FormShow();
    void InitLanguage();
    void SplitSetting();
    void ReplacePrintSetting();
    void btnSetClick();
    void btnCloseClick();
    void Timer1Timer();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    // One builder per group box; each creates the box and its controls and lays them out.
    QGroupBox* buildBluetoothGroup();
    QGroupBox* buildOtherGroup();
    QGroupBox* buildLanguageGroup();
    void checkValue(QLineEdit* edit);
    bool checkEditedFields();
    void querySimplePairing();
    bool pinLocked() const;
    bool simplePairingSupported() const;

    QGroupBox* gpbBT;
    QGroupBox* gpbOther;
    QGroupBox* gpbLanguage;
    QLabel *lblBTName, *lblBTPWD, *lblDensity, *lblPaperType, *lblPhotoelectric, *lblFeedType, *lblStandBy,
        *lblStandByUnit, *lblPowerDown, *lblPowerDownUnit, *lblFirstPageFeed, *lblFirstPageFeedUnit,
        *lblFeedAfterLocation, *lblFeedAfterLocationUnit, *lblInternationalCharacter, *lblCodepage;
    QLineEdit *txtBTName, *txtBTPWD, *txtSupport_BTName, *txtSupport_BTPWD, *txtSupport_SimplePairing,
        *txtFirstPageFeed, *txtFeedAfterLocation;
    QCheckBox* chkSimplePairing;
    QComboBox *cmbDensity, *cmbPaperType, *ComboBox2, *ComboBox1, *cmbStandBy, *ComboBox3,
        *cmbInternationalCharacter, *cmbCodepage;
    QPushButton *btnSet, *btnClose;
    QTimer* Timer1;

    QByteArray block_;  // the block read at showing; empty when none was read
    ShownState filled_; // the controls as SplitSetting filled them
    bool shown_ = false;
};
