/*
 * Builds the per-language model lists from the protocol file and the edition, then finds a model's
 * command language in them. LanguageLists::load must run before languageOf; until then languageOf
 * tests empty lists.
 */
#include "catalogue/CommandLanguage.h"

#include "base/AppContext.h"
#include "catalogue/Catalogue.h"
#include "catalogue/Editions.h"
#include "catalogue/ModelList.h"

QString ApplyListMode(int mode, const QString& fileList, const QString& editionList) {
    switch (mode) {
    case TOemClass::ListReplace:
        return editionList;
    case TOemClass::ListAppend:
        // Example: file list ",A," and edition list ",B," give ",A,,,B,"; the doubled commas stay
        // in the list.
        return fileList + QLatin1Char(',') + editionList;
    default:
        return fileList;
    }
}

void LanguageLists::load(const TOemClass& edition) {
    auto file = [](const char* key) {
        return ReadFilesIni(CatalogueFile::protocol(), CatalogueFile::protocolSection(), QLatin1String(key));
    };
    tspl = ApplyListMode(edition.tsplMode, file("TSPL"), edition.tsplList);
    esc = ApplyListMode(edition.escMode, file("ESC"), edition.escList);
    cpcl = ApplyListMode(edition.cpclMode, file("CPCL"), edition.cpclList);
    zpl = ApplyListMode(edition.zplMode, file("ZPL"), edition.zplList);
}

// The order decides ties: a model in both the TSPL and ESC lists is TSPL.
int LanguageLists::languageOf(const QString& model, int previous) const {
    if (ModelInList(model, tspl)) return ProtocolLanguage::Tspl;
    if (ModelInList(model, esc)) return ProtocolLanguage::Esc;
    if (ModelInList(model, cpcl)) return ProtocolLanguage::Cpcl;
    if (ModelInList(model, zpl)) return ProtocolLanguage::Zpl;
    return previous;
}
