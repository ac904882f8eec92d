/*
 * Picks a model's parameter form and its Wi-Fi form by trying rules in a fixed order, returning
 * the first rule that matches along with the list that decided it.
 */
#include "catalogue/FormChoice.h"

#include "catalogue/Catalogue.h"
#include "catalogue/FormRegistry.h"
#include "catalogue/ModelList.h"
#include "catalogue/Permissions.h"
#include "catalogue/TFTNVar.h"

FormChoice ChooseParameterForm(const QString& model, const StartupCatalogue& c) {
    for (const FormRegistry::ParameterForm& f : FormRegistry::parameterForms()) {
        if (f.exactModel) {
            if (model == QLatin1String(f.exactModel)) return {f.type, {}};
        } else if (f.listName) {
            // A rule that has a start-up catalogue member reads that copy; a rule without one
            // (LW70) reads the catalogue at each call.
            const QString list =
                f.startupList ? c.*(f.startupList) : CatalogueList(QString::fromLatin1(f.listName));
            if (ModelInList(model, list)) return {f.type, list};
        } else {
            return {f.type, {}}; // every other model
        }
    }
    return {};
}

FormChoice ChooseWifiForm(const QString& model, const TFTNVar& ftn, const PermissionValues& permissions) {
    const QString reset = CatalogueList(QStringLiteral("RK25_WifiReset"));
    if (ModelInListEnclosed(model, reset)) return {1, reset};
    const int wifiType = permissions.value(QStringLiteral("0103510004"));
    QString list;
    // test always writes the Type1 list into list, so type 2 chosen by the permission alone still
    // carries that list.
    if (ftn.test(model, QStringLiteral("FTNNo_WifiSet_0_Type1"), &list) || wifiType == 1) return {2, list};
    if (wifiType == 2) return {5, {}};
    if (ftn.test(model, QStringLiteral("FTNNo_WifiSet_0_Type2_KV_VN15"), &list)) return {3, list};
    return {4, {}};
}
