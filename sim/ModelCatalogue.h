#pragma once
#include "ModelProfile.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The simulated models of a files folder, built from the same catalogue files and with the same
// catalogue code as the utility, so the printer and the tool cannot disagree about a model:
// - the models: the lines of "CompanyPrinterList_Mobile.txt", then the names of "PrinterMap.ini" [Map]
//   and of the command-language lists of "ProtocolType.ini", each once;
// - the command language: the tool's language lists (TSPL, ESC, CPCL, ZPL in that order); a model in none
//   speaks ESC, the language the tool starts with;
// - the block size: 512 when the model is in "Para512Length" of "PrinterTypeList_Mobile.ini", else 256;
// - acknowledged save: the tool's capability value of the model; acknowledged setkey: that value, or the
//   model's forms write with acknowledged setkeys ("RK25_ParameterSetting", "RK25_WifiReset").
// - the NV image memory: a small table of the logo-storing models (ModelCatalogue.cpp).
class ModelCatalogue {
public:
    // Reads the catalogue of `filesDir` (ending with '/'); nullopt and a message when it names no model.
    static std::optional<ModelCatalogue> load(const QString& filesDir, QString* error);

    QStringList names() const;
    // Exact, case-sensitive name, as the tool's model lists compare; nullptr when unknown.
    const ModelProfile* find(const QString& name) const;

private:
    std::vector<ModelProfile> profiles_;
};

// The files folder of the installed catalogue: files/ beside the program, else
// <prefix>/share/printer-utility/files/ (the folder the utility copies its defaults from).
QString installedCatalogueDir();
// That folder's catalogue, read once; empty when it cannot be read.
const ModelCatalogue& installedCatalogue();
