/*
 * Decides per printer model which function buttons of the main window show and which form class or
 * printer command each function uses. visibleButtons returns its flags in the same order as
 * buttonNames, so index i of one belongs to index i of the other. Form look-ups return a class
 * name, empty when the model or type has none; planConfigPrint chooses how the configuration page
 * is printed.
 */
#include "main/FunctionDispatch.h"

#include "app/TOrvaVar.h"
#include "catalogue/Catalogue.h"
#include "catalogue/FixedLists.h"
#include "catalogue/FormRegistry.h"
#include "catalogue/ModelList.h"

#include <QFileInfo>

namespace FunctionDispatch {

// The order of these 16 names fixes the meaning of each index in visibleButtons; both must change
// together.
const std::array<const char*, kButtonCount>& buttonNames() {
    static const std::array<const char*, kButtonCount> kNames = {"btnPrintText",
                                                                 "btnSetCodepage",
                                                                 "btnPrintConfigInfo",
                                                                 "btnDownloadFont",
                                                                 "btnTempletManage",
                                                                 "btnParameterSetting",
                                                                 "Button1",
                                                                 "btnCommandTest",
                                                                 "btnDownloadImages",
                                                                 "btnWifi",
                                                                 "Button3",
                                                                 "btnSetBTFunction2",
                                                                 "btnDownloadUserFont",
                                                                 "btnRfidSet",
                                                                 "btnLabelAutoLearn",
                                                                 "btnAdvancedSettings"};
    return kNames;
}

// The first four flags are negated: a model listed there hides the button. btnParameterSetting and
// btnCommandTest are always shown; Wi-Fi shows through its FTN entry or when the permission code
// has value 1.
std::array<bool, kButtonCount> visibleButtons(const QString& model, const TOrvaVar& orva) {
    const StartupCatalogue& c = orva.catalogue;
    const TFTNVar& ftn = orva.ftn;
    return {
        !ftn.test(model, QStringLiteral("FTNNo_btnPrintText_0")),
        !ModelInList(model, c.nIsbtnSetCodepage),
        !ModelInList(model, c.nIsbtnPrintConfigInfo),
        !ModelInList(model, c.nIsbtnDownloadFont),
        ModelInList(model, c.isbtnTempletManage),
        true,
        ModelInList(model, c.isbtnHeadFeed),
        true,
        ModelInList(model, c.isbtnDownloadImages),
        ftn.test(model, QStringLiteral("FTNNo_WifiSet_0")) ||
            orva.permissions.value(QStringLiteral("0103510001")) == 1,
        ModelInCatalogue(model, QStringLiteral("IsbtnSetArabic")),
        ftn.test(model, QStringLiteral("FTNNo_Bluetooth_0_SetBTFun2")),
        ModelInCatalogueEnclosed(model, QStringLiteral("IsbtnDownloadUserFont")),
        ModelInListEnclosed(model, fixedLists().rfid),
        ModelInListEnclosed(model, fixedLists().labelLearn),
        ftn.test(model, QStringLiteral("FTNNo_AdvancedSettings_0")),
    };
}

QString parameterFormClass(int type) {
    const FormRegistry::ParameterForm* form = FormRegistry::ofType(type);
    // An unknown type gives an empty name.
    return form ? QString::fromLatin1(form->formClass) : QString();
}

QString wifiFormClass(int type) {
    static const char* const kForms[] = {"",
                                         "TfrmWifiSetting_Mobile_3",
                                         "TfrmWifiSetting_Mobile_2",
                                         "TfrmWifiSetting_Mobile_KV_VN15",
                                         "T_frmWifiSetting_Mobile",
                                         "TfrmWifiSetting_Mobile_4_Alike2_NumKey__KV_RK10"};
    // Slot 0 is empty, so type 0 and any type outside 1–5 give an empty name; type 3 gives
    // "TfrmWifiSetting_Mobile_KV_VN15".
    return type >= 1 && type <= 5 ? QString::fromLatin1(kForms[type]) : QString();
}

QString printTextFormClass(int language) {
    // Only language 1 selects the mobile form; every other value selects the standard one.
    return language == 1 ? QStringLiteral("T_frmPrintTextMobile") : QStringLiteral("T_frmPrintText");
}

QString downloadFontFormClass(const QString& model) {
    return ModelInCatalogue(model, QStringLiteral("DownloadFont_PX45"))
               ? QStringLiteral("T_frmDownloadFont_PX45")
               : QStringLiteral("T_frmDownloadFont");
}

QString dfuFormClass(const QString& model) {
    // An empty name when the model is not enclosed in the "TM33_DFU" entry.
    return ModelInCatalogueEnclosed(model, QStringLiteral("TM33_DFU")) ? QStringLiteral("TfrmDFU_PX45")
                                                                       : QString();
}

// Checks run in a fixed order and the first match decides: key-protocol models (when the library
// did not take over), then config-page models, then library take-over, then language 1, then
// GB5PrintSelf, else the default sequence.
ConfigPrintPlan planConfigPrint(const QString& model, int language, bool libraryTookOver,
                                bool protocolTypeGet) {
    if (!libraryTookOver && ModelInListEnclosed(model, fixedLists().keyProtocol))
        return {protocolTypeGet ? ConfigPrintPlan::KeyProtocolSelfTest : ConfigPrintPlan::Nothing, {}};
    if (ModelInListEnclosed(model, fixedLists().configPage)) return {ConfigPrintPlan::ConfigPageCommand, {}};
    // WriteBytes with an empty byte array.
    if (libraryTookOver) return {ConfigPrintPlan::WriteBytes, {}};
    if (language == 1) return {ConfigPrintPlan::WriteBytes, QByteArrayLiteral("SELFTEST\r\n")};
    if (ModelInCatalogue(model, QStringLiteral("GB5PrintSelf")))
        return {ConfigPrintPlan::WriteBytes, QByteArray("\x12\x57", 2)};
    // The length is passed explicitly because the literal contains zero bytes, which would
    // otherwise end it early.
    return {ConfigPrintPlan::WriteBytes, QByteArray("\x1D\x28\x41\x02\x00\x00\x02", 7)};
}

QByteArray dfuBytes() {
    return QByteArray("\x1D\x75\x55\xAA", 4);
}

QString dfuToolPath(const QString& exeDir) {
#ifdef Q_OS_WIN
    // exeDir is joined with no separator added, so it is expected to end in one.
    return exeDir + QStringLiteral("FWUpdate/Dfu Update Tool.exe");
#else
    // Beside the program in the build folder, else where the package keeps its helper programs.
    const QString beside = exeDir + QStringLiteral("printer-dfu");
    // The fallback path is returned without checking that it exists.
    return QFileInfo(beside).isFile() ? beside
                                      : exeDir + QStringLiteral("../libexec/printer-utility/printer-dfu");
#endif
}

} // namespace FunctionDispatch
