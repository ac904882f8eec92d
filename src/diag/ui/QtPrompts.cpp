/*
 * Implements Prompts with Qt's dialogs, each parented to the active window. The message form goes
 * through TfrmFormMsgBox. Every method blocks until the user closes its dialog.
 */
#include "diag/ui/QtPrompts.h"

#include "diag/ui/TfrmFormMsgBox.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace {
// Error maps to QMessageBox::Critical; None and any unlisted value map to NoIcon.
QMessageBox::Icon toQt(Prompts::Icon icon) {
    switch (icon) {
    case Prompts::Icon::Information:
        return QMessageBox::Information;
    case Prompts::Icon::Warning:
        return QMessageBox::Warning;
    case Prompts::Icon::Error:
        return QMessageBox::Critical;
    case Prompts::Icon::Question:
        return QMessageBox::Question;
    case Prompts::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}
} // namespace

void QtPrompts::message(const QString& title, const QString& text, Icon icon, const QString& detail) {
    QMessageBox box(toQt(icon), title, text, QMessageBox::Ok, QApplication::activeWindow());
    // A non-empty detail goes behind the box's "Show Details" button rather than into the main
    // text.
    if (!detail.isEmpty()) box.setDetailedText(detail);
    box.exec();
}

bool QtPrompts::askOkCancel(const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Ok | QMessageBox::Cancel,
                    QApplication::activeWindow());
    // Cancel is the default button, so pressing Enter does not confirm.
    box.setDefaultButton(QMessageBox::Cancel);
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // Only OK returns true; Cancel, Escape or closing the box return false.
    return box.exec() == QMessageBox::Ok;
}

QString QtPrompts::input(const QString& caption, const QString& prompt, const QString& defaultText) {
    bool ok = false;
    const QString s = QInputDialog::getText(QApplication::activeWindow(), caption, prompt, QLineEdit::Normal,
                                            defaultText, &ok);
    // On cancel the default text comes back rather than the empty string QInputDialog gives.
    return ok ? s : defaultText;
}

QString QtPrompts::openFile(const QString& title, const QString& filter) {
    // No start folder is given. The result is empty when the user cancels.
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), title, QString(), filter);
}

QString QtPrompts::saveFile(const QString& title, const QString& filter) {
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), title, QString(), filter);
}

void QtPrompts::messageForm(const QString& title, const QString& text) {
    TfrmFormMsgBox form(title, text, QApplication::activeWindow());
    form.exec();
}
