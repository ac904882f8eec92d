/*
 * The constructor runs four steps in a fixed order, each once: folders, then the language file
 * (needs filesDir), then the language id (needs the file, whose LanguageCollect section resolve
 * reads), then the words through text(). text() reads the section named after the id, e.g. [2052],
 * of filesDir + languageFile, so every word comes from that one section. A key missing there
 * leaves its field empty.
 */
#include "lang/TConstLangV.h"

#include "lang/IniFile.h"
#include "lang/LanguageId.h"

TConstLangV::TConstLangV(const QString& exeDir, const QString& filesDir_, const QString& switchLanguageId,
                         int systemLanguageId, int buildToolType) {
    setFolders(exeDir, filesDir_);
    setLanguageFile(buildToolType);
    setLanguageId(switchLanguageId, systemLanguageId);
    readWords();
}

QString TConstLangV::text(const QString& key) const {
    // filesDir is joined to the file name with no separator added, so it is expected to end in
    // one.
    return IniFile::read(filesDir + languageFile, languageId, key);
}

void TConstLangV::setFolders(const QString& exeDir, const QString& files) {
    // Each done flag makes a second call a no-op, so the values of the first call are kept.
    if (foldersDone_) return;
    foldersDone_ = true;
    programDir = exeDir;
    filesDir = files;
}

void TConstLangV::setLanguageFile(int buildToolType) {
    if (fileDone_) return;
    fileDone_ = true;
    // Option.ini is read from filesDir, not from programDir.
    QString toolType = IniFile::read(filesDir + "Option.ini", "Option", "ToolType");
    // buildToolType 2 gives "Label", any other value "Mobile"; this applies only when Option.ini
    // has no ToolType.
    if (toolType.isEmpty()) toolType = buildToolType == 2 ? "Label" : "Mobile";
    // The comparison is exact, so any ToolType other than "Label" (including "label") selects the
    // mobile file.
    languageFile = toolType == "Label" ? "UtilityForLabelLanguage.ini" : "UtilityForMobileLanguage.ini";
}

void TConstLangV::setLanguageId(const QString& switchLanguageId, int systemLanguageId) {
    if (idDone_) return;
    idDone_ = true;
    languageId = LanguageId::resolve(switchLanguageId, systemLanguageId, filesDir + languageFile);
}

void TConstLangV::readWords() {
    if (wordsDone_) return;
    wordsDone_ = true;
    titleMessage = text("_MSG_Title_Message");
    titleError = text("_MSG_Title_Error");
    titleWarn = text("_MSG_Title_Warn");
    errReadData = text("_Err_ReadData");
    pwdNeeded = text("Lang_PwdNeeded");
    breakDown = text("Lang_Word_BreakDown");
    colon = text("Lang_Word_Colon");
    exclamation = text("Lang_Word_Exclamation");
    // A copy of the same text, not a second key.
    exclamation2 = exclamation;
    // The file may hold a run of blanks between two "1" characters, since INI values are trimmed.
    space = text("Lang_Word_Space").remove('1');
    errOpenPort = text("_Err_OpenPort");
    success = text("Lang_Word_Success");
    fail = text("Lang_Word_fail");
    open = text("Lang_Word_Open");
    close = text("Lang_Word_Close");
    set = text("Lang_Word_Set");
    read = text("Lang_Word_Read");
    neededY = text("Lang_NeededY");
    neededN = text("Lang_NeededN");
    pSelect = text("Lang_PSelect");
    pInput = text("Lang_PInput");
    invalidIp = text("Lang_Word_InvalidIP");
    pwd = text("Lang_Word_Pwd");
    restoreFactorySet = text("Lang_Word_RestoreFactorySet");
    protocolType = text("Lang_Word_ProtocolType");
    protocolCpcl = text("Lang_Word_ProtocolT_CPCL");
    protocolEsc = text("Lang_Word_ProtocolT_ESC");
    minutes = text("Lang_Word_Minutes");
    jtzw = text("Lang_Word_Jtzw");
    wifiState = text("Lang_WifiState");
    wifiMode = text("Lang_WifiMode");
    wifiName = text("Lang_WifiName");
    wifiDhcp = text("Lang_WifiDHCP");
    advancedSettings = text("Lang_Word_AdvancedSettings");
    advancedS1 = text("Lang_Word_AdvancedS1");
    setBtFunction = text("Lang_Word_SetBTFunction");
    btState = text("Lang_Word_BtState");
    btName = text("Lang_Word_BtName");
    simplePairing = text("Lang_Word_SimplePairing");
    appletFun = text("Lang_Word_AppletFun");
    macAddr = text("Lang_Word_MacAddr");
    btPwdNums = text("Lang_BtPwdNums");
    showPwd = text("Lang_ShowPwd");
    restoreFnEsc = text("Lang_RestoreFNEsc");
    connectFailed = text("FormPrinterManage_ConnectFailed");
    paperReceipt = text("_PaperType_Receipt");
    paperBlackMark = text("_PaperType_BlackMark");
    paperLabel = text("_PaperType_Label");
    cannotFindUsbPrinter = text("Lang_Word_cannotFindUSBPrinter");
    cannotConnectTcpIpPort = text("Lang_Word_cannotConnectTCPIPPort");
    cannotFindLptPort = text("Lang_Word_cannotFindLPTPort");
    // Reads the same key as titleMessage.
    titleMessage2 = text("_MSG_Title_Message");
    ok = text("_OK");
    cancel = text("_Cancel");
    enable = text("_Enable");
    disable = text("_Disable");
}
