#pragma once
#include <QString>

// The feature numbers: fixed feature names ("FTNNo_...") each standing for one model list, plus the
// start-up copies of four catalogue keys used by the consistency check. Filled by load() once at
// start-up; read-only afterwards. Owned by TOrvaVar. Not thread-safe while loading.
class TFTNVar {
public:
    // Builds the fixed lists and reads "NIsbtnPrintText" (and the four copies) from the catalogue.
    // In the Mobile tool's "Mobile_MARLO" edition the print-text list is a fixed list instead.
    void load(const QString& toolType, const QString& oemCo);

    // The list of `featureName`; false and an empty list for a name outside the table.
    bool listOf(const QString& featureName, QString* list) const;
    // Comma-enclosed test of `model` against the feature's list; the list is returned through `list`.
    // Names outside the table give false and an empty list.
    bool test(const QString& model, const QString& featureName, QString* list = nullptr) const;

    QString wifiSet0;
    QString wifiSet0Type1;
    QString wifiSet0Type2KvVn15;
    QString wifiSet0RestoreFEsc;
    QString advancedSettings0;
    QString bluetoothSetBTFun;
    QString bluetoothSetBTFun2;
    QString protocolTypeGet0;
    QString readPrtBasicInfo0;
    QString btnPrintText0;

    // Catalogue copies taken at load().
    QString isbtnSetArabic;
    QString isbtnDownloadImages;
    QString vn10ParameterSetting;
    QString vn15ParameterSetting;
};
