/*
 * Helps parameter forms write only what the user changed. A validator passes each character to the
 * form's key filter, a list helper keeps an unlisted stored value visible, and ShownState keeps
 * one snapshot per widget for later comparison.
 */
#include "params/ui/FormControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

// Returns Invalid on the first refused character, so a paste with one bad character is refused as
// a whole; the cursor position is not used.
QValidator::State CharValidator::validate(QString& input, int&) const {
    for (QChar c : input)
        if (!accept_(c.unicode())) return Invalid;
    return Acceptable;
}

void ShowStoredItem(QComboBox* combo, int item, const QString& storedText) {
    // Example: item 5 in a four-item list appends storedText as item 4 and selects it; a negative
    // item does the same.
    if (item < 0 || item >= combo->count()) {
        combo->addItem(storedText);
        item = combo->count() - 1;
    }
    combo->setCurrentIndex(item);
}

void ShownState::take(std::initializer_list<QWidget*> controls) {
    shown_.clear();
    for (QWidget* c : controls)
        shown_.insert(c, stateOf(c));
}

void ShownState::add(QWidget* control) {
    shown_.insert(control, stateOf(control));
}

bool ShownState::changed(const QWidget* control) const {
    const auto it = shown_.constFind(control);
    // A control that was never taken or added counts as changed.
    return it == shown_.constEnd() || *it != stateOf(control);
}

QVariant ShownState::stateOf(const QWidget* c) {
    if (auto* e = qobject_cast<const QLineEdit*>(c)) return e->text();
    if (auto* l = qobject_cast<const QComboBox*>(c)) return l->currentIndex();
    if (auto* b = qobject_cast<const QCheckBox*>(c)) return int(b->checkState());
    return {};
}
