#pragma once
#include "tools/RfidCommands.h"
#include "tools/RfidExchange.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

// The RFID dialog: reads and writes the tag, writes the reader's transmit power and RSSI threshold,
// reads them back with the reader's version and starts its calibration. A thin shell over the UI-free
// RfidExchange: each button is one complete exchange over the shared connection; the printer's
// verdicts are information boxes, failures before a reply error boxes, settings read silently.
// GUI thread.
class TfrmRfidSet : public QDialog {
    Q_OBJECT
public:
    explicit TfrmRfidSet(QWidget* parent = nullptr);

public slots:
    void btnRfidRClick();
    void btnRfidWClick();
    void btnWTranPowerClick();
    void btnWRssiStrengthClick();
    void btnReadParaClick();
    void btnRfidLearnClick();
    void edtRfidWChange();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void InitLanguage();
    void showOutcome(const RfidExchange::Outcome& out);
    void addInfo(const QString& line);
    // The tag operations block the whole form; the others only their button.
    void busy(QPushButton* button, bool wholeForm, bool on);
    std::optional<int> checkedReadLength();
    std::optional<QString> checkedTagData();

    RfidVariant variant_;
    int infoLines_ = 0;
    QWidget* pnlC;
    QLabel *lblRfidW, *lblRfidIpnutLen, *lblRfidRLen, *lblRfidR, *lblTranPower, *lblRssiStrength,
        *lblRfidVersion, *txtSupport_RfidVersion;
    QLineEdit *edtRfidW, *edtRfidRLen, *edtRfidR, *edtTranPower, *edtRssiStrength, *edtRfidVersion;
    QCheckBox* chkWR;
    QPushButton *btnRfidW, *btnRfidR, *btnWTranPower, *btnWRssiStrength, *btnReadPara, *btnRfidLearn,
        *btnClose;
    QPlainTextEdit* mmoInfo;
};
