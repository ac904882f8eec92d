#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>

class TOrvaVar;

// What the main window's function buttons do for a model, without any widget: which buttons show, which
// form a button opens and what the configuration print sends. Reads the catalogue files for the lists
// read "at this moment" (app() must be installed). GUI thread.
namespace FunctionDispatch {

constexpr int kButtonCount = 16;
// The function buttons in the order InitCtlRight walks them (and SetBtnPosi places them).
const std::array<const char*, kButtonCount>& buttonNames();

// Visibility of each button of buttonNames() for `model`.
std::array<bool, kButtonCount> visibleButtons(const QString& model, const TOrvaVar& orva);

// Form class of a parameter-form type (1..16) and of a Wi-Fi form type (1..5); empty outside.
QString parameterFormClass(int type);
QString wifiFormClass(int type);
// btnPrintText: TSPL (1) opens the mobile print-text form, every other language the plain one.
QString printTextFormClass(int language);
// btnDownloadFont: the PX45 font form for models in "DownloadFont_PX45" (read now), else the plain one.
QString downloadFontFormClass(const QString& model);
// btnDFU: the PX45 DFU form for models comma-enclosed in "TM33_DFU" (read now); empty: the external tool.
QString dfuFormClass(const QString& model);

// The configuration print of a model once the companion library had its say.
struct ConfigPrintPlan {
    enum Kind {
        Nothing,             // key-protocol model without the protocol-type feature
        KeyProtocolSelfTest, // read the protocol type over the printer link, then its self-test
        ConfigPageCommand,   // open the port, then the "configguration_page" do command
        WriteBytes,          // open the port, write `bytes` (none when the library printed), close
    };
    Kind kind = Nothing;
    QByteArray bytes;
};
ConfigPrintPlan planConfigPrint(const QString& model, int language, bool libraryTookOver,
                                bool protocolTypeGet);

// The four bytes that switch a printer into firmware-update mode.
QByteArray dfuBytes();
// The firmware update program: printer-dfu beside the executable (the build folder), else in the
// package's libexec folder.
QString dfuToolPath(const QString& exeDir);

} // namespace FunctionDispatch
