#pragma once
#include <QString>

struct StartupCatalogue;
class TFTNVar;
class PermissionValues;

// The model's parameter form type (1 to 16) and the list that matched (empty for types 15 and 16), by the
// first matching rule of FormRegistry: 16 the model is exactly "KV-PX45"; then the suffix test against the
// *_ParameterSetting lists in the order VN10 1, VN15 2, GB51 3 … GB56 8, LW70 9 (read now), RK20 10,
// PX40 11, PX45 12, PX60 13, RK25 14; else 15.
struct FormChoice {
    int type = 0;
    QString matchedList;
};
FormChoice ChooseParameterForm(const QString& model, const StartupCatalogue& catalogue);

// The model's Wi-Fi form type: 1 comma-enclosed in "RK25_WifiReset" (read now); 2 feature
// "FTNNo_WifiSet_0_Type1" or permission "0103510004" = 1; 5 that permission = 2; 3 feature
// "FTNNo_WifiSet_0_Type2_KV_VN15"; else 4.
FormChoice ChooseWifiForm(const QString& model, const TFTNVar& ftn, const PermissionValues& permissions);
