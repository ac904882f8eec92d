#pragma once
#include "diag/Status.h"
#include "params/ParamTable.h"
#include "params/ui/FormControls.h"

#include <QHash>
#include <optional>

class QLabel;
class QWidget;

// The controls of a parameter form, built from its table rows: per row a label and a control named as
// the row says (edit, number edit, check box or pick-only list), with the row's key filter as a validator
// (typed and pasted text alike) and its length limit. Maps a control to the row's stored value and back,
// and tells which controls the user changed since the last shown read. Any form whose parameters are
// table rows uses it. GUI thread.
class ParamControls {
public:
    explicit ParamControls(FormContext ctx) : ctx_(std::move(ctx)) {}

    // Creates the label and the control of `row` (which must outlive this) under `parent`.
    void build(const ParamRow& row, QWidget* parent);
    // What the lists are built from from now on (a printer's reply that decides a list).
    void setContext(FormContext ctx);
    // Label texts (followed by the label colon) and list items in the current language; lists show no
    // selection.
    void setTexts();

    QWidget* control(const QString& name) const;
    QLabel* label(const QString& name) const; // nullptr for a check box
    const ParamRow* row(const QString& name) const;
    const std::vector<const ParamRow*>& rows() const { return rows_; }

    // Shows a stored value. A list value that no item shows is added as an extra item (the value as
    // prtutil prints it) and goes back unchanged while that item stays selected.
    void show(const ParamRow& row, const WireValue& stored);
    // Empties an edit, clears a list's selection, unchecks a check box.
    void clear(const ParamRow& row);
    // The control's value as stored; nullopt with the form's message in *error when it is refused (never
    // clamped), or when a list has no selection (error stays ok).
    std::optional<WireValue> value(const ParamRow& row, Status* error) const;

    // Remembers the controls as they are now (after showing what was read).
    void takeShown();
    bool changed(const QString& name) const;

private:
    FormContext ctx_;
    std::vector<const ParamRow*> rows_;
    QHash<QString, QWidget*> controls_;
    QHash<QString, QLabel*> labels_;
    ShownState shown_;
};
