#pragma once
#include <QHBoxLayout>
#include <QWidget>
#include <initializer_list>

class QComboBox;
class QLabel;
class QScrollArea;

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

// The height a window may take on a 1366×768 screen, less the task bar and the title bar.
constexpr int kMaxWindowHeight = 740;

// A frameless scroll area around `content` (which it takes) that asks for the content's whole size: the
// window shows all of it where the screen allows and scrolls it where a height limit (limitToScreen) makes
// it shorter.
QScrollArea* contentScroller(QWidget* parent, QWidget* content);
// Makes a window taller than kMaxWindowHeight that high, and wider by a scroll bar when its content is in
// a contentScroller (which then scrolls).
void limitToScreen(QWidget* window);

// Places a top-level window over the middle of its parent's window (a dialog whose size changed after
// Qt placed it). Does nothing without a parent.
void centreOnParent(QWidget* w);
// Before a dialog first appears, once its texts and fonts are set: grows it to what its layout needs
// (no taller than kMaxWindowHeight), then centres it on the main window.
void fitAndCentre(QWidget* dialog);
// Once a shown window's lists are filled or its texts changed: grows it to what its layout needs now,
// also for the pages of its tabs that are not in front, no taller than kMaxWindowHeight. Never shrinks it
// otherwise.
void growToFit(QWidget* window);
