#pragma once
#include <QString>
#include <QStringList>
#include <memory>

// An edition: what a customer edition changes (command-language lists, selectable model names, printer
// map). The subclasses only set these fields in their constructors. Plain data after construction; not
// thread-safe to modify, safe to read from any thread.
class TOemClass {
public:
    // Command-language list modes.
    enum ListMode { ListFromFile = 1, ListReplace = 2, ListAppend = 3 };
    // Model-name modes.
    enum NameMode { NamesFileOnly = 0, NamesEditionOnly = 1, NamesFileThenEdition = 2 };
    // Printer-map modes.
    enum MapMode { MapFileOnly = 0, MapEditionOnly = 1, MapFileThenEdition = 2 };

    TOemClass();
    virtual ~TOemClass() = default;
    TOemClass(const TOemClass&) = delete;
    TOemClass& operator=(const TOemClass&) = delete;

    // "--" and the key-table text "Lang_All_00210217_12"; kept for display, no decision uses it.
    virtual QString describe() const;

    // The SDK model name of `model` in the edition's pairs ("name=SDK name", exact name match).
    QString pairFor(const QString& model, bool* found) const;

    QString toolType;
    QString oemCo;
    int tsplMode = ListFromFile;
    QString tsplList;
    int escMode = ListFromFile;
    QString escList;
    int cpclMode = ListFromFile;
    QString cpclList;
    int zplMode = ListFromFile;
    QString zplList;
    int modelNameMode = NamesFileOnly;
    QStringList modelNames;
    int mapMode = MapFileOnly;
    QStringList mapPairs;
    QString description;
};

// The edition for `toolType` and `oemCo`: the first row of the edition table whose two keys both equal
// the given texts exactly (case-sensitive); any other pair gives the base TOemClass. Both texts are
// stored in the result. Never null.
std::unique_ptr<TOemClass> CreateEdition(const QString& toolType, const QString& oemCo);

// One class per customer edition.
// clang-format off
class TOemMobileMarlo : public TOemClass { public: TOemMobileMarlo(); };
class TOemMobile_Printer : public TOemClass { public: TOemMobile_Printer(); };
class TOemMobile_Logistics : public TOemClass { public: TOemMobile_Logistics(); };
class TOemLabelVespin : public TOemClass { public: TOemLabelVespin(); };
class TOemLabelTarquel : public TOemClass { public: TOemLabelTarquel(); };
class TOemLabelOndrel : public TOemClass { public: TOemLabelOndrel(); };
class TOemLabel_Halvo_OfPexon : public TOemClass { public: TOemLabel_Halvo_OfPexon(); };
class TOemLabel_Fenwold : public TOemClass { public: TOemLabel_Fenwold(); };
class TOemLabel_CrossBorderEBussiness : public TOemClass { public: TOemLabel_CrossBorderEBussiness(); };
class TOemLabel_Drumlin_OfPexon_OrHalvo : public TOemClass { public: TOemLabel_Drumlin_OfPexon_OrHalvo(); };
class TOemLabel_ElectricBusiness : public TOemClass { public: TOemLabel_ElectricBusiness(); };
class TOemLabel_Zentix_ZX9 : public TOemClass { public: TOemLabel_Zentix_ZX9(); };
// clang-format on

// Edition keys used by decisions elsewhere.
inline QString MarloEditionKey() {
    return QStringLiteral("Mobile_MARLO");
}
