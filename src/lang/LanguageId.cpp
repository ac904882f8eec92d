/*
 * Maps command-line switches and system locale names to Windows language ids and picks the id of
 * the run. resolve combines them: the switch id first, else the system id after mapSystemId folds
 * regional variants onto the id the language file uses, then the file's DefaultLanguageID when
 * that id is not listed.
 */
#include "lang/LanguageId.h"

#include "lang/IniFile.h"

#include <QLocale>

namespace LanguageId {

QString fromSwitch(const QString& arg) {
    static const struct {
        const char* sw;
        const char* id;
    } table[] = {{"-CN", "2052"}, {"-EN", "1033"}, {"-TW", "1028"}, {"-JP", "1041"},
                 {"-RU", "1049"}, {"-PT", "1046"}, {"-ES", "1034"}};
    for (const auto& e : table)
        if (arg == QLatin1String(e.sw)) return QString::fromLatin1(e.id);
    return {};
}

QString fromArguments(const QStringList& arguments) {
    return arguments.isEmpty() ? QString() : fromSwitch(arguments.first());
}

int windowsIdForLocaleName(const QString& localeName) {
    // The locales a technician's machine is likely to run; the rest fall back to the language alone.
    static const struct {
        const char* name;
        int id;
    } table[] = {
        {"zh_CN", 2052},  {"zh_SG", 4100},  {"zh_TW", 1028},  {"zh_HK", 3076},  {"zh_MO", 5124},
        {"en_US", 1033},  {"en_GB", 2057},  {"en_AU", 3081},  {"en_CA", 4105},  {"ja_JP", 1041},
        {"ko_KR", 1042},  {"ru_RU", 1049},  {"pt_BR", 1046},  {"pt_PT", 2070},  {"es_ES", 3082},
        {"es_MX", 2058},  {"es_GT", 4106},  {"es_CR", 5130},  {"es_PA", 6154},  {"es_DO", 7178},
        {"es_VE", 8202},  {"es_CO", 9226},  {"es_PE", 10250}, {"es_AR", 11274}, {"es_EC", 12298},
        {"es_CL", 13322}, {"es_UY", 14346}, {"es_PY", 15370}, {"es_BO", 16394}, {"es_SV", 17418},
        {"es_HN", 18442}, {"es_NI", 19466}, {"es_PR", 20490}, {"de_DE", 1031},  {"fr_FR", 1036},
        {"it_IT", 1040},  {"ar_SA", 1025},  {"tr_TR", 1055},  {"th_TH", 1054},  {"vi_VN", 1066},
        {"pl_PL", 1045},  {"nl_NL", 1043},  {"he_IL", 1037},  {"id_ID", 1057},  {"uk_UA", 1058},
    };
    // Drops the codeset and modifier: "de_DE.UTF-8@euro" becomes "de_DE".
    const QString n = localeName.section('.', 0, 0).section('@', 0, 0);
    for (const auto& e : table)
        if (n == QLatin1String(e.name)) return e.id;
    // No exact match: the first table entry with the same language wins, so table order matters;
    // "de_AT" gives 1031 (de_DE) and "es_XX" gives 3082 (es_ES, the first "es_" entry).
    const QString lang = n.section('_', 0, 0);
    for (const auto& e : table)
        if (QLatin1String(e.name).startsWith(lang + '_')) return e.id;
    // Example: the "C" locale has language "C", which no entry starts with, so the result is 0.
    return 0;
}

int systemLanguageId() {
    const int id = windowsIdForLocaleName(QLocale::system().name());
    // An unknown locale (0) falls back to 1033.
    return id ? id : 1033;
}

int mapSystemId(int id) {
    // clang-format off
    switch (id) {
    case 1034: case 2058: case 3082: case 4106: case 5130: case 6154: case 7178:
    case 8202: case 9226: case 10250: case 11274: case 12298: case 13322: case 14346:
    case 15370: case 16394: case 17418: case 18442: case 19466: case 20490:
        // Example: es_ES (3082) and es_MX (2058) both become 1034, the id the "-ES" switch gives.
        return 1034;
    case 2070: return 1046;
    case 3076: case 5124: return 1028;
    default: return id;
    }
    // clang-format on
}

QString resolve(const QString& switchId, int systemId, const QString& languageFilePath) {
    // A switch always wins over the system language, even when the system id would be listed.
    QString id = switchId.isEmpty() ? QString::number(mapSystemId(systemId)) : switchId;
    const QString list = IniFile::read(languageFilePath, "LanguageCollect", "List");
    // A missing file or key reads as empty, so a non-empty id then falls to DefaultLanguageID,
    // which is itself empty when absent.
    if (!list.contains(id)) id = IniFile::read(languageFilePath, "LanguageCollect", "DefaultLanguageID");
    return id;
}

} // namespace LanguageId
