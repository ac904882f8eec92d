#pragma once
#include <QString>
#include <QStringList>
#include <deque>
#include <vector>

// Every box the user sees goes through Prompts: the Qt implementation shows it, the scripted double
// records it and answers from a script. Nothing else calls QMessageBox, QInputDialog or QFileDialog.
class Prompts {
public:
    enum class Icon { None, Information, Warning, Error, Question };
    virtual ~Prompts() = default;
    // A box with one OK button; a non-empty detail (the operating system's reason for a failure) is
    // offered below the text, which stays as given.
    virtual void message(const QString& title, const QString& text, Icon icon,
                         const QString& detail = QString()) = 0;
    // OK and Cancel, Cancel the default, topmost; true for OK.
    virtual bool askOkCancel(const QString& title, const QString& text) = 0;
    // Input box; returns the default unchanged when cancelled, as the platform input box does.
    virtual QString input(const QString& caption, const QString& prompt, const QString& defaultText) = 0;
    // Open-file dialog; empty when cancelled.
    virtual QString openFile(const QString& title, const QString& filter) = 0;
    // Save-file dialog (asks before replacing a file); empty when cancelled.
    virtual QString saveFile(const QString& title, const QString& filter) = 0;
    // The modal memo form with OK and Cancel (both just close it).
    virtual void messageForm(const QString& title, const QString& text) = 0;
};

// Test double: records every box; answers questions, inputs and file dialogs from queues
// (an empty queue answers Cancel, the default text and no file).
class ScriptedPrompts : public Prompts {
public:
    struct Box {
        QString kind; // "message", "ask", "input", "file", "save", "form"
        QString title;
        QString text;
        Icon icon = Icon::None;
        QString detail;
    };
    void message(const QString& title, const QString& text, Icon icon,
                 const QString& detail = QString()) override;
    bool askOkCancel(const QString& title, const QString& text) override;
    QString input(const QString& caption, const QString& prompt, const QString& defaultText) override;
    QString openFile(const QString& title, const QString& filter) override;
    // Answers from `files` too; recorded as kind "save".
    QString saveFile(const QString& title, const QString& filter) override;
    void messageForm(const QString& title, const QString& text) override;

    std::vector<Box> boxes;
    std::deque<bool> answers;
    std::deque<QString> inputs;
    std::deque<QString> files;
    QStringList texts() const;
};
