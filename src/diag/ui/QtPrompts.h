#pragma once
#include "diag/Prompts.h"

// The boxes on screen: QMessageBox, QInputDialog, QFileDialog and TfrmFormMsgBox, each modal over the
// active window. GUI thread only.
class QtPrompts : public Prompts {
public:
    void message(const QString& title, const QString& text, Icon icon,
                 const QString& detail = QString()) override;
    bool askOkCancel(const QString& title, const QString& text) override;
    QString input(const QString& caption, const QString& prompt, const QString& defaultText) override;
    QString openFile(const QString& title, const QString& filter) override;
    QString saveFile(const QString& title, const QString& filter) override;
    void messageForm(const QString& title, const QString& text) override;
};
