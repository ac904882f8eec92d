#pragma once
#include <QString>

// Qt's own texts (the standard buttons "OK"/"Cancel", "Show Details…", the file dialogs) in the interface
// language of the run: Qt's translations for the locale of a Windows language id, from the folder Qt
// was installed with (Debian: qt6-translations-l10n). English needs none.
namespace QtTranslations {

// The locale name ("zh_CN") of a Windows language id; empty when unknown.
QString localeNameFor(int windowsLanguageId);

// Replaces the translations installed by an earlier call with those of `languageId` (a Windows language
// id as text). False when Qt has none for it (English, or the package is not installed): Qt's own
// English texts are used then. Needs the application object; GUI thread.
bool install(const QString& languageId);

} // namespace QtTranslations
