/*
 * Holds the single ordered table of parameter forms and two linear lookups over it; the table is
 * built on the first call as a function-local static and shared from then on.
 */
#include "catalogue/FormRegistry.h"

#include "catalogue/Catalogue.h"

namespace FormRegistry {

// Row order is the rule order for ChooseParameterForm: the exact-model row must stay first and the
// catch-all type 15 row last, because the chooser returns on the first match and type 15 matches
// any model. LW70 has no start-up member, so its list is read from the catalogue whenever asked.
const std::vector<ParameterForm>& parameterForms() {
    using K = Kind;
    using C = StartupCatalogue;
    // clang-format off
    static const std::vector<ParameterForm> forms{
        {16, "kv-px45", "TfrmParaSet_M_IK__Special_KV_PX45", K::Key,   "KV-PX45", nullptr,                 nullptr},
        {1,  "vn10",    "T_frmParaSet_VN10",                 K::Block, nullptr,   "VN10_ParameterSetting", &C::vn10},
        {2,  "vn15",    "T_frmParaSet_VN15",                 K::Block, nullptr,   "VN15_ParameterSetting", &C::vn15},
        {3,  "gb51",    "T_frmParaSet_GB51",                 K::Block, nullptr,   "GB51_ParameterSetting", &C::gb51},
        {4,  "gb52",    "T_frmParaSet_GB52",                 K::Block, nullptr,   "GB52_ParameterSetting", &C::gb52},
        {5,  "gb53",    "T_frmParaSet_GB53",                 K::Block, nullptr,   "GB53_ParameterSetting", &C::gb53},
        {6,  "gb54",    "T_frmParaSet_GB54",                 K::Block, nullptr,   "GB54_ParameterSetting", &C::gb54},
        {7,  "gb55",    "T_frmParaSet_GB55",                 K::Block, nullptr,   "GB55_ParameterSetting", &C::gb55},
        {8,  "gb56",    "T_frmParaSet_GB56",                 K::Block, nullptr,   "GB56_ParameterSetting", &C::gb56},
        {9,  "lw70",    "T_frmParaSet_LW70",                 K::Key,   nullptr,   "LW70_ParameterSetting", nullptr},
        {10, "rk20",    "T_frmParaSet_RK20",                 K::Block, nullptr,   "RK20_ParameterSetting", &C::rk20},
        {11, "px40",    "T_frmParaSet_PX40",                 K::Block, nullptr,   "PX40_ParameterSetting", &C::px40},
        {12, "px45",    "T_frmParaSet_PX45",                 K::Key,   nullptr,   "PX45_ParameterSetting", &C::px45},
        {13, "px60",    "TfrmParaSet_PX60_2",                K::Key,   nullptr,   "PX60_ParameterSetting", &C::px60},
        {14, "rk25",    "TfrmParaSet_RK25",                  K::Key,   nullptr,   "RK25_ParameterSetting", &C::rk25},
        {15, "gb53",    "T_frmParaSet_GB53",                 K::Block, nullptr,   nullptr,                 nullptr},
    };
    // clang-format on
    return forms;
}

// Linear scan; a type outside 1 to 16 gives nullptr.
const ParameterForm* ofType(int type) {
    for (const ParameterForm& f : parameterForms())
        if (f.type == type) return &f;
    return nullptr;
}

// Exact, case-sensitive class match that returns the first row; "T_frmParaSet_GB53" appears for
// both types 5 and 15, so it always yields type 5.
const ParameterForm* ofClass(const QString& formClass) {
    for (const ParameterForm& f : parameterForms())
        if (formClass == QLatin1String(f.formClass)) return &f;
    return nullptr;
}

} // namespace FormRegistry
