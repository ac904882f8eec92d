#pragma once
#include <QString>
#include <QStringList>

// The short, stable names by which people and scripts call the forms and dialogs ("gb53", "rk25",
// "wifi-full"); the class names stay the code's own. Pure functions; thread-safe.
namespace FormNames {
// The short name of a form or dialog class; the class name itself when it has none.
QString shortName(const QString& formClass);
// The class of a short name or of a class name (either case); empty when neither names a form.
QString classOf(const QString& name);
// Whether `name` calls this class: its short name or the class name (either case).
bool names(const QString& name, const QString& formClass);
} // namespace FormNames
