#pragma once
#include <QString>
#include <QStringList>

// The printer the user selected; written only by the selection handler, read everywhere.
struct CurrentPrinter {
    QString displayName;  // CurrentDisplayName
    QString model;        // CurrentModel (after the companion library's name transform)
    QString sdkModel;     // CurrentSdkModel (through the printer map)
    int language = 0;     // CurrentLanguage: ESC 0, TSPL 1, CPCL 3, ZPL 4
    QString port;         // CurrentPort: the port descriptor
    int paraLength = 256; // parameter block length, 256 or 512
};

// Run-time globals set during start-up; each written once there and read by many parts.
// Folders end with '/'.
struct RunGlobals {
    int buildToolType = 1; // 1 Mobile, 2 Label
    QString exeDir;
    QString filesDir;
    QString iconsDir;
    QString debugRoot; // per-user folder holding the first debug marker and the debug logs
    QString uiLanguageId;
    QString languageFile = QStringLiteral("UtilityForMobileLanguage.ini");
    QString toolType;
    QString oemCo;
    QStringList modelNames;
    bool debugMode = false;
    bool factoryMode = false;
    int area = 1; // 0 factory, 1 customer
    bool programmerSwitch = false;
    bool dealerSwitch = false;
    bool technicalSwitch = false;
    bool customerServiceSwitch = false;
    bool appIsReady = false; // the companion library's "Cmds_GetAppIsReady"
    QString lineSeparator = QStringLiteral("\r\n");
    CurrentPrinter current;
};
