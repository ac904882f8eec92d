/*
 * Finds the Qt locale for a Windows language id by looking each candidate name up through
 * LanguageId::windowsIdForLocaleName, then installs Qt's "qtbase" translation for that locale. A
 * function-static pointer owns the one translator, so each call first removes the previous one.
 */
#include "lang/QtTranslations.h"

#include "lang/LanguageId.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

namespace QtTranslations {

QString localeNameFor(int windowsLanguageId) {
    // The first name whose id matches wins; an id that no listed name produces, such as 2058
    // (es_MX), gives an empty name.
    for (const char* name :
         {"zh_CN", "zh_TW", "zh_HK", "en_US", "ja_JP", "ko_KR", "ru_RU", "pt_BR", "pt_PT", "es_ES", "de_DE",
          "fr_FR", "it_IT", "ar_SA", "tr_TR", "th_TH", "vi_VN", "pl_PL", "nl_NL", "he_IL", "id_ID", "uk_UA"})
        if (LanguageId::windowsIdForLocaleName(QString::fromLatin1(name)) == windowsLanguageId)
            return QString::fromLatin1(name);
    return {};
}

bool install(const QString& languageId) {
    // One translator for the run: a second call (another language) replaces it.
    static std::unique_ptr<QTranslator> installed;
    // The old translator is removed before anything can fail, so a failing call leaves none
    // installed.
    if (installed) {
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    const QString locale = localeNameFor(languageId.toInt());
    if (locale.isEmpty() || locale.startsWith(QLatin1String("en"))) return false;
    auto translator = std::make_unique<QTranslator>();
    // Looks in Qt's translations folder for files named like qtbase_zh_CN.qm, with QTranslator's
    // usual fallback to shorter locale names.
    if (!translator->load(QLocale(locale), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(translator.get());
    // The static pointer keeps the translator alive for as long as it stays installed.
    installed = std::move(translator);
    return true;
}

} // namespace QtTranslations
