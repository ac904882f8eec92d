/*
 * Caches language texts in two process-wide hashes that the load functions rebuild and the text
 * functions only read, so load must run before any text is asked for. CommonTexts::load looks up a
 * fixed key list through LangText. KeyTable::load merges the keys the program names with every
 * Lang_All_ and Lang_Pos_ key of the language file's section. It keys its hash by lower-case key,
 * so lookups ignore case. Texts come from the companion library when it offers langReadIni, else
 * from the section's own values.
 */
#include "lang/CommonTexts.h"

#include "base/AppContext.h"
#include "base/CompanionLibraries.h"
#include "lang/IniFile.h"

#include <QSet>

namespace {
QHash<QString, QString> g_common;
QHash<QString, QString> g_keyTable; // lower-case key -> text
} // namespace

namespace CommonTexts {

const QStringList& keys() {
    // clang-format off
    static const QStringList k = {
        "_MSG_Title_Message", "_MSG_Title_Error", "_MSG_Title_Warn", "_Read", "_Set", "_Print", "_Close",
        "_ConnectOK", "_AlignLeft", "_Center", "_AlignRight", "_DownloadSuccess", "_ParaSet", "_ParaSet_OK",
        "_ParaSet_Fail", "_Support", "_UnSupport", "_Enable", "_Disable", "_On", "_Off", "_PaperType_Auto",
        "_PaperType_Receipt", "_PaperType_Label", "_PaperType_BlackMark", "_PaperType_BlackMark_B",
        "_PaperType_BlackMark_F", "_PaperType_BlackMark_LB", "_PaperType_BlackMark_LF",
        "_PaperType_BlackMark_RB", "_PaperType_BlackMark_RF", "_PaperType_BlackMark_Mid", "_PrintType1",
        "_PrintType2", "_Density1", "_Density2", "_Density3", "_Density4", "_DensityA", "_DensityB",
        "_DensityC", "_DensityD", "_BTSet", "_BTName", "_BTPWD", "_Other", "_LanguageSet", "SendOkTip",
        "_Err_CreatePrinter", "_Err_OpenPort", "_Err_WriteData", "_Err_ReadData", "_Err_FileNotExist",
        "_Err_Receive", "_Err_ImageToBitmap", "_Err_ImportNull", "_Err_CheckSum", "_Err_ParaSet",
        "_Err_ProtocolFunction", "_Err_FileToBig", "_Err_BTPWD_Len", "_E_IC", "_E_ITW"};
    return k;
}

void load() {
    g_common.clear();
    // Cleared first, so a reload after a language change keeps no text of the previous language.
    for (const QString& k : keys()) g_common.insert(k, LangText(k));
}

QString text(const QString& key) { return g_common.value(key); }

} // namespace CommonTexts

namespace KeyTable {

const QStringList& namedKeys() {
    static const QStringList keys = [] {
        QStringList k = {"Lang_Pos_00010003_11", "Lang_Pos_00010004_11", "Lang_Pos_00010004_12",
                         "Lang_Pos_00010030_11", "Lang_All_00010002_11", "Lang_All_00010026_32",
                         "Lang_All_00210153_11", "Lang_All_00210168_11", "Lang_All_00210217_12",
                         "Lang_All_00210250_11"};
        // The RFID form's texts, 140 to 164.
        for (int item = 140; item <= 164; ++item) k << QStringLiteral("Lang_All_0021%1_11").arg(item, 4, 10, QChar('0'));
        return k;
    }();
    // clang-format on
    return keys;
}

int load() {
    g_keyTable.clear();
    const AppContext& a = app();
    const QString path = a.g.filesDir + a.g.languageFile;
    const bool viaLibrary = a.companion && a.companion->hasLangReadIni();
    // The table: the keys the program names and every numbered key of the file's section. Names compare
    // without case, as in the INI file itself.
    QHash<QString, QString> inFile; // lower-case key -> value
    QStringList table = namedKeys();
    // Holds lower-case keys, so a file key that differs from a named key, or from an earlier file
    // key, only by case is not added twice.
    QSet<QString> seen;
    for (const QString& key : table)
        seen.insert(key.toLower());
    for (const auto& [key, value] : IniFile::entries(path, a.g.uiLanguageId)) {
        if (!key.startsWith("Lang_All_", Qt::CaseInsensitive) &&
            !key.startsWith("Lang_Pos_", Qt::CaseInsensitive))
            continue;
        inFile.insert(key.toLower(), value);
        if (!seen.contains(key.toLower())) {
            seen.insert(key.toLower());
            table << key;
        }
    }
    for (const QString& key : table) {
        const QString lower = key.toLower();
        // The language library is asked for every key (it may know texts the file lacks); without it the
        // section's values are the texts: one cache look-up in all.
        const QString value =
            viaLibrary ? ReadLanguageText(a.g.languageFile, a.g.uiLanguageId, key) : inFile.value(lower);
        // A key is kept when it has a text or is present in the file, even with an empty value. A
        // named key absent from the file and without a library text is left out, and text() gives
        // empty for it either way.
        if (!value.isEmpty() || inFile.contains(lower)) g_keyTable.insert(lower, value);
    }
    // The count of keys kept, those with empty values included.
    return static_cast<int>(g_keyTable.size());
}

QString text(const QString& key) {
    return g_keyTable.value(key.toLower());
}

} // namespace KeyTable

QString ReadLanguageText(const QString& file, const QString& section, const QString& key) {
    AppContext& a = app();
    // The companion library answers only when it is present and offers langReadIni; otherwise
    // AppContext::readFilesIni reads the file.
    if (a.companion && a.companion->hasLangReadIni()) return a.companion->langReadIni(file, section, key);
    return a.readFilesIni(file, section, key);
}
