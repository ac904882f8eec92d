#include "params/ui/ParameterForms.h"

#include "catalogue/FormRegistry.h"
#include "main/ui/FunctionForms.h"
#include "params/BlockFormTables.h"
#include "params/ui/BlockParamForm.h"
#include "params/ui/KeyParamForm.h"
#include "params/ui/T_frmParaSet_PX40.h"
#include "tools/ui/T_frmSetArabic.h"
#include "tools/ui/T_frmSetCodepage.h"

#include <QSet>

namespace {
template <typename Form> void showModal(QWidget* parent) {
    Form form(parent);
    form.exec();
}
} // namespace

void RegisterParameterForms() {
    // One dialog per form of the registry: the PX40's own, else the block or the key dialog over the
    // form's table and layout. A form without them is left out (the registry test names it).
    QSet<QString> added;
    for (const FormRegistry::ParameterForm& f : FormRegistry::parameterForms()) {
        const QString formClass = QString::fromLatin1(f.formClass);
        if (added.contains(formClass)) continue; // one class serves two types
        added.insert(formClass);
        if (formClass == QLatin1String("T_frmParaSet_PX40")) {
            FunctionForms::add(formClass, [](QWidget* parent, const FunctionFormArgs&) {
                showModal<T_frmParaSet_PX40>(parent);
            });
        } else if (f.kind == FormRegistry::Kind::Block) {
            if (!blockFormTable(formClass) || !blockFormLayout(formClass)) continue;
            FunctionForms::add(formClass, [formClass](QWidget* parent, const FunctionFormArgs&) {
                BlockParamForm form(*blockFormTable(formClass), *blockFormLayout(formClass), parent);
                form.exec();
            });
        } else {
            if (!keyFormTable(formClass) || !keyFormLayout(formClass)) continue;
            FunctionForms::add(formClass, [formClass](QWidget* parent, const FunctionFormArgs&) {
                KeyParamForm form(*keyFormTable(formClass), *keyFormLayout(formClass), parent);
                form.exec();
            });
        }
    }
    FunctionForms::add("T_frmSetCodepage",
                       [](QWidget* parent, const FunctionFormArgs&) { showModal<T_frmSetCodepage>(parent); });
    FunctionForms::add("T_frmSetArabic",
                       [](QWidget* parent, const FunctionFormArgs&) { showModal<T_frmSetArabic>(parent); });
}
