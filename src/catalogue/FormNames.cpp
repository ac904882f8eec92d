/*
 * Maps short names to form classes and back, trying the parameter-form registry first and then a
 * local table of dialogs, so a name found in both resolves through the registry.
 */
#include "catalogue/FormNames.h"

#include "catalogue/FormRegistry.h"

namespace {
// One dialog or text form outside the registry, with its short name and its class.
struct Entry {
    const char* name;
    const char* formClass;
};
// clang-format off
constexpr Entry kEntries[] = {
    // The Wi-Fi dialogs.
    {"wifi-basic", "TfrmWifiSetting_Mobile_3"},
    {"wifi-standard", "TfrmWifiSetting_Mobile_2"},
    {"wifi-vn15", "TfrmWifiSetting_Mobile_KV_VN15"},
    {"wifi-text", "T_frmWifiSetting_Mobile"},
    {"wifi-full", "TfrmWifiSetting_Mobile_4_Alike2_NumKey__KV_RK10"},
    // Printing text, downloads.
    {"print-text", "T_frmPrintText"},
    {"print-text-mobile", "T_frmPrintTextMobile"},
    {"font-download", "T_frmDownloadFont"},
    {"font-download-px45", "T_frmDownloadFont_PX45"},
    {"dfu-px45", "TfrmDFU_PX45"},
};
// clang-format on
} // namespace

namespace FormNames {

QString shortName(const QString& formClass) {
    if (const FormRegistry::ParameterForm* form = FormRegistry::ofClass(formClass))
        return QString::fromLatin1(form->shortName);
    for (const Entry& e : kEntries)
        if (formClass == QLatin1String(e.formClass)) return QString::fromLatin1(e.name);
    return formClass;
}

QString classOf(const QString& name) {
    // Either the short name or the class name matches, ignoring case, so "GB53" and
    // "t_frmparaset_gb53" both give "T_frmParaSet_GB53".
    for (const FormRegistry::ParameterForm& f : FormRegistry::parameterForms())
        if (name.compare(QLatin1String(f.shortName), Qt::CaseInsensitive) == 0 ||
            name.compare(QLatin1String(f.formClass), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(f.formClass);
    for (const Entry& e : kEntries)
        if (name.compare(QLatin1String(e.name), Qt::CaseInsensitive) == 0 ||
            name.compare(QLatin1String(e.formClass), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(e.formClass);
    return {};
}

bool names(const QString& name, const QString& formClass) {
    // Without the emptiness guard, an empty name would give an empty class and so match an empty
    // formClass.
    return !name.isEmpty() && classOf(name) == formClass;
}

} // namespace FormNames
