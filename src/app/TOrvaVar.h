#pragma once
#include "catalogue/Catalogue.h"
#include "catalogue/CommandLanguage.h"
#include "catalogue/Editions.h"
#include "catalogue/FixedLists.h"
#include "catalogue/Permissions.h"
#include "catalogue/TFTNVar.h"
#include "device/TDevNewPrt.h"
#include "lang/LanguageFont.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

// A value↔text table: the values a list control stores and the texts it shows, pair by pair.
struct OptionTable {
    QList<int> values;
    QStringList texts;

    void clear() { values.clear(), texts.clear(); }
    void add(int value, const QString& text) { values << value, texts << text; }
    int size() const { return int(values.size()); }
    // The text of `value`; empty and *found false when absent.
    QString textOf(int value, bool* found = nullptr) const;
    // The value of exactly `text`; -1 and *found false when absent.
    int valueOf(const QString& text, bool* found = nullptr) const;
};

// The global tool state: tool type and edition, the feature lists and the catalogue lists read at
// start-up, the per-selection capability and permission values, and the option tables the parameter
// forms fill their lists from. One instance for the run, reached through app().orva. Owns the printer
// link, the edition and TFTNVar. GUI thread only.
class TOrvaVar {
public:
    // Reads "ToolType" and "OemCo" through ReadOption, creates the printer link and fills the constant
    // pairs. app() must be installed.
    TOrvaVar();
    ~TOrvaVar();
    TOrvaVar(const TOrvaVar&) = delete;
    TOrvaVar& operator=(const TOrvaVar&) = delete;

    // ExeDir + "files/Option.ini".
    QString optionPath() const;
    // A value of Option.ini; empty when the file, section or key is missing.
    QString ReadOption(const QString& section, const QString& key) const;

    // Creates the edition for the two texts (exact, case-sensitive; any other pair gives the base).
    void CreateEdition(const QString& toolType, const QString& oemCo);
    // The edition; the base edition before CreateEdition ran.
    const TOemClass& edition() const;

    // Start-up steps of the configuration load, in the order the start-up sequence calls them:
    // loadFeatureLists (then the Marlo consistency check), CreateEdition, loadCatalogueLists.
    void loadFeatureLists();
    void loadCatalogueLists();

    // Feature test of CurrentModel: comma-enclosed test against the feature's list, returned through
    // `list`; false and an empty list for names outside the table.
    bool FeatureTest(const QString& featureName, QString* list = nullptr) const;

    // What the selection handler recomputes for CurrentModel, in this order: capability values,
    // permission values (then "Cmds_DoAfterInitPara_SetPermission"), option tables.
    void refreshForSelection();
    // The option tables in the order numeric range, protocol style, two-state, paper type, density, time.
    void rebuildOptionTables();
    // CurrentLanguage of `model` from the command-language lists; `previous` when in none.
    int languageOf(const QString& model, int previous) const { return languages.languageOf(model, previous); }

    // Paper-type lookups: text of a value ("" and *found false when absent), value of a text (-1 and
    // *found false when absent).
    QString paperTypeText(int value, bool* found = nullptr) const { return paperType.textOf(value, found); }
    int paperTypeValue(const QString& text, bool* found = nullptr) const {
        return paperType.valueOf(text, found);
    }
    // Index of exactly `text` in `texts`, -1 when absent (list lookups and combo selection by text).
    static int IndexOfText(const QStringList& texts, const QString& text);

    // Character filters for edit boxes: whether `c` is accepted. Backspace (8) is always accepted.
    static bool KeyAlphanumeric(char16_t c); // 0-9 A-Z a-z
    static bool KeyDigit(char16_t c);
    static bool KeyPrintable(char16_t c); // 32-127
    static bool KeyHex(char16_t c);
    static bool KeyIpv4(char16_t c); // digits and "."
    static bool KeyPrintableNoComma(char16_t c);

    // The text for a failed port open: "Lang_Word_cannotFindUSBPrinter" for a USB port (port type 1),
    // else "_Err_OpenPort" + ":" + result.
    static QString PortErrorText(int result, int portType);

    // The button grid of three columns: place the next button of `width` × `height` pixels.
    struct GridPos {
        int left = 0;
        int top = 0;
    };
    void resetGrid();
    GridPos placeNextButton(int width, int height);
    int gridCounter() const { return gridCounter_; }
    int gridRows() const { return gridRows_; }
    int gridLastColumn() const { return gridLastColumn_; }

    // ExeDir + "icons/icon.ico"; loading it is the form's job and ignores every error.
    QString iconPath() const;

    // Tool state.
    QString toolType;
    QString oemCo;
    bool factoryMode = false;
    int area = 1;
    QString languageFile;
    QString languageId;
    LanguageFont font;

    // Catalogue state.
    TFTNVar ftn;
    StartupCatalogue catalogue;
    LanguageLists languages;
    ModelCapabilities capabilities;
    PermissionValues permissions;

    // Option tables (rebuilt at every selection) and constant pairs (filled once).
    OptionTable numericRange;
    OptionTable protocolStyle;
    OptionTable twoState;
    OptionTable paperType;
    OptionTable density;
    OptionTable time;
    OptionTable neededYesNo;
    OptionTable enableDisable;

    // The printer link of the selected printer, created with the object and freed with it.
    std::unique_ptr<TDevNewPrt> printer;

private:
    std::unique_ptr<TOemClass> edition_;
    int gridCounter_ = 0;
    int gridRows_ = 0;
    int gridLastColumn_ = 0;
    static constexpr int kGridColumns = 3;
    static constexpr int kGridMargin = 6;
    static constexpr int kGridTop = 6;
    static constexpr int kGridSpacing = 6;
};
