#include "catalogue/FormNames.h"

namespace {
struct Entry {
    const char* name;
    const char* formClass;
};
// clang-format off
constexpr Entry kEntries[] = {
    // The parameter forms.
    {"vn10", "T_frmParaSet_VN10"},
    {"vn15", "T_frmParaSet_VN15"},
    {"gb51", "T_frmParaSet_GB51"},
    {"gb52", "T_frmParaSet_GB52"},
    {"gb53", "T_frmParaSet_GB53"},
    {"gb54", "T_frmParaSet_GB54"},
    {"gb55", "T_frmParaSet_GB55"},
    {"gb56", "T_frmParaSet_GB56"},
    {"lw70", "T_frmParaSet_LW70"},
    {"rk20", "T_frmParaSet_RK20"},
    {"px40", "T_frmParaSet_PX40"},
    {"px45", "T_frmParaSet_PX45"},
    {"px60", "TfrmParaSet_PX60_2"},
    {"rk25", "TfrmParaSet_RK25"},
    {"kv-px45", "TfrmParaSet_M_IK__Special_KV_PX45"},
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
    for (const Entry& e : kEntries)
        if (formClass == QLatin1String(e.formClass)) return QString::fromLatin1(e.name);
    return formClass;
}

QString classOf(const QString& name) {
    for (const Entry& e : kEntries)
        if (name.compare(QLatin1String(e.name), Qt::CaseInsensitive) == 0 ||
            name.compare(QLatin1String(e.formClass), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(e.formClass);
    return {};
}

bool names(const QString& name, const QString& formClass) {
    return !name.isEmpty() && classOf(name) == formClass;
}

} // namespace FormNames
