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
// The waits pump the window: closing during an exchange asks to stop it, and the dialog closes once
// the exchange has ended (no result box then). GUI thread.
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
    void btnCloseClick();
    // Escape and the window's close button: as btnClose while an exchange runs.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void InitLanguage();
    void showOutcome(const RfidExchange::Outcome& out);
    void addInfo(const QString& line);
    // The tag operations block the whole form (Close excepted); the others only their button. Marks
    // the exchange as running.
    void busy(QPushButton* button, bool wholeForm, bool on);
    // During an exchange: asks whether to stop it and close; true when the close is now pending.
    bool requestClose();
    // After an exchange: closes when a close is pending (true), as the control that asked would have.
    bool closeIfRequested();
    RfidExchange::StopCheck stopCheck() const;
    std::optional<int> checkedReadLength();
    std::optional<QString> checkedTagData();

    RfidVariant variant_;
    int infoLines_ = 0;
    bool exchanging_ = false;     // an exchange runs (its waits pump the window)
    bool closeRequested_ = false; // Close confirmed during the exchange
    int closeResult_ = Rejected;
    QWidget* pnlC;
    QLabel *lblRfidW, *lblRfidIpnutLen, *lblRfidRLen, *lblRfidR, *lblTranPower, *lblRssiStrength,
        *lblRfidVersion, *txtSupport_RfidVersion;
    QLineEdit *edtRfidW, *edtRfidRLen, *edtRfidR, *edtTranPower, *edtRssiStrength, *edtRfidVersion;
    QCheckBox* chkWR;
    QPushButton *btnRfidW, *btnRfidR, *btnWTranPower, *btnWRssiStrength, *btnReadPara, *btnRfidLearn,
        *btnClose;
    QPlainTextEdit* mmoInfo;
};
