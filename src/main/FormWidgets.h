#pragma once
#include <QHBoxLayout>
#include <QWidget>
#include <initializer_list>

// Builders every dialog uses: controls carry their control name as objectName, so tests and screenshots
// find them by name; button rows keep the dialog buttons together on the right.

// A new control of type W owned by `parent`, named `name` (e.g. named<QPushButton>(this, "btnSet")).
template <typename W> W* named(QWidget* parent, const char* name) {
    auto* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// A row with `left` at the left edge and `right` pushed to the right edge.
inline QHBoxLayout* buttonRow(std::initializer_list<QWidget*> right, std::initializer_list<QWidget*> left = {}) {
    auto* row = new QHBoxLayout;
    for (QWidget* w : left) row->addWidget(w);
    row->addStretch(1);
    for (QWidget* w : right) row->addWidget(w);
    return row;
}

// Places a top-level window over the middle of its parent's window (a dialog whose size changed after
// Qt placed it). Does nothing without a parent.
inline void centreOnParent(QWidget* w) {
    QWidget* parent = w->parentWidget();
    if (!parent) return;
    const QRect frame = w->frameGeometry();
    w->move(parent->window()->frameGeometry().center() - QPoint(frame.width() / 2, frame.height() / 2) +
            (w->pos() - frame.topLeft()));
}
