/*
 * Reads model lists from the catalogue file's section and tests a model against them.
 * CatalogueList rereads the file on every call, so the ModelInCatalogue helpers and PaperWidthFor
 * see its current contents. StartupCatalogue::load instead copies the start-up keys into its
 * fields once, and its member tests use those copies without touching the file again.
 */
#include "catalogue/Catalogue.h"

#include "catalogue/FormRegistry.h"

#include "base/AppContext.h"
#include "catalogue/ModelList.h"

QString CatalogueList(const QString& key) {
    return ReadFilesIni(CatalogueFile::catalogue(), CatalogueFile::catalogueSection(), key);
}

bool ModelInCatalogue(const QString& model, const QString& key) {
    return ModelInList(model, CatalogueList(key));
}

bool ModelInCatalogueEnclosed(const QString& model, const QString& key) {
    return ModelInListEnclosed(model, CatalogueList(key));
}

void StartupCatalogue::load() {
    isbtnTempletManage = CatalogueList(QStringLiteral("IsbtnTempletManage"));
    isbtnHeadFeed = CatalogueList(QStringLiteral("IsbtnHeadFeed"));
    nIsbtnSetCodepage = CatalogueList(QStringLiteral("NIsbtnSetCodepage"));
    nIsbtnPrintConfigInfo = CatalogueList(QStringLiteral("NIsbtnPrintConfigInfo"));
    nIsbtnDownloadFont = CatalogueList(QStringLiteral("NIsbtnDownloadFont"));
    isbtnDownloadImages = CatalogueList(QStringLiteral("IsbtnDownloadImages"));
    // The forms' lists read at start-up (FormRegistry names them).
    for (const FormRegistry::ParameterForm& f : FormRegistry::parameterForms())
        if (f.startupList) this->*(f.startupList) = CatalogueList(QString::fromLatin1(f.listName));
    para512Length = CatalogueList(QStringLiteral("Para512Length"));
    fontPacket1024B = CatalogueList(QStringLiteral("FontPacket1024B"));
    onlyChinese = CatalogueList(QStringLiteral("OnlyChinese"));
}

// A model in "Para512Length" gets 512; any other model gets 256.
int StartupCatalogue::paraBlockLength(const QString& model) const {
    return ModelInList(model, para512Length) ? 512 : 256;
}

// Unlike the two neighbouring tests, this one compares without regard to case.
bool StartupCatalogue::fontPacket1024(const QString& model) const {
    return ModelInListIgnoreCase(model, fontPacket1024B);
}

bool StartupCatalogue::onlyChineseModel(const QString& model) const {
    return ModelInList(model, onlyChinese);
}

// The first list that holds the model wins, so a model in both "PaperWidth56" and "PaperWidth80"
// gets 56. Each test rereads the file.
int PaperWidthFor(const QString& model, bool debugMode) {
    if (ModelInCatalogue(model, QStringLiteral("FTN_PaperWidth_1"))) return debugMode ? 720 : 72;
    if (ModelInCatalogue(model, QStringLiteral("PaperWidth56"))) return 56;
    if (ModelInCatalogue(model, QStringLiteral("PaperWidth80"))) return 80;
    if (ModelInCatalogue(model, QStringLiteral("PaperWidth108"))) return 108;
    return 48;
}
