#pragma once
#include <QString>
#include <vector>

struct StartupCatalogue;

// The parameter forms, one entry each: the catalogue's form type, the short name people use, the class
// the code uses, whether it is a key form or a block form, and the rule that gives it to a model (an exact
// model name, or a *_ParameterSetting list as read at start-up or read when asked). The form choice, the
// main window's dispatch and the short names read it; the form's table (params) and layout (params/ui) are
// found by its class, and a test walks every entry for all of them. Adding a form is one entry here and
// its table (and layout). Pure data; thread-safe.
namespace FormRegistry {

enum class Kind { Key, Block };

struct ParameterForm {
    int type;              // 1 to 16; type 15 is every model no rule names
    const char* shortName; // "gb53", "px40" …
    const char* formClass; // "T_frmParaSet_GB53" …
    Kind kind;
    const char* exactModel;                 // the one model of this form, or nullptr
    const char* listName;                   // its *_ParameterSetting list, or nullptr
    QString StartupCatalogue::*startupList; // that list as read at start-up; nullptr: read when asked
};

// Every form type in the order the rules are tried (an exact model first, then the lists by type, then
// the form of every other model).
const std::vector<ParameterForm>& parameterForms();
const ParameterForm* ofType(int type);
const ParameterForm* ofClass(const QString& formClass);

} // namespace FormRegistry
