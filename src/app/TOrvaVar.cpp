/*
 * Implements the global tool state. The constructor reads the tool type and OEM from Option.ini
 * and copies run settings from app(). Start-up then loads the feature and catalogue lists. Each
 * printer selection calls refreshForSelection, which refreshes capabilities and permissions before
 * rebuilding the option tables, because the tables read both. The file also holds table lookups,
 * edit-box filters, port error text and a three-column button grid whose counters persist across
 * placeNextButton calls until resetGrid.
 */
#include "app/TOrvaVar.h"

#include "app/TConstVar.h"
#include "base/AppContext.h"
#include "catalogue/ConsistencyCheck.h"
#include "catalogue/ModelList.h"
#include "device/OpenFailure.h"
#include "lang/IniFile.h"

namespace {
QString text(const char* key) {
    return LangText(QLatin1String(key));
}
bool modelIn(const QString& list) {
    return ModelInListEnclosed(app().g.current.model, list);
}
} // namespace

QString OptionTable::textOf(int value, bool* found) const {
    // With a repeated value, the first pair wins.
    const qsizetype i = values.indexOf(value);
    if (found) *found = i >= 0;
    return i >= 0 ? texts.value(i) : QString();
}

int OptionTable::valueOf(const QString& text, bool* found) const {
    // The match is exact and case-sensitive.
    const int i = TOrvaVar::IndexOfText(texts, text);
    if (found) *found = i >= 0;
    return i >= 0 ? values.value(i) : -1;
}

TOrvaVar::TOrvaVar() : printer(std::make_unique<TDevNewPrt>()) {
    toolType = ReadOption(QStringLiteral("Option"), QStringLiteral("ToolType"));
    // A missing file or key gives an empty value, which falls back to "Label".
    if (toolType.isEmpty()) toolType = QStringLiteral("Label");
    oemCo = ReadOption(QStringLiteral("Option"), QStringLiteral("OemCo"));
    // These values are copied once here, so later changes to app().g are not followed.
    const RunGlobals& g = app().g;
    factoryMode = g.factoryMode;
    area = g.area;
    languageFile = g.languageFile;
    languageId = g.uiLanguageId;
    neededYesNo.add(TConstVar::Yes, text("Lang_NeededY"));
    neededYesNo.add(TConstVar::No, text("Lang_NeededN"));
    enableDisable.add(TConstVar::Enable, text("_Enable"));
    enableDisable.add(TConstVar::Disable, text("_Disable"));
}

TOrvaVar::~TOrvaVar() = default;

QString TOrvaVar::optionPath() const {
    return app().g.filesDir + QStringLiteral("Option.ini");
}

QString TOrvaVar::ReadOption(const QString& section, const QString& key) const {
    return IniFile::read(optionPath(), section, key);
}

void TOrvaVar::CreateEdition(const QString& type, const QString& key) {
    edition_ = ::CreateEdition(type, key);
}

const TOemClass& TOrvaVar::edition() const {
    static const TOemClass kBase;
    // Until CreateEdition stores an edition, callers get one shared static base edition.
    return edition_ ? *edition_ : kBase;
}

void TOrvaVar::loadFeatureLists() {
    ftn.load(toolType, oemCo);
    RunMarloConsistencyCheck(toolType, oemCo, ftn);
}

void TOrvaVar::loadCatalogueLists() {
    catalogue.load();
    // The language lists take edition(), so they use the base edition unless CreateEdition ran
    // first.
    languages.load(edition());
}

bool TOrvaVar::FeatureTest(const QString& featureName, QString* list) const {
    return ftn.test(app().g.current.model, featureName, list);
}

void TOrvaVar::refreshForSelection() {
    capabilities.refresh(app().g.current.model);
    permissions.refresh();
    rebuildOptionTables();
}

void TOrvaVar::rebuildOptionTables() {
    const FixedLists& lists = fixedLists();

    numericRange.clear();
    // The table holds top + 1 entries: 61 (0–60) under that permission, otherwise 91 (0–90).
    const int top = permissions.value(QStringLiteral("0127000053")) == 1 ? 60 : 90;
    for (int v = 0; v <= top; ++v)
        numericRange.add(v, QString::number(v));

    protocolStyle.clear();
    protocolStyle.add(TConstVar::ProtocolStyleCpcl, text("Lang_Word_ProtocolT_CPCL"));
    // CPCL is always offered; ESC is offered only for models outside that list.
    if (!modelIn(lists.protocolStyleFirstOnly))
        protocolStyle.add(TConstVar::ProtocolStyleEsc, text("Lang_Word_ProtocolT_ESC"));

    twoState.clear();
    // The meaning of the stored value flips: with invertedTwoState 2, Enable is stored as 1,
    // otherwise as 0.
    if (capabilities.invertedTwoState == 2) {
        twoState.add(1, text("_Enable"));
        twoState.add(0, text("_Disable"));
    } else {
        twoState.add(0, text("_Enable"));
        twoState.add(1, text("_Disable"));
    }

    paperType.clear();
    // With the first permission at 1 and the second not 1, the paper-type table stays empty.
    if (permissions.value(QStringLiteral("0121000050")) == 1) {
        if (permissions.value(QStringLiteral("0121000052")) == 1)
            paperType.add(2, text("FormParaSet_PX45_cmbPaperType_Item2"));
    } else {
        paperType.add(0, text("FormParaSet_PX45_cmbPaperType_Item1"));
        paperType.add(1, text("FormParaSet_PX40_cmbPaperType_Item3"));
        paperType.add(2, text("FormParaSet_PX45_cmbPaperType_Item2"));
        paperType.add(4, text("FormParaSet_PX45_cmbPaperType_Item3"));
        paperType.add(5, text("FormParaSet_PX45_cmbPaperType_Item4"));
        paperType.add(6, text("FormParaSet_PX45_cmbPaperType_Item5"));
    }

    density.clear();
    // Listed models store 0–9 but show 1–10; the others store and show 0–3.
    if (modelIn(lists.density10)) {
        for (int v = 0; v <= 9; ++v)
            density.add(v, QString::number(v + 1));
    } else {
        for (int v = 0; v <= 3; ++v)
            density.add(v, QString::number(v));
    }

    time.clear();
    // A step of 10 gives 37 entries (0, 10, … 360); a step of 60 gives 7.
    const int step = permissions.value(QStringLiteral("0128000051")) == 2 ? 10 : 60;
    const QString minutes = text("Lang_Word_Minutes");
    for (int v = 0; v <= 360; v += step)
        time.add(v, QString::number(v) + minutes);
}

int TOrvaVar::IndexOfText(const QStringList& texts, const QString& text) {
    return int(texts.indexOf(text));
}

bool TOrvaVar::KeyAlphanumeric(char16_t c) {
    return c == 8 || (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}
bool TOrvaVar::KeyDigit(char16_t c) {
    return c == 8 || (c >= u'0' && c <= u'9');
}
bool TOrvaVar::KeyPrintable(char16_t c) {
    // The range includes 127.
    return c == 8 || (c >= 32 && c <= 127);
}
bool TOrvaVar::KeyHex(char16_t c) {
    return c == 8 || (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}
bool TOrvaVar::KeyIpv4(char16_t c) {
    return KeyDigit(c) || c == u'.';
}
bool TOrvaVar::KeyPrintableNoComma(char16_t c) {
    return KeyPrintable(c) && c != u',';
}

QString TOrvaVar::PortErrorText(int result, int portType) {
    return OpenFailureOnPort(result, portType).text();
}

void TOrvaVar::resetGrid() {
    gridCounter_ = gridRows_ = gridLastColumn_ = 0;
}

TOrvaVar::GridPos TOrvaVar::placeNextButton(int width, int height) {
    // Example: with the counter at 4, width 80 and height 30, this gives row 1 and column 1. Then
    // top = 1·36 + 6 = 42 and left = 80 + 6 + 6 = 92.
    const int row = gridCounter_ / kGridColumns;
    const int column = gridCounter_ % kGridColumns;
    GridPos pos;
    pos.top = row * (height + kGridSpacing) + kGridTop;
    pos.left = column * width + kGridMargin + column * kGridSpacing; // column 0 sits at the margin
    // Rows used so far, counting the row this button starts.
    gridRows_ = row + 1;
    gridLastColumn_ = column;
    ++gridCounter_;
    return pos;
}

QString TOrvaVar::iconPath() const {
    return app().g.iconsDir + QStringLiteral("icon.ico");
}
