#pragma once
#include <QDialog>

class QPushButton;

// The advanced panel: the Bluetooth dialog, the print head's printed length and the Wi-Fi module's
// firmware update, each shown only when the selected printer offers it, in a grid of three columns that
// the dialog sizes itself to. GUI thread.
class TfrmMobileAdvancedSettings : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMobileAdvancedSettings(QWidget* parent = nullptr);

public slots:
    void btnSetBTFunctionClick();
    void btnHeadLengthClick();
    void btnWifiFwUpdateClick();

private:
    QPushButton *btnSetBTFunction, *btnHeadLength, *btnWifiFwUpdate;
};

// Registers the Bluetooth dialog and the advanced panel with the main window's function forms.
void RegisterBluetoothForms();
