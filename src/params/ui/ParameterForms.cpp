#include "params/ui/ParameterForms.h"

#include "main/ui/FunctionForms.h"
#include "params/BlockFormTables.h"
#include "params/ui/BlockParamForm.h"
#include "params/ui/KeyParamForm.h"
#include "params/ui/T_frmParaSet_PX40.h"
#include "tools/ui/T_frmSetArabic.h"
#include "tools/ui/T_frmSetCodepage.h"

namespace {
template <typename Form> void showModal(QWidget* parent) {
    Form form(parent);
    form.exec();
}
} // namespace

void RegisterParameterForms() {
    FunctionForms::add("T_frmParaSet_PX40", [](QWidget* parent, const FunctionFormArgs&) {
        showModal<T_frmParaSet_PX40>(parent);
    });
    // Every other block form is the one block dialog over its table and layout.
    for (const QString& formClass : blockFormClasses())
        if (formClass != QLatin1String("T_frmParaSet_PX40"))
            FunctionForms::add(formClass, [formClass](QWidget* parent, const FunctionFormArgs&) {
                BlockParamForm form(*blockFormTable(formClass), *blockFormLayout(formClass), parent);
                form.exec();
            });
    // Every key form is the one table-driven dialog over its table and layout.
    for (const QString& formClass : keyFormClasses())
        FunctionForms::add(formClass, [formClass](QWidget* parent, const FunctionFormArgs&) {
            KeyParamForm form(*keyFormTable(formClass), *keyFormLayout(formClass), parent);
            form.exec();
        });
    FunctionForms::add("T_frmSetCodepage",
                       [](QWidget* parent, const FunctionFormArgs&) { showModal<T_frmSetCodepage>(parent); });
    FunctionForms::add("T_frmSetArabic",
                       [](QWidget* parent, const FunctionFormArgs&) { showModal<T_frmSetArabic>(parent); });
}
