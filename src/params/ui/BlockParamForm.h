#pragma once
#include "params/ui/BlockFormLayouts.h"
#include "params/ui/ParamControls.h"

#include <QByteArray>
#include <QDialog>
#include <QHash>
#include <optional>

class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QTimer;
class QVBoxLayout;

// The one dialog of every block form: builds the named controls from the form's table rows in its group
// boxes (BlockFormLayouts.h), reads the parameter block through the block runner once it is on screen,
// shows the rows, and on Set writes back the block read with only the rows the user changed. Created per
// use by the main window and shown with exec(); GUI thread. Every device step goes through the runner.
class BlockParamForm : public QDialog {
    Q_OBJECT
public:
    BlockParamForm(const ParamTable& table, const BlockFormLayout& layout, QWidget* parent = nullptr);
    // Whether a block was read at showing (Set writes only then).
    bool hasBlock() const { return !block_.isEmpty(); }
    const ValueMap& readValues() const { return read_; }

public slots:
    void FormShow();
    void InitLanguage();
    void SplitSetting();
    void btnSetClick();
    void btnCloseClick();
    void Timer1Timer();

protected:
    void showEvent(QShowEvent* event) override;
    // "." in an IP part moves the focus on, as Tab would, and is not typed.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildGroup(const BlockFormLayout::Group& group, QVBoxLayout* main);
    void buildIpParts(const ParamRow& row, QHBoxLayout* line);
    void hideLanguageGroup();
    void querySimplePairing();
    // Read-only rows disabled; rows the form does not write in the state shown disabled (or grey).
    void applyStates();
    // The values read, with the lists and boxes as the user has set them.
    ValueMap chosen() const;
    QStringList ipParts() const;
    // The values to write: only the rows the user changed; nullopt after the first refusal's message.
    std::optional<ValueMap> collect();

    const ParamTable& table_;
    const BlockFormLayout& layout_;
    FormContext ctx_;
    ParamControls controls_;
    QHash<QString, QWidget*> notes_;
    QList<QLineEdit*> ipEdits_;
    QStringList ipShown_;
    QPushButton *btnSet, *btnClose;
    QTimer* Timer1;
    QVBoxLayout* groups_ = nullptr; // the groups, in the scrolled part of the form
    QByteArray block_;              // the block read at showing; empty when none was read
    ValueMap read_;
    bool shown_ = false;
    bool reading_ = false;
};
