#pragma once
#include <QString>

// A user's text placed inside a label command must stay data: it must not end its field early and start
// commands of its own. Used by every test print that puts typed text into TSPL or ZPL. Pure.
namespace LabelFieldText {

// TSPL: a string field ends at the next double quote; \["] is the quote inside one. (Line breaks end the
// command itself: callers give one line.)
QString tsplString(QString line);

// ZPL: ^ and ~ start commands even inside ^FD. A text holding either is sent with ^FH before ^FD, under
// which _ introduces a hex pair: ^ as _5E, ~ as _7E and _ as _5F. Returns "^FD" + the text, or
// "^FH^FD" + the escaped text.
QString zplData(const QString& text);

} // namespace LabelFieldText
