#pragma once
#include <QString>
#include <QStringList>

// What an operation that can fail gives back instead of showing a box: whether it succeeded, its
// numeric result, the message as a language key (composed only when shown, in the language then in
// force) and the operating system's reason. The front end decides how to show it (Reporter.h).
struct Status {
    // How the message is put together from the key's text and the code.
    enum class Form {
        Text,          // the key's text, "{0}", "{1}" … replaced by args
        TextColonCode, // the key's text, ":", the code in decimal ("_Err_OpenPort:3")
        CodeColonText, // the code in decimal, ":", the key's text ("3:_Err_OpenPort")
        Plain          // args[0] as it is: a text that is no language text
    };

    bool ok = true;
    int code = 0; // the operation's result where it defines one (0 otherwise)
    QString key;  // language key of the message; empty: no message
    QStringList args;
    Form form = Form::Text;
    QString detail; // the operating system's reason in English ("connect to …: Connection refused")

    static Status success() { return {}; }
    // A failure told by the key's text with its arguments.
    static Status failure(const QString& key, const QStringList& args = {}, int code = 0);
    // A failure told by the key's text and the code, in the given order.
    static Status failureWithCode(const QString& key, int code, Form form = Form::TextColonCode);
    // A failure whose message is already a finished text.
    static Status failureText(const QString& text, int code = 0);

    Status& withDetail(const QString& reason) {
        detail = reason;
        return *this;
    }

    // The message as the user reads it (LangText of the key); empty when there is none.
    QString text() const;
    explicit operator bool() const { return ok; }
};
