/*
 * Defines the customer editions. Each subclass constructor only sets the base fields: the mode and
 * list per command language, the selectable model names with their mode, and the SDK map pairs
 * with their mode. CreateEdition picks the subclass from a fixed table keyed by tool type and
 * edition key, and stores both keys in the result. It falls back to the base class, whose defaults
 * keep the file's lists, names and map.
 */
#include "catalogue/Editions.h"

#include "base/AppContext.h"
#include "catalogue/ModelNames.h"

#include <functional>

namespace MN = ModelName;

namespace {
// Builds a comma-enclosed list: {A, B} gives ",A,B,", and an empty set gives ",".
QString list(std::initializer_list<QString> names) {
    QString s = QStringLiteral(",");
    for (const QString& n : names)
        s += n + QLatin1Char(',');
    return s;
}
QString pair(const QString& model, const QString& sdkModel) {
    return model + QLatin1Char('=') + sdkModel;
}
// An enclosed list naming no model, used where an edition's language list stays empty.
const QString kEmptyPair = QStringLiteral(",,");
} // namespace

// While this constructor runs, the base describe() is used even for subclasses, because the object
// is still a TOemClass at this point.
TOemClass::TOemClass() {
    description = describe();
}

QString TOemClass::describe() const {
    // hasApp() guards LangText, so an edition built before the app context exists gets just "--".
    return QStringLiteral("--") + (hasApp() ? LangText(QStringLiteral("Lang_All_00210217_12")) : QString());
}

// Scans the pairs in order and returns the text after the first '='. Pairs with no '=' or a
// leading '=' are skipped, and the first pair for a name wins. Example: "A=B" with model "A" gives
// "B" and sets *found true.
QString TOemClass::pairFor(const QString& model, bool* found) const {
    for (const QString& p : mapPairs) {
        const qsizetype eq = p.indexOf(QLatin1Char('='));
        if (eq > 0 && p.left(eq) == model) {
            if (found) *found = true;
            return p.mid(eq + 1);
        }
    }
    if (found) *found = false;
    return {};
}

TOemMobileMarlo::TOemMobileMarlo() {
    // With all four lists replaced, ESC names only KV_VN10 and CPCL only KV_RK20, while TSPL and
    // ZPL become empty because their lists stay unset.
    tsplMode = escMode = cpclMode = zplMode = ListReplace;
    escList = list({MN::KV_VN10()});
    cpclList = list({MN::KV_RK20()});
}

TOemMobile_Printer::TOemMobile_Printer() {
    modelNameMode = NamesFileThenEdition;
    modelNames = {MN::KV_PX48()};
    mapMode = MapFileThenEdition;
    mapPairs = {pair(MN::KV_PX45(), MN::KV_PX40())};
    // Three file lists are appended to, and zplMode keeps ListFromFile. Appending "," or ",," adds
    // commas but no model.
    tsplMode = escMode = cpclMode = ListAppend;
    tsplList = QStringLiteral(",");
    escList = kEmptyPair;
    cpclList = MN::KV_PX45(); // appended as given: no commas of its own
}

TOemMobile_Logistics::TOemMobile_Logistics() {
    modelNameMode = NamesFileThenEdition;
    modelNames = {MN::KV_RK27()};
    mapMode = MapFileThenEdition;
    tsplMode = escMode = cpclMode = ListAppend;
    tsplList = QStringLiteral(",");
    escList = kEmptyPair;
    cpclList = QStringLiteral(",");
}

TOemLabelVespin::TOemLabelVespin() {
    // Names and map come only from the edition, and this map has no pairs. The language lists stay
    // with the file because every mode keeps ListFromFile.
    modelNameMode = NamesEditionOnly;
    modelNames = {MN::LB_V40()};
    mapMode = MapEditionOnly;
}

TOemLabelTarquel::TOemLabelTarquel() {
    modelNameMode = NamesEditionOnly;
    modelNames = {MN::LB_T40()};
    mapMode = MapEditionOnly;
}

TOemLabelOndrel::TOemLabelOndrel() {
    modelNameMode = NamesEditionOnly;
    modelNames = {MN::LB_O20(), MN::LB_O30(), MN::LB_O40(), MN::LB_O50()};
    mapMode = MapEditionOnly;
    mapPairs = {pair(MN::LB_O20(), MN::KV_PX40()), pair(MN::LB_O30(), MN::KV_PX40()),
                pair(MN::LB_O40(), MN::KV_PX45())};
    // LB_O50 is in the TSPL list but has no map pair, so pairFor reports it as not found.
    tsplMode = escMode = cpclMode = zplMode = ListReplace;
    tsplList = list({MN::LB_O20(), MN::LB_O30(), MN::LB_O40(), MN::LB_O50()});
    escList = kEmptyPair;
    cpclList = kEmptyPair;
}

TOemLabel_Halvo_OfPexon::TOemLabel_Halvo_OfPexon() {
    modelNameMode = NamesEditionOnly;
    modelNames = {MN::LB_H41(), MN::LB_H42()};
    mapMode = MapEditionOnly;
    mapPairs = {pair(MN::LB_H41(), MN::KV_PX40())};
    tsplMode = escMode = cpclMode = zplMode = ListReplace;
    tsplList = list({MN::LB_H41()});
    escList = kEmptyPair;
    cpclList = kEmptyPair;
}

TOemLabel_Fenwold::TOemLabel_Fenwold() {
    modelNameMode = NamesEditionOnly;
    modelNames = {MN::LB_F30()};
    mapMode = MapEditionOnly;
    tsplMode = escMode = cpclMode = zplMode = ListReplace;
    tsplList = list({MN::LB_F30()});
    escList = kEmptyPair;
    cpclList = kEmptyPair;
}

TOemLabel_CrossBorderEBussiness::TOemLabel_CrossBorderEBussiness() {
    modelNameMode = NamesEditionOnly;
    modelNames = {MN::LB_C50()};
    mapMode = MapEditionOnly;
    tsplMode = escMode = cpclMode = zplMode = ListReplace;
    tsplList = list({MN::LB_C50()});
    escList = kEmptyPair;
    cpclList = kEmptyPair;
}

TOemLabel_Drumlin_OfPexon_OrHalvo::TOemLabel_Drumlin_OfPexon_OrHalvo() {
    modelNameMode = NamesEditionOnly;
    modelNames = {MN::LB_D45()};
    mapMode = MapEditionOnly;
    mapPairs = {pair(MN::LB_D45(), MN::KV_PX45())};
    tsplMode = escMode = cpclMode = zplMode = ListReplace;
    // Unlike the other replacing Label editions, its TSPL list names no model, not even LB_D45.
    tsplList = QStringLiteral(",");
    escList = kEmptyPair;
    cpclList = kEmptyPair;
}

TOemLabel_ElectricBusiness::TOemLabel_ElectricBusiness() {
    modelNameMode = NamesFileThenEdition;
    modelNames = {MN::LB_E40()};
    mapMode = MapFileThenEdition;
    mapPairs = {pair(MN::LB_E40(), MN::KV_PX40())};
    tsplMode = escMode = cpclMode = ListAppend;
    tsplList = QStringLiteral(",");
    escList = kEmptyPair;
    cpclList = kEmptyPair;
}

TOemLabel_Zentix_ZX9::TOemLabel_Zentix_ZX9() {
    modelNameMode = NamesFileThenEdition;
    modelNames = {MN::ZX9(), MN::ZX9_B(), MN::ZX9_W()};
    mapMode = MapFileThenEdition;
    mapPairs = {pair(MN::ZX9(), MN::KV_PX40()), pair(MN::ZX9_B(), MN::KV_PX40()),
                pair(MN::ZX9_W(), MN::KV_PX45())};
    tsplMode = escMode = cpclMode = ListAppend;
    // ZX9_W is named and mapped but added to no language list.
    tsplList = list({MN::ZX9(), MN::ZX9_B()});
    escList = kEmptyPair;
    cpclList = kEmptyPair;
}

// Lookup is linear over the table. An edition key under the other tool type, such as
// "Mobile_MARLO" with "Label", falls back to the base class.
std::unique_ptr<TOemClass> CreateEdition(const QString& toolType, const QString& oemCo) {
    struct Row {
        const char* toolType;
        const char* oemCo;
        std::function<std::unique_ptr<TOemClass>()> make;
    };
    static const Row kRows[] = {
        {"Mobile", "Mobile_MARLO", [] { return std::make_unique<TOemMobileMarlo>(); }},
        {"Mobile", "Mobile_Printer", [] { return std::make_unique<TOemMobile_Printer>(); }},
        {"Mobile", "Mobile_Logistics", [] { return std::make_unique<TOemMobile_Logistics>(); }},
        {"Label", "Label_Vespin", [] { return std::make_unique<TOemLabelVespin>(); }},
        {"Label", "Label_Tarquel", [] { return std::make_unique<TOemLabelTarquel>(); }},
        {"Label", "Label_Ondrel", [] { return std::make_unique<TOemLabelOndrel>(); }},
        {"Label", "Label_Halvo_OfPexon", [] { return std::make_unique<TOemLabel_Halvo_OfPexon>(); }},
        {"Label", "Label_Fenwold", [] { return std::make_unique<TOemLabel_Fenwold>(); }},
        {"Label", "Label_CrossBorderEBussiness",
         [] { return std::make_unique<TOemLabel_CrossBorderEBussiness>(); }},
        {"Label", "Label_Drumlin_OfPexon_OrHalvo",
         [] { return std::make_unique<TOemLabel_Drumlin_OfPexon_OrHalvo>(); }},
        {"Label", "Label_ElectricBusiness", [] { return std::make_unique<TOemLabel_ElectricBusiness>(); }},
        {"Label", "Label_Zentix_ZX9", [] { return std::make_unique<TOemLabel_Zentix_ZX9>(); }},
    };
    std::unique_ptr<TOemClass> edition;
    for (const Row& row : kRows) {
        if (toolType == QLatin1String(row.toolType) && oemCo == QLatin1String(row.oemCo)) {
            edition = row.make();
            break;
        }
    }
    // The base TOemClass keeps every mode at its file-only default, so an unknown pair uses the
    // files unchanged.
    if (!edition) edition = std::make_unique<TOemClass>();
    edition->toolType = toolType;
    edition->oemCo = oemCo;
    return edition;
}
