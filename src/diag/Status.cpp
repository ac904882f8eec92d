/*
 * Builds failing Status values through factories that all start from failure(), and composes the
 * message in text() according to form. The message is either the first argument as it is, the
 * key's text joined to the code by ':', or the key's text with {n} placeholders filled from args.
 */
#include "diag/Status.h"

#include "base/AppContext.h"

Status Status::failure(const QString& key, const QStringList& args, int code) {
    Status s;
    s.ok = false;
    s.code = code;
    s.key = key;
    s.args = args;
    return s;
}

Status Status::failureWithCode(const QString& key, int code, Form form) {
    Status s = failure(key, {}, code);
    s.form = form;
    return s;
}

Status Status::failureText(const QString& text, int code) {
    Status s = failure(QString(), {text}, code);
    s.form = Form::Plain;
    return s;
}

QString Status::text() const {
    switch (form) {
    case Form::Plain:
        return args.value(0);
    case Form::TextColonCode:
        return LangText(key) + QLatin1Char(':') + QString::number(code);
    case Form::CodeColonText:
        return QString::number(code) + QLatin1Char(':') + LangText(key);
    case Form::Text:
        break;
    }
    // An empty key gives an empty text even when args are set; Plain is handled above and does not
    // come here.
    if (key.isEmpty()) return {};
    // One pass, so an argument that itself holds "{1}" stays as it is.
    const QString t = LangText(key);
    QString out;
    // Scans the key's text once. At a '{', the digits up to the next '}' are read as an index.
    // Example: "{0} of {1}" with args ["3","5"] gives "3 of 5". "{2}" with two args, "{}" and
    // "{-1}" are copied literally, character by character.
    for (int i = 0; i < t.size(); ++i) {
        const int close = t.indexOf(QLatin1Char('}'), i);
        bool isNumber = false;
        const int n =
            t.at(i) == QLatin1Char('{') && close > i + 1 ? t.mid(i + 1, close - i - 1).toInt(&isNumber) : -1;
        if (isNumber && n >= 0 && n < args.size()) {
            out += args[n];
            i = close;
        } else {
            out += t.at(i);
        }
    }
    return out;
}
