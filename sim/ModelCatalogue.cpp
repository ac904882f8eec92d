/*
 * Builds, from catalogue INI files in one folder, the model profiles the simulator can play. load
 * reads the command-language lists and several model lists, gathers every model name they mention,
 * and derives one ModelProfile per name from those lists and ModelCapabilities. names and find
 * read the result. installedCatalogue loads the catalogue found near the executable once and keeps
 * it for the whole process.
 */
#include "ModelCatalogue.h"

#include "catalogue/Catalogue.h"
#include "catalogue/CommandLanguage.h"
#include "catalogue/FixedLists.h"
#include "catalogue/ModelList.h"
#include "catalogue/ModelNameList.h"
#include "lang/IniFile.h"

#include <QFileInfo>
#include <filesystem>
#include <map>
#include <system_error>

namespace {
// NV bit-image memory of the models that store logos (their ESC side for the TSPL and CPCL ones); the
// others have the profile's default.
qsizetype nvImageCapacity(const QString& model, qsizetype fallback) {
    // clang-format off
    static const std::map<QString, qsizetype> kCapacity{
        {QStringLiteral("KV-VN10"), 256 * 1024},
        {QStringLiteral("GB5-II"),  128 * 1024},
        {QStringLiteral("KV-PX40"),  64 * 1024},
        {QStringLiteral("KV-RK20"), 384 * 1024},
    };
    // clang-format on
    const auto it = kCapacity.find(model);
    // Models not in the table keep the capacity passed as fallback.
    return it == kCapacity.end() ? fallback : it->second;
}

void addOnce(QStringList& names, const QString& name) {
    const QString n = name.trimmed();
    // Names are trimmed and kept in first-seen order; blank and repeated names are skipped.
    if (!n.isEmpty() && !names.contains(n)) names << n;
}
} // namespace

std::optional<ModelCatalogue> ModelCatalogue::load(const QString& filesDir, QString* error) {
    const auto protocol = [&](const char* key) {
        return IniFile::read(filesDir + CatalogueFile::protocol(), CatalogueFile::protocolSection(),
                             QLatin1String(key));
    };
    LanguageLists languages;
    languages.tspl = protocol("TSPL");
    languages.esc = protocol("ESC");
    languages.cpcl = protocol("CPCL");
    languages.zpl = protocol("ZPL");
    StartupCatalogue lists;
    const auto catalogueList = [&](const char* key) {
        return IniFile::read(filesDir + CatalogueFile::catalogue(), CatalogueFile::catalogueSection(),
                             QLatin1String(key));
    };
    lists.para512Length = catalogueList("Para512Length");
    // Models whose forms write with acknowledged setkeys (the RK25 parameter form, the basic Wi-Fi dialog)
    // acknowledge every setkey, though the tool does not wait for it after its plain setkeys.
    const QString rk25Form = catalogueList("RK25_ParameterSetting");
    const QString basicWifi = catalogueList("RK25_WifiReset");
    const QString fontPacket1024 = catalogueList("FontPacket1024B");

    // Order matters: a model found in several family lists takes the first family here.
    std::vector<std::pair<QString, QString>> blockFamilies; // family, its models
    for (const char* family : {"VN10", "VN15", "GB51", "GB52", "GB53", "GB54", "GB55", "GB56", "RK20"})
        blockFamilies.emplace_back(QString::fromLatin1(family),
                                   catalogueList((QByteArray(family) + "_ParameterSetting").constData()));

    QStringList names;
    for (const QString& n : ReadModelListFile(filesDir + CatalogueFile::companyList()))
        addOnce(names, n);
    for (const QString& n :
         IniFile::keys(filesDir + CatalogueFile::printerMap(), CatalogueFile::printerMapSection()))
        addOnce(names, n);
    // The protocol lists are comma separated, so a model named only there still gets a profile.
    for (const QString& list : {languages.tspl, languages.esc, languages.cpcl, languages.zpl})
        for (const QString& n : list.split(QLatin1Char(',')))
            addOnce(names, n);
    // With no name at all, the folder is taken to hold no catalogue, and the error names the files
    // looked for.
    if (names.isEmpty()) {
        *error = QStringLiteral("no model catalogue in %1 (%2, %3, %4)")
                     .arg(filesDir, CatalogueFile::companyList(), CatalogueFile::printerMap(),
                          CatalogueFile::protocol());
        return std::nullopt;
    }

    ModelCatalogue catalogue;
    for (const QString& name : names) {
        ModelCapabilities capabilities;
        capabilities.refresh(name);
        ModelProfile p;
        p.name = name;
        // A model in none of the language lists gets ESC.
        p.language = languages.languageOf(name, ProtocolLanguage::Esc);
        p.blockSize = lists.paraBlockLength(name);
        for (const auto& [family, models] : blockFamilies)
            if (p.blockFamily.isEmpty() && ModelInListEnclosed(name, models)) p.blockFamily = family;
        // A setkey acknowledgement is set when the capability value is 2 or the model appears in
        // either form list.
        p.ackSetKey = capabilities.ackSetKey == 2 || ModelInList(name, rk25Form) ||
                      ModelInListEnclosed(name, basicWifi);
        p.ackSave = capabilities.ackSave == 2;
        p.nvImageCapacity = nvImageCapacity(name, p.nvImageCapacity);
        // Models in the 1024-byte list, matched regardless of case, use 1024-byte font packets;
        // all others use 2048.
        p.fontPacketSize = ModelInListIgnoreCase(name, fontPacket1024) ? 1024 : 2048;
        p.rfidAfterPrint = ModelInListEnclosed(name, fixedLists().rfidPrintAfter);
        catalogue.profiles_.push_back(p);
    }
    return catalogue;
}

QStringList ModelCatalogue::names() const {
    QStringList names;
    for (const ModelProfile& p : profiles_)
        names << p.name;
    return names;
}

const ModelProfile* ModelCatalogue::find(const QString& name) const {
    for (const ModelProfile& p : profiles_)
        if (p.name == name) return &p;
    // Linear search by exact name; the pointer stays valid only while profiles_ is not changed.
    return nullptr;
}

QString installedCatalogueDir() {
    std::error_code ec;
    // On failure exeDir stays empty, and the paths below become relative to the working directory.
    const std::filesystem::path exe = std::filesystem::canonical("/proc/self/exe", ec);
    const QString exeDir =
        ec ? QString() : QString::fromStdString(exe.parent_path().string()) + QLatin1Char('/');
    const QString beside = exeDir + QStringLiteral("files/");
    // A "files" folder beside the program wins over the share folder.
    if (QFileInfo(beside).isDir()) return beside;
    return exeDir + QStringLiteral("../share/printer-utility/files/");
}

const ModelCatalogue& installedCatalogue() {
    static const ModelCatalogue catalogue = [] {
        QString error;
        // The load error is dropped, so a missing catalogue gives an empty one; the lambda runs
        // only on the first call.
        return ModelCatalogue::load(installedCatalogueDir(), &error).value_or(ModelCatalogue{});
    }();
    return catalogue;
}
