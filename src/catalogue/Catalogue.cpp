#include "catalogue/Catalogue.h"

#include "base/AppContext.h"
#include "catalogue/ModelList.h"

QString CatalogueList(const QString& key) {
    return ReadFilesIni(CatalogueFile::catalogue(), CatalogueFile::catalogueSection(), key);
}

bool ModelInCatalogue(const QString& model, const QString& key) {
    return ModelInList(model, CatalogueList(key));
}

bool ModelInCatalogueEnclosed(const QString& model, const QString& key) {
    return ModelInListEnclosed(model, CatalogueList(key));
}

void StartupCatalogue::load() {
    isbtnTempletManage = CatalogueList(QStringLiteral("IsbtnTempletManage"));
    isbtnHeadFeed = CatalogueList(QStringLiteral("IsbtnHeadFeed"));
    nIsbtnSetCodepage = CatalogueList(QStringLiteral("NIsbtnSetCodepage"));
    nIsbtnPrintConfigInfo = CatalogueList(QStringLiteral("NIsbtnPrintConfigInfo"));
    nIsbtnDownloadFont = CatalogueList(QStringLiteral("NIsbtnDownloadFont"));
    isbtnDownloadImages = CatalogueList(QStringLiteral("IsbtnDownloadImages"));
    vn10 = CatalogueList(QStringLiteral("VN10_ParameterSetting"));
    vn15 = CatalogueList(QStringLiteral("VN15_ParameterSetting"));
    gb51 = CatalogueList(QStringLiteral("GB51_ParameterSetting"));
    gb52 = CatalogueList(QStringLiteral("GB52_ParameterSetting"));
    gb53 = CatalogueList(QStringLiteral("GB53_ParameterSetting"));
    gb54 = CatalogueList(QStringLiteral("GB54_ParameterSetting"));
    gb55 = CatalogueList(QStringLiteral("GB55_ParameterSetting"));
    gb56 = CatalogueList(QStringLiteral("GB56_ParameterSetting"));
    rk20 = CatalogueList(QStringLiteral("RK20_ParameterSetting"));
    px40 = CatalogueList(QStringLiteral("PX40_ParameterSetting"));
    px45 = CatalogueList(QStringLiteral("PX45_ParameterSetting"));
    px60 = CatalogueList(QStringLiteral("PX60_ParameterSetting"));
    rk25 = CatalogueList(QStringLiteral("RK25_ParameterSetting"));
    para512Length = CatalogueList(QStringLiteral("Para512Length"));
    fontPacket1024B = CatalogueList(QStringLiteral("FontPacket1024B"));
    onlyChinese = CatalogueList(QStringLiteral("OnlyChinese"));
}

int StartupCatalogue::paraBlockLength(const QString& model) const {
    return ModelInList(model, para512Length) ? 512 : 256;
}

bool StartupCatalogue::fontPacket1024(const QString& model) const {
    return ModelInListIgnoreCase(model, fontPacket1024B);
}

bool StartupCatalogue::onlyChineseModel(const QString& model) const {
    return ModelInList(model, onlyChinese);
}

int PaperWidthFor(const QString& model, bool debugMode) {
    if (ModelInCatalogue(model, QStringLiteral("FTN_PaperWidth_1"))) return debugMode ? 720 : 72;
    if (ModelInCatalogue(model, QStringLiteral("PaperWidth56"))) return 56;
    if (ModelInCatalogue(model, QStringLiteral("PaperWidth80"))) return 80;
    if (ModelInCatalogue(model, QStringLiteral("PaperWidth108"))) return 108;
    return 48;
}
