#pragma once
#include <QHBoxLayout>
#include <QWidget>
#include <initializer_list>

class QComboBox;
class QLabel;

// Builders every dialog uses: controls carry their control name as objectName, so tests and screenshots
// find them by name; button rows keep the dialog buttons together on the right.

// A new control of type W owned by `parent`, named `name` (e.g. named<QPushButton>(this, "btnSet")).
template <typename W> W* named(QWidget* parent, const char* name) {
    auto* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// A named pick-only list as wide as its longest item, also when the items are filled after the layout
// is built.
QComboBox* fittedList(QWidget* parent, const char* name);

// A row with `left` at the left edge and `right` pushed to the right edge.
QHBoxLayout* buttonRow(std::initializer_list<QWidget*> right, std::initializer_list<QWidget*> left = {});

// A row with `control` and its unit or range note right beside it, both at the left.
QHBoxLayout* withNote(QWidget* control, QLabel* note);

// Places a top-level window over the middle of its parent's window (a dialog whose size changed after
// Qt placed it). Does nothing without a parent.
void centreOnParent(QWidget* w);
// Before a dialog first appears, once its texts and fonts are set: grows it to what its layout needs,
// then centres it on the main window.
void fitAndCentre(QWidget* dialog);
