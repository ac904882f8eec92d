#pragma once
#include "diag/Status.h"
#include "wireless/WifiTextSettings.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

// What the two text-command Wi-Fi dialogs share: the module's version and MAC, the mode list, the
// station group `gpbBT` and the access-point group `GroupBox1` lying on top of each other, and the read,
// write and restore operations (WifiTextExchange). The dialogs add their button names and, on the
// KV-VN15, the port switch. Created per use by the main window and shown with exec(); GUI thread.
class WifiTextForm : public QDialog {
    Q_OBJECT
public:
    // The values the controls hold now (list items as selected; the channel's item).
    WifiTextValues values() const;
    int modeItem() const;
    // True while an operation runs (the busy state).
    bool busy() const { return busy_; }

public slots:
    virtual void FormShow();
    void cmbInternationalCharacterChange();
    void ComboBox1Change();
    void Button1Click();

protected:
    // readName / writeName: the control names of the read and write buttons.
    WifiTextForm(WifiTextDialog dialog, const char* className, const char* readName, const char* writeName,
                 QWidget* parent);
    void showEvent(QShowEvent* event) override;

    void readSettings();
    void writeSettings();
    void switchPort(bool on);
    // The row of buttons below the groups; the KV-VN15 adds its port buttons before the others.
    void addButtons(std::initializer_list<QWidget*> extra);
    // Buttons disabled while busy besides the dialog's own.
    void alsoBusy(std::initializer_list<QWidget*> controls);

    QPushButton* readButton;
    QPushButton* writeButton;
    QPushButton* Button1;

private:
    void setBusy(bool busy);
    void display(const WifiTextValues& v);
    void warn(const QString& text);
    void fail(const Status& status);

    WifiTextDialog dialog_;
    bool shown_ = false;
    bool busy_ = false;
    QList<QWidget*> busyControls_;

    QLabel *lblMAC, *lblVersion, *lblModel;
    QLineEdit *Edit1, *Edit2;
    QComboBox* cmbInternationalCharacter;
    QStackedWidget* groups_;
    QGroupBox* gpbBT;
    QLabel *lblSSID, *lblDHCP, *lblIP, *lblPWD;
    QLineEdit *Edit7, *Edit3, *txtBTPWD;
    QComboBox* ComboBox1;
    QCheckBox* CheckBox1;
    QGroupBox* GroupBox1;
    QLabel *lblSSID2, *lblIP2, *lblChannel, *lblPWD2;
    QLineEdit *Edit4, *Edit6, *Edit5;
    QComboBox* ComboBox4;
    QCheckBox* CheckBox2;
    QLayout* buttons_;
};
