#pragma once
#include <QString>
#include <QStringList>

// Choosing the language of the run: the command-line switch, else the system language mapped to a Windows
// language id, then checked against the language file's "LanguageCollect" list.
namespace LanguageId {

// The language id of a first command-line argument ("-CN" → "2052" …); empty when it is no switch.
// Exact, case-sensitive comparison.
QString fromSwitch(const QString& firstArgument);
// The switch given on a command line (arguments without the program path): only the first argument counts.
QString fromArguments(const QStringList& arguments);

// The Windows language id of the operating system's locale (QLocale::system()); 1033 when unknown.
int systemLanguageId();
// The Windows language id of a locale name such as "zh_CN" or "es_MX"; 0 when unknown.
int windowsIdForLocaleName(const QString& localeName);
// Spanish variants → 1034, 2070 → 1046, 3076 and 5124 → 1028, every other id unchanged.
int mapSystemId(int id);

// ResolveLanguageId: switchId when given, else the mapped system id; then, when the id does not occur in
// "List" of section "LanguageCollect" of languageFilePath (plain substring test), "DefaultLanguageID".
QString resolve(const QString& switchId, int systemId, const QString& languageFilePath);

} // namespace LanguageId
