#pragma once
#include "params/KeyOps.h"
#include "params/ParamRunner.h"
#include "params/ui/KeyFormLayouts.h"
#include "params/ui/ParamControls.h"

#include <QDialog>
#include <memory>

class QLabel;
class QLayout;
class QPushButton;
class QStatusBar;
class QTimer;

// The one dialog of every key form: builds the named controls from the form's table rows in its layout
// (KeyFormLayouts.h), reads once it has been painted, maps controls to values through the parameter
// runner and writes only what was read or changed. Created per use by the main window and shown with
// exec(); GUI thread. Device steps go through the runner's key operations and app().clock.
class KeyParamForm : public QDialog {
    Q_OBJECT
public:
    KeyParamForm(const ParamTable& table, const KeyFormLayout& layout, QWidget* parent = nullptr);
    ~KeyParamForm() override;

    // What the last reads brought, by NAME.
    const ValueMap& readValues() const { return read_; }

public slots:
    void readAll();
    void setClicked();
    void readCodepage();
    void writeCodepage();
    void restoreBluetooth();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The rows of a page on `on`: label, control and note per row.
    QLayout* buildPage(const KeyFormLayout::Page& page, QWidget* on);
    void initLanguage();
    std::unique_ptr<KeyOps> makeOps();
    void showRead(const ValueMap& values);
    void setStatus(const QString& text);
    void clampNumber(const ParamRow& row);
    // The values to write: what was read, with the controls the user changed; nullopt after showing
    // the message of the first refused one.
    std::optional<ValueMap> collect();
    void reportWrite(const ParamRunner::WriteOutcome& out, const ValueMap& written);
    QString rowText(const QString& name) const;
    void message(const QString& text, bool error);
    // The RK25 field states, applied by a read or by the user's change (not while a read runs).
    void applyBluetoothState(bool on);
    void applyPinField(int simplePairing);
    void showBlackMarkRow();
    void onListChanged(const QString& name);

    const ParamTable& table_;
    const KeyFormLayout& layout_;
    FormContext ctx_;
    ParamControls controls_;
    QHash<QString, QLabel*> notes_;
    QPushButton *btnSet = nullptr, *btnClose = nullptr, *btnGet = nullptr, *btnRestore = nullptr,
                *btnGetCodepage = nullptr, *btnSetCodepage = nullptr;
    QStatusBar* status_ = nullptr;
    QTimer* readTimer_;
    QTimer* statusTimer_;
    ValueMap read_;
    bool reading_ = false;
    bool shown_ = false;
    bool refused_ = false; // the form does not serve this printer
};
