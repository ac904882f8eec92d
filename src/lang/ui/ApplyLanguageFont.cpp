/*
 * Applies the language font's family and point size to a form and to those of its descendant
 * widgets whose kind accepts it, starting from each widget's own font so bold, italic and other
 * attributes stay. The character set is not used.
 */
#include "lang/ui/ApplyLanguageFont.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QWidget>

namespace {
QFont withLanguage(QFont f, const LanguageFont& font) {
    // An empty name keeps the current family and an absent size keeps the current point size.
    if (!font.name.isEmpty()) f.setFamily(font.name);
    if (font.size) f.setPointSize(*font.size);
    return f;
}

bool takesFont(QWidget* w) {
    return qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) ||
           qobject_cast<QAbstractItemView*>(w) || qobject_cast<QGroupBox*>(w) ||
           qobject_cast<QLineEdit*>(w) || qobject_cast<QTabWidget*>(w) || qobject_cast<QComboBox*>(w) ||
           qobject_cast<QFrame*>(w);
}
} // namespace

void ApplyLanguageFont(QWidget* form, const LanguageFont& font) {
    if (!form) return;
    form->setFont(withLanguage(form->font(), font));
    // findChildren is recursive, so widgets nested in layouts and containers are reached, not only
    // direct children.
    for (QWidget* w : form->findChildren<QWidget*>()) {
        if (!takesFont(w)) continue;
        w->setFont(withLanguage(w->font(), font));
        // A label is resized so that its text, now in another font, is not clipped.
        if (auto* label = qobject_cast<QLabel*>(w)) label->adjustSize();
    }
}

void ApplyLanguageFont(QWidget* form) {
    ApplyLanguageFont(form, ReadLanguageFont());
}
