#pragma once
#include <QHash>
#include <QValidator>
#include <QVariant>
#include <functional>
#include <initializer_list>

class QComboBox;
class QWidget;

// What every parameter form does with its controls, so that a form writes only what the user changed.
// GUI thread.

// Accepts a text only when every character passes `accept` (a key filter of the form): typed and
// pasted text alike. The edit's maxLength limits the length.
class CharValidator : public QValidator {
public:
    using Accept = std::function<bool(char16_t)>;
    CharValidator(Accept accept, QObject* parent) : QValidator(parent), accept_(std::move(accept)) {}
    State validate(QString& input, int& pos) const override;

private:
    Accept accept_;
};

// Shows a stored value in a pick-only list: selects `item`, or, when no item shows the value (item
// outside the list), adds `storedText` as an extra last item and selects that, so the value stays
// visible and goes back unchanged.
void ShowStoredItem(QComboBox* combo, int item, const QString& storedText);

// The controls' states as the form showed what it read; changed() tells whether the user has since
// altered a control (an edit's text, a list's item, a check box's state). Changing and changing back
// counts as unchanged.
class ShownState {
public:
    void take(std::initializer_list<QWidget*> controls);
    // Remembers one more control as it is now.
    void add(QWidget* control);
    bool changed(const QWidget* control) const;

private:
    static QVariant stateOf(const QWidget* control);
    QHash<const QWidget*, QVariant> shown_;
};
