#include "lang/CommonTexts.h"

#include "app/AppContext.h"
#include "app/CompanionLibraries.h"
#include "lang/IniFile.h"

namespace {
QHash<QString, QString> g_common;
QHash<QString, QString> g_keyTable;
} // namespace

namespace CommonTexts {

const QStringList& keys() {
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
    for (const QString& k : keys()) g_common.insert(k, LangText(k));
}

QString text(const QString& key) { return g_common.value(key); }

} // namespace CommonTexts

namespace KeyTable {

int load() {
    g_keyTable.clear();
    const AppContext& a = app();
    const QString path = a.g.filesDir + a.g.languageFile;
    const bool viaLibrary = a.companion && a.companion->hasLangReadIni();
    for (const auto& [key, value] : IniFile::entries(path, a.g.uiLanguageId)) {
        if (!key.startsWith("Lang_All_") && !key.startsWith("Lang_Pos_")) continue;
        // Without the language library the section's values are the texts: one cache look-up in all.
        g_keyTable.insert(key, viaLibrary ? ReadLanguageText(a.g.languageFile, a.g.uiLanguageId, key) : value);
    }
    return static_cast<int>(g_keyTable.size());
}

QString text(const QString& key) { return g_keyTable.value(key); }

QStringList loadedKeys() { return g_keyTable.keys(); }

} // namespace KeyTable

QString ReadLanguageText(const QString& file, const QString& section, const QString& key) {
    AppContext& a = app();
    if (a.companion && a.companion->hasLangReadIni()) return a.companion->langReadIni(file, section, key);
    return a.readFilesIni(file, section, key);
}
