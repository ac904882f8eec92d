/*
 * Switches a control to the busy cursor and back, keeping the earlier cursor in a dynamic property
 * on the control. It also gives line edits a read-only or editable look by changing the palette's
 * Base colour.
 */
#include "diag/ui/ControlLooks.h"

#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QPalette>
#include <QVariant>

namespace {
// The cursor a control had before the hourglass, kept on the control itself.
constexpr char kSavedCursor[] = "prtCursorBeforeHourglass";
} // namespace

void setHourglass(QWidget* control, bool on) {
    const QVariant saved = control->property(kSavedCursor);
    if (on) {
        // Only the first "on" saves a cursor, so repeated calls never store the wait cursor. false
        // records that no cursor had been set explicitly.
        if (!saved.isValid())
            control->setProperty(kSavedCursor, control->testAttribute(Qt::WA_SetCursor)
                                                   ? QVariant::fromValue(control->cursor())
                                                   : QVariant(false));
        control->setCursor(Qt::WaitCursor);
        return;
    }
    // Without a saved cursor, unsetCursor lets the widget's own default come back. The property is
    // then cleared so the next "on" saves afresh.
    if (saved.userType() == QMetaType::QCursor)
        control->setCursor(saved.value<QCursor>());
    else
        control->unsetCursor();
    control->setProperty(kSavedCursor, QVariant());
}

void setReadOnlyLook(QLineEdit* edit) {
    edit->setReadOnly(true);
    QPalette pal = edit->palette();
    pal.setColor(QPalette::Base, pal.color(QPalette::Button));
    edit->setPalette(pal);
}

void setEditableLook(QLineEdit* edit) {
    edit->setReadOnly(false);
    QPalette pal = edit->palette();
    // The application palette for the edit's class supplies its usual Base colour, which undoes
    // setReadOnlyLook.
    pal.setColor(QPalette::Base, QApplication::palette(edit).color(QPalette::Base));
    edit->setPalette(pal);
}
