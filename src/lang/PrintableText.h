#pragma once
#include <QJsonValue>
#include <QString>

// Text that came from a printer is data: shown on a terminal or in a control it must not move the cursor,
// set a window title or start a forged line. These helpers write every character that would act instead
// of print as a visible escape:
// - C0 controls (U+0000–U+001F), DEL and C1 controls (U+0080–U+009F) as \xNN;
// - a byte the code page could not decode (kept by AnsiCodec::decode as U+DC80 + byte) as \xNN of that
//   byte, and any other unpaired surrogate as \uXXXX, so the output is always valid UTF-8.
// Pure and thread-safe.
namespace PrintableText {

enum class Tabs { Escape, Keep };

// For people: `Keep` leaves tabs alone (prtutil's own column separators); a value shown inside a column
// uses `Escape`.
QString escaped(const QString& text, Tabs tabs = Tabs::Escape);

// For --json, where JSON already escapes controls: every string inside `value` (objects and arrays
// included) gets its undecodable bytes as \xNN and its unpaired surrogates as \uXXXX, and a backslash is
// doubled so that "\x1b" typed by the printer and the byte 1B stay distinguishable.
QJsonValue escapedJson(const QJsonValue& value);

} // namespace PrintableText
