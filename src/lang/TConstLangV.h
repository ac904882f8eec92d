#pragma once
#include <QString>

// The language as one global object sees it: its own language id and language file, and the shared
// words read in its constructor. Each set-up step runs once (guarded by its "done" flag).
// Created after TConstVar and before TGlobalVar; GUI thread only.
class TConstLangV {
public:
    // Resolves the language id (command-line switch id, else the system language) and the language file
    // (by the tool type of Option.ini), then reads the words.
    TConstLangV(const QString& exeDir, const QString& filesDir, const QString& switchLanguageId,
                int systemLanguageId, int buildToolType);

    // Text of a key in this object's language and file; empty when missing.
    QString text(const QString& key) const;

    QString programDir;
    QString filesDir;
    QString languageId;
    QString languageFile;

    // Titles and words read in the constructor.
    QString titleMessage, titleError, titleWarn, errReadData;
    QString pwdNeeded, breakDown, colon, exclamation, exclamation2, space, errOpenPort, success, fail, open,
        close, set, read, neededY, neededN, pSelect, pInput, invalidIp, pwd, restoreFactorySet, protocolType,
        protocolCpcl, protocolEsc, minutes, jtzw, wifiState, wifiMode, wifiName, wifiDhcp, advancedSettings,
        advancedS1, setBtFunction, btState, btName, simplePairing, appletFun, macAddr, btPwdNums, showPwd,
        restoreFnEsc, connectFailed, paperReceipt, paperBlackMark, paperLabel, cannotFindUsbPrinter,
        cannotConnectTcpIpPort, cannotFindLptPort, titleMessage2, ok, cancel, enable, disable;

private:
    void setFolders(const QString& exeDir, const QString& filesDir);
    void setLanguageFile(int buildToolType);
    void setLanguageId(const QString& switchLanguageId, int systemLanguageId);
    void readWords();
    bool foldersDone_ = false;
    bool fileDone_ = false;
    bool idDone_ = false;
    bool wordsDone_ = false;
};
