#include "main/ui/FormWidgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

QComboBox* fittedList(QWidget* parent, const char* name) {
    auto* c = named<QComboBox>(parent, name);
    c->setEditable(false);
    c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return c;
}

QHBoxLayout* buttonRow(std::initializer_list<QWidget*> right, std::initializer_list<QWidget*> left) {
    auto* row = new QHBoxLayout;
    for (QWidget* w : left)
        row->addWidget(w);
    row->addStretch(1);
    for (QWidget* w : right)
        row->addWidget(w);
    return row;
}

QHBoxLayout* withNote(QWidget* control, QLabel* note) {
    auto* row = new QHBoxLayout;
    row->addWidget(control);
    row->addWidget(note);
    row->addStretch(1);
    return row;
}

void fitAndCentre(QWidget* dialog) {
    if (dialog->layout()) dialog->layout()->activate();
    dialog->resize(dialog->sizeHint().expandedTo(dialog->size()));
    centreOnParent(dialog);
}

void centreOnParent(QWidget* w) {
    QWidget* parent = w->parentWidget();
    if (!parent) return;
    const QRect frame = w->frameGeometry();
    w->move(parent->window()->frameGeometry().center() - QPoint(frame.width() / 2, frame.height() / 2) +
            (w->pos() - frame.topLeft()));
}
