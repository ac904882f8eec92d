#include "catalogue/FormChoice.h"

#include "catalogue/Catalogue.h"
#include "catalogue/ModelList.h"
#include "catalogue/ModelNames.h"
#include "catalogue/Permissions.h"
#include "catalogue/TFTNVar.h"

FormChoice ChooseParameterForm(const QString& model, const StartupCatalogue& c) {
    if (model == ModelName::KV_PX45()) return {16, {}};
    const QString lw70 = CatalogueList(QStringLiteral("LW70_ParameterSetting"));
    const struct {
        int type;
        const QString& list;
    } kRules[] = {{1, c.vn10},  {2, c.vn15},  {3, c.gb51},  {4, c.gb52}, {5, c.gb53},
                  {6, c.gb54},  {7, c.gb55},  {8, c.gb56},  {9, lw70},   {10, c.rk20},
                  {11, c.px40}, {12, c.px45}, {13, c.px60}, {14, c.rk25}};
    for (const auto& rule : kRules)
        if (ModelInList(model, rule.list)) return {rule.type, rule.list};
    return {15, {}};
}

FormChoice ChooseWifiForm(const QString& model, const TFTNVar& ftn, const PermissionValues& permissions) {
    const QString reset = CatalogueList(QStringLiteral("RK25_WifiReset"));
    if (ModelInListEnclosed(model, reset)) return {1, reset};
    const int wifiType = permissions.value(QStringLiteral("0103510004"));
    QString list;
    if (ftn.test(model, QStringLiteral("FTNNo_WifiSet_0_Type1"), &list) || wifiType == 1) return {2, list};
    if (wifiType == 2) return {5, {}};
    if (ftn.test(model, QStringLiteral("FTNNo_WifiSet_0_Type2_KV_VN15"), &list)) return {3, list};
    return {4, {}};
}
