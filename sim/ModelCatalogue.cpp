#include "ModelCatalogue.h"

#include "catalogue/Catalogue.h"
#include "catalogue/CommandLanguage.h"
#include "catalogue/FixedLists.h"
#include "catalogue/ModelList.h"
#include "catalogue/ModelNameList.h"
#include "lang/IniFile.h"

#include <QFileInfo>
#include <filesystem>
#include <system_error>

namespace {
void addOnce(QStringList& names, const QString& name) {
    const QString n = name.trimmed();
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
    lists.para512Length = IniFile::read(filesDir + CatalogueFile::catalogue(),
                                        CatalogueFile::catalogueSection(), QStringLiteral("Para512Length"));
    const QString fontPacket1024 =
        IniFile::read(filesDir + CatalogueFile::catalogue(), CatalogueFile::catalogueSection(),
                      QStringLiteral("FontPacket1024B"));

    QStringList names;
    for (const QString& n : ReadModelListFile(filesDir + CatalogueFile::companyList()))
        addOnce(names, n);
    for (const QString& n :
         IniFile::keys(filesDir + CatalogueFile::printerMap(), CatalogueFile::printerMapSection()))
        addOnce(names, n);
    for (const QString& list : {languages.tspl, languages.esc, languages.cpcl, languages.zpl})
        for (const QString& n : list.split(QLatin1Char(',')))
            addOnce(names, n);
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
        p.language = languages.languageOf(name, ProtocolLanguage::Esc);
        p.blockSize = lists.paraBlockLength(name);
        p.ackSetKey = capabilities.ackSetKey == 2;
        p.ackSave = capabilities.ackSave == 2;
        p.fontPacketSize = ModelInListIgnoreCase(name, fontPacket1024) ? 1024 : 2048;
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
    return nullptr;
}

QString installedCatalogueDir() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::canonical("/proc/self/exe", ec);
    const QString exeDir =
        ec ? QString() : QString::fromStdString(exe.parent_path().string()) + QLatin1Char('/');
    const QString beside = exeDir + QStringLiteral("files/");
    if (QFileInfo(beside).isDir()) return beside;
    return exeDir + QStringLiteral("../share/printer-utility/files/");
}

const ModelCatalogue& installedCatalogue() {
    static const ModelCatalogue catalogue = [] {
        QString error;
        return ModelCatalogue::load(installedCatalogueDir(), &error).value_or(ModelCatalogue{});
    }();
    return catalogue;
}
