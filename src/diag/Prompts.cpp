/*
 * Records each call as a Box and answers from the front of the matching queue, so a test lines up
 * its answers in the order the code asks.
 */
#include "diag/Prompts.h"

void ScriptedPrompts::message(const QString& title, const QString& text, Icon icon, const QString& detail) {
    boxes.push_back({"message", title, text, icon, detail});
}

bool ScriptedPrompts::askOkCancel(const QString& title, const QString& text) {
    boxes.push_back({"ask", title, text, Icon::Question, {}});
    // An empty queue means Cancel, which askOkCancel reports as false.
    if (answers.empty()) return false;
    bool a = answers.front();
    answers.pop_front();
    return a;
}

QString ScriptedPrompts::input(const QString& caption, const QString& prompt, const QString& defaultText) {
    boxes.push_back({"input", caption, prompt, Icon::None, {}});
    if (inputs.empty()) return defaultText;
    QString s = inputs.front();
    inputs.pop_front();
    return s;
}

QString ScriptedPrompts::openFile(const QString& title, const QString& filter) {
    // openFile and saveFile pop the same files queue, so one queue answers both kinds in call
    // order.
    boxes.push_back({"file", title, filter, Icon::None, {}});
    if (files.empty()) return {};
    QString s = files.front();
    files.pop_front();
    return s;
}

QString ScriptedPrompts::saveFile(const QString& title, const QString& filter) {
    boxes.push_back({"save", title, filter, Icon::None, {}});
    if (files.empty()) return {};
    QString s = files.front();
    files.pop_front();
    return s;
}

void ScriptedPrompts::messageForm(const QString& title, const QString& text) {
    boxes.push_back({"form", title, text, Icon::None, {}});
}

QStringList ScriptedPrompts::texts() const {
    QStringList out;
    // For file and save boxes this collects the filter, which is stored in the text field.
    for (const auto& b : boxes)
        out << b.text;
    return out;
}
