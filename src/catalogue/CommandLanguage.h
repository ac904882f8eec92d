#pragma once
#include <QString>

class TOemClass;

// Command-language codes of a model (CurrentLanguage).
namespace ProtocolLanguage {
constexpr int Esc = 0;
constexpr int Tspl = 1;
constexpr int Cpcl = 3;
constexpr int Zpl = 4;
} // namespace ProtocolLanguage

// The model lists per command language in force: "ProtocolType.ini" [Protocol] with the edition's mode
// applied (1 the file's list, 2 the edition's list, 3 the file's list + "," + the edition's list).
struct LanguageLists {
    QString tspl, esc, cpcl, zpl;

    // Reads the file (once, at start-up) and applies `edition`.
    void load(const TOemClass& edition);
    // The language of `model` by the suffix test, TSPL, ESC, CPCL, ZPL in that order; `previous` when
    // the model is in none of the lists.
    int languageOf(const QString& model, int previous) const;
};

// The list in force for one language: `mode` 2 takes `editionList`, 3 appends it after ",", any other
// mode keeps `fileList`.
QString ApplyListMode(int mode, const QString& fileList, const QString& editionList);
