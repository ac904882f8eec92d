/*
 * Holds a fixed hash of English fallback texts keyed by language key, built once on first use.
 * text() looks a key up and keys() lists every key. The {0} and {1} placeholders are left in the
 * texts for the caller to fill.
 */
#include "lang/BuiltInTexts.h"

#include <QHash>

namespace {
// The English texts of the shipped language file for these keys (a test keeps them equal).
const QHash<QString, QString>& table() {
    // A function-local static is initialised once even when first reached from several threads,
    // and after that it is only read.
    static const QHash<QString, QString> texts = {
        {"FormMain_Mobile_Button1MSG", "Printed length: {1}"},
        {"FormMain_Mobile_MSGListUnreadable",
         "The printer list file could not be read and was left unchanged: {0}"},
        {"FormMain_Mobile_MSGNoModelNames", "No printer models are configured (CompanyPrinterList_Mobile.txt "
                                            "is empty), so no default printer can be created."},
        {"FormMain_Mobile_MSGNoCompanion",
         "The companion command library {0} is missing or could not be used: "
         "printer models are matched by their listed names."},
        {"FormMain_Mobile_MSGSaveFailed",
         "The printer list could not be saved; the previous list is unchanged: {0}"},
        {"FormPrinterManage_ConnectFailed", "The printer could not be reached"},
        {"FormWifiSetting_InvalidIP", "The IP address is not valid."},
        {"Lang_Word_cannotConnectTCPIPPort", "The network port could not be reached"},
        {"Lang_Word_cannotFindLPTPort", "The parallel port was not found"},
        {"Lang_Word_cannotFindUSBPrinter", "No USB printer was found"},
        {"_ConnectOK", "Connected"},
        {"_Err_CheckSum", "Checksum error"},
        {"_Err_ConfigInconsistent", "Configuration is inconsistent"},
        {"_Err_CreatePrinter", "The printer object could not be created"},
        {"_Err_FileNotExist", "The file does not exist"},
        {"_Err_FilesDir", "The files folder {0} cannot be used: {1}"},
        {"_Err_OpenPort", "The port could not be opened"},
        {"_Err_ReadData", "Reading data failed"},
        {"_Err_TextCodePage", "{0} contains characters that the printer's code page cannot show: {1}"},
        {"_Err_WriteData", "Sending data failed"},
        {"_Msg_RestarPrinter", "Restart the printer for the setting to take effect."},
        {"_ParaSet_Fail", "Settings could not be saved"},
        {"_ParaSet_OK", "Settings saved"},
    };
    return texts;
}
} // namespace

namespace BuiltInTexts {

QString text(const QString& key) {
    // QHash::value gives an empty QString for a key that is not in the table.
    return table().value(key);
}

QStringList keys() {
    // The keys come in the hash's order, not the order written above; a caller that needs a stable
    // order must sort them.
    return table().keys();
}

} // namespace BuiltInTexts
