#pragma once
#include "main/PrinterList.h"

#include <QDialog>
#include <QStringList>
#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The printer manager dialog: created once at start-up and reused for every Add and Modify. The main
// window sets the fields below, calls showModal() and reads `result` (-1 when a record was written).
// GUI thread only.
class T_frmPrinterManage : public QDialog {
    Q_OBJECT
public:
    explicit T_frmPrinterManage(QWidget* parent = nullptr);

    // Dialog state set by the main window.
    QString mode;        // "Add" or "Modify"
    int recordIndex = 0; // Modify: row of the record
    QString modelName;   // Modify: current model name of the selected printer
    QString portType;    // Modify: field 1; follows the port type combo
    QString portDescriptor;
    QString notes;
    PrinterRecord original; // Modify: the record as the main window shows it (found again in the file on OK)
    QString defaultAddress = QStringLiteral("192.168.0.33");
    int result = 0;

    // Port lists of a kind ("COM", "LPT"); the local machine's by default, replaceable in tests.
    std::function<QStringList(const QString& kind)> enumeratePorts;

    // FormShow, then the modal loop; returns when the dialog closed.
    void showModal();
    // The descriptor the controls describe. With `validate` a NET address must be a dotted IPv4 address,
    // optionally followed by ":" and a TCP port; false when it is not.
    QString buildDescriptor(bool validate, bool* ok = nullptr) const;

public slots:
    void FormShow();
    void cmbPortTypeChange();
    void btnOKClick();
    void btnConnectTestClick();
    // Opens "Find printers" and puts the address chosen there into the NET address field.
    void btnFindPrintersClick();

private:
    void buildControls();
    // The port group box: the port kind, one panel per kind (one visible at a time) and the notes.
    QGroupBox* buildPortGroup();
    QWidget* buildUsbPanel(QWidget* stack);
    QWidget* buildSerialPanel(QWidget* stack);
    QWidget* buildParallelPanel(QWidget* stack);
    QWidget* buildNetPanel(QWidget* stack);
    void InitLanguage();
    void initControls();
    void showPanel(QWidget* panel);
    void fillPorts(QComboBox* combo, const QString& kind, const QString& stored = {});
    QString storedAddress() const;

    QLabel* lblPrinterName = nullptr;
    QComboBox* cmbPrinterName = nullptr;
    QGroupBox* gpbPortInformation = nullptr;
    QLabel* lblPortType = nullptr;
    QComboBox* cmbPortType = nullptr;
    QWidget* pnlUSB = nullptr;
    QLabel* lblUSB = nullptr;
    QWidget* pnlSerial = nullptr;
    QLabel* lblSerial = nullptr;
    QComboBox* cmbSerial = nullptr;
    QLabel* lblBaudrate = nullptr;
    QComboBox* cmbBaudrate = nullptr;
    QLabel* lblDataBits = nullptr;
    QComboBox* cmbDataBits = nullptr;
    QLabel* lblParity = nullptr;
    QComboBox* cmbParity = nullptr;
    QLabel* lblStopBits = nullptr;
    QComboBox* cmbStopBits = nullptr;
    QLabel* lblFlowControl = nullptr;
    QComboBox* cmbFlowControl = nullptr;
    QWidget* pnlParallel = nullptr;
    QLabel* lblParallelList = nullptr;
    QComboBox* cmbParallel = nullptr;
    QWidget* pnlNet = nullptr;
    QLabel* lblIPAddress = nullptr;
    QLineEdit* txtIPAddress = nullptr;
    QPushButton* btnFindPrinters = nullptr;
    QLabel* lblNotes = nullptr;
    QLineEdit* txtNotes = nullptr;
    QPushButton* btnConnectTest = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnClose = nullptr;
    bool filling_ = false;
};

// Whether `text` is what the dialog stores after "NET,": a dotted IPv4 address, optionally followed by
// ":" and a TCP port 1-65535 (the virtual printers listen on such ports).
bool IsNetAddress(const QString& text);
