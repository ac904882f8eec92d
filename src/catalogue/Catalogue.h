#pragma once
#include <QString>

// The model catalogue "PrinterTypeList_Mobile.ini", section "ParameterSet": every value is a model list.
// Keys read once at start-up live in StartupCatalogue; keys read at every selection, at each press or
// when used are read again through CatalogueList() so that the file's current contents count. A missing
// file or key is an empty list. Reads go through ReadFilesIni (app() must be installed).
namespace CatalogueFile {
inline QString catalogue() {
    return QStringLiteral("PrinterTypeList_Mobile.ini");
}
inline QString catalogueSection() {
    return QStringLiteral("ParameterSet");
}
inline QString protocol() {
    return QStringLiteral("ProtocolType.ini");
}
inline QString protocolSection() {
    return QStringLiteral("Protocol");
}
inline QString printerMap() {
    return QStringLiteral("PrinterMap.ini");
}
inline QString printerMapSection() {
    return QStringLiteral("Map");
}
inline QString companyList() {
    return QStringLiteral("CompanyPrinterList_Mobile.txt");
}
} // namespace CatalogueFile

// The list of a catalogue key, read from the file now.
QString CatalogueList(const QString& key);
// Suffix test of `model` against the catalogue key read now.
bool ModelInCatalogue(const QString& model, const QString& key);
// Comma-enclosed test of `model` against the catalogue key read now.
bool ModelInCatalogueEnclosed(const QString& model, const QString& key);

// The catalogue keys read once at start-up (the main window's InitLanguage).
struct StartupCatalogue {
    QString isbtnTempletManage;
    QString isbtnHeadFeed;
    QString nIsbtnSetCodepage;
    QString nIsbtnPrintConfigInfo;
    QString nIsbtnDownloadFont;
    QString isbtnDownloadImages;
    QString vn10, vn15, gb51, gb52, gb53, gb54, gb55, gb56, rk20, px40, px45, px60,
        rk25; // *_ParameterSetting
    QString para512Length;
    QString fontPacket1024B;
    QString onlyChinese;

    void load();

    // 512 when `model` is in "Para512Length", else 256.
    int paraBlockLength(const QString& model) const;
    // Font packets of 1024 bytes ("FontPacket1024B", compared without regard to case).
    bool fontPacket1024(const QString& model) const;
    bool onlyChineseModel(const QString& model) const;
};

// Paper width in millimetres for the print-text dialog, from the lists read now: "FTN_PaperWidth_1" 72
// (720 in debug mode), "PaperWidth56" 56, "PaperWidth80" 80, "PaperWidth108" 108, tested in this order,
// else 48.
int PaperWidthFor(const QString& model, bool debugMode);
