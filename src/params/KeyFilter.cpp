/*
 * Filters key presses on a line edit: for each typed character, its first UTF-16 unit goes to the
 * accept function, which decides whether the edit receives it.
 */
#include "params/KeyFilter.h"

#include <QKeyEvent>
#include <QLineEdit>

void KeyFilter::install(QLineEdit* edit, Accept accept) { edit->installEventFilter(new KeyFilter(edit, std::move(accept))); }

bool KeyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    if (text.isEmpty()) return false;
    const char16_t c = text.at(0).unicode();
    // Backspace (8) and carriage return (13) still reach accept_, so a filter that refuses them
    // eats them.
    if (c < 32 && c != 8 && c != 13) return false;
    return !accept_(c); // true eats the key
}
