/*
 * Fills the feature lists at load time, mostly from fixed model names and partly from the
 * catalogue. It answers a feature query by looking the feature name up in a table of those members
 * and testing the model comma-enclosed.
 */
#include "catalogue/TFTNVar.h"

#include "catalogue/Catalogue.h"
#include "catalogue/Editions.h"
#include "catalogue/ModelList.h"
#include "catalogue/ModelNames.h"

#include <QStringList>

namespace MN = ModelName;

namespace {
// Example: {"KV-PX60","KV-RK25"} gives ",KV-PX60,KV-RK25,", so the first and last names are also
// enclosed by commas.
QString commaList(const QStringList& names) {
    return QLatin1Char(',') + names.join(QLatin1Char(',')) + QLatin1Char(',');
}

// The fifteen models whose print-text button the "Mobile_MARLO" edition hides.
QString marloPrintTextHidden() {
    return commaList({MN::LW70(), MN::LW71(), MN::KV_VN10(), MN::KV_VN11(), MN::KV_VN15(), MN::KV_VN16(),
                      MN::KV_PX40(), MN::KV_RK20(), MN::GB5_II(), MN::GB5_III(), MN::GB51(), MN::GB52(),
                      MN::GB53(), MN::GB54(), MN::GB55()});
}
} // namespace

void TFTNVar::load(const QString& toolType, const QString& oemCo) {
    wifiSet0 = commaList({MN::KV_RK25(), MN::KV_RK26(), MN::KV_PX60(), MN::KV_RK10(), MN::KV_VN15()});
    wifiSet0Type1 = commaList({MN::KV_PX60(), MN::KV_RK25()});
    wifiSet0Type2KvVn15 = commaList({MN::KV_VN15()});
    // An empty list contains no comma-enclosed name, so these two features answer false for every
    // model.
    wifiSet0RestoreFEsc.clear();
    advancedSettings0 = commaList({MN::KV_RK10()});
    bluetoothSetBTFun.clear();
    bluetoothSetBTFun2 = commaList({MN::KV_PX60(), MN::KV_RK10()});
    protocolTypeGet0 = commaList({MN::KV_PX60(), MN::KV_RK10()});
    readPrtBasicInfo0 = commaList({MN::KV_PX60(), MN::KV_RK10()});
    // Only the Mobile tool with the Marlo edition key gets the fixed list; every other case reads
    // the catalogue key.
    if (toolType == QLatin1String("Mobile") && oemCo == MarloEditionKey())
        btnPrintText0 = marloPrintTextHidden();
    else
        btnPrintText0 = CatalogueList(QStringLiteral("NIsbtnPrintText"));

    // These copies are taken once here; later catalogue reads do not change them.
    isbtnSetArabic = CatalogueList(QStringLiteral("IsbtnSetArabic"));
    isbtnDownloadImages = CatalogueList(QStringLiteral("IsbtnDownloadImages"));
    vn10ParameterSetting = CatalogueList(QStringLiteral("VN10_ParameterSetting"));
    vn15ParameterSetting = CatalogueList(QStringLiteral("VN15_ParameterSetting"));
}

bool TFTNVar::listOf(const QString& featureName, QString* list) const {
    // The table holds pointers to this object's members and is rebuilt at each call, so it always
    // reads the current lists.
    const struct {
        const char* name;
        const QString* list;
    } kTable[] = {
        {"FTNNo_WifiSet_0", &wifiSet0},
        {"FTNNo_WifiSet_0_Type1", &wifiSet0Type1},
        {"FTNNo_WifiSet_0_Type2_KV_VN15", &wifiSet0Type2KvVn15},
        {"FTNNo_WifiSet_0_RestoreFEsc", &wifiSet0RestoreFEsc},
        {"FTNNo_AdvancedSettings_0", &advancedSettings0},
        {"FTNNo_Bluetooth_0_SetBTFun", &bluetoothSetBTFun},
        {"FTNNo_Bluetooth_0_SetBTFun2", &bluetoothSetBTFun2},
        {"FTNNo_ProtocolTypeGet_0", &protocolTypeGet0},
        {"FTNNo_ReadPrtBasicInfo_0", &readPrtBasicInfo0},
        {"FTNNo_btnPrintText_0", &btnPrintText0},
    };
    for (const auto& row : kTable) {
        if (featureName == QLatin1String(row.name)) {
            if (list) *list = *row.list;
            return true;
        }
    }
    if (list) list->clear();
    return false;
}

bool TFTNVar::test(const QString& model, const QString& featureName, QString* list) const {
    QString l;
    const bool known = listOf(featureName, &l);
    // The list is handed back even when the model is absent, so the caller gets the tested list
    // whether or not the model matched.
    if (list) *list = l;
    return known && ModelInListEnclosed(model, l);
}
