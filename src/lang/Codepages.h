#pragma once
#include <QString>
#include <QStringList>

// The printers' code pages and international character sets: the named lists the forms show, the
// name↔number table behind them, the key code-page lists of parameter key 301 and the character-set
// values. Pure data; thread-safe.
namespace Codepages {

// The items of a named list: "" (the base list), "ORVA_GB5", "KV-PX_RK20", "ORVA", "KV-R"; any other
// name gives no items. The combo form (FillCodepageList) lives with the forms.
QStringList CodepageList(const QString& listName);

// The item of the named lists that a person means by `name`, for the command line: an item equal to it,
// else one whose text before "(" equals it ("PC437" → "PC437(USA:Standard Europe)"), both ignoring case.
// The lists with numbers are searched before "KV-R", whose items all map to 0. Empty when none.
QString ItemForName(const QString& name);
// The short names of those items (their text before "("), each once, in list order.
QStringList ShortNames();

// Number of a code-page name: the first pair whose name equals the text exactly; 0 when none.
int CodepageNumber(const QString& name);
// Name of a number text: the first pair whose number text equals it ("0" gives "Default", "67"
// gives "CP790"); the text "0" when none.
QString CodepageName(const QString& numberText);

// The key code-page list for a model, as "N=N : description : name" pairs: the KV-PX45 list for that
// model, the general list for every other.
QStringList KeyCodepageList(const QString& model);

// The 16 international character-set names; the value of each is its position.
const QStringList& CharsetNames();
// The value of an international character-set name (exact match); 0 for any other text.
int CharsetNumber(const QString& name);

} // namespace Codepages
