/*
 * Opens parameter dialogs modally: OpenParameterForm maps a form type to a dialog, and
 * RegisterParameterForms adds three dialogs to FunctionForms by class name, each shown through
 * showModal.
 */
#include "params/ParameterForms.h"

#include "main/FunctionForms.h"
#include "params/T_frmParaSet_PX40.h"
#include "tools/T_frmSetArabic.h"
#include "tools/T_frmSetCodepage.h"

namespace {
constexpr int kPx40 = 11;

// The form lives on the stack: exec() blocks until it closes, and the form is destroyed on return.
template <typename Form> void showModal(QWidget* parent) {
    Form form(parent);
    form.exec();
}
} // namespace

bool OpenParameterForm(int type, QWidget* parent) {
    // Only type 11 has a form here.
    if (type != kPx40) return false;
    showModal<T_frmParaSet_PX40>(parent);
    return true;
}

void RegisterParameterForms() {
    FunctionForms::add("T_frmParaSet_PX40", [](QWidget* parent, const FunctionFormArgs&) {
        showModal<T_frmParaSet_PX40>(parent);
    });
    FunctionForms::add("T_frmSetCodepage", [](QWidget* parent, const FunctionFormArgs&) {
        showModal<T_frmSetCodepage>(parent);
    });
    FunctionForms::add("T_frmSetArabic", [](QWidget* parent, const FunctionFormArgs&) {
        showModal<T_frmSetArabic>(parent);
    });
}
