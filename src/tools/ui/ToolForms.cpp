/*
 * Maps five form names to factories through FunctionForms::add. Each factory builds its dialog on
 * the stack with the given parent and runs it modally with exec, so the dialog is destroyed when
 * exec returns.
 */
#include "tools/ui/ToolForms.h"

#include "main/ui/FunctionForms.h"
#include "tools/ui/T_frmPrintText.h"
#include "tools/ui/T_frmPrintTextMobile.h"
#include "tools/ui/T_frmTempletManage.h"
#include "tools/ui/T_frm_Mobile_CommandTest.h"
#include "tools/ui/TfrmRfidSet.h"

void RegisterToolForms() {
    FunctionForms::add("T_frm_Mobile_CommandTest", [](QWidget* parent, const FunctionFormArgs&) {
        T_frm_Mobile_CommandTest form(parent);
        form.exec();
    });
    // Only this factory uses the arguments: the paper width goes to the form's constructor, and
    // the other four ignore them.
    FunctionForms::add("T_frmPrintTextMobile", [](QWidget* parent, const FunctionFormArgs& args) {
        T_frmPrintTextMobile form(args.paperWidth, parent);
        form.exec();
    });
    FunctionForms::add("T_frmPrintText", [](QWidget* parent, const FunctionFormArgs&) {
        T_frmPrintText form(parent);
        form.exec();
    });
    FunctionForms::add("TfrmRfidSet", [](QWidget* parent, const FunctionFormArgs&) {
        TfrmRfidSet form(parent);
        form.exec();
    });
    FunctionForms::add("T_frmTempletManage", [](QWidget* parent, const FunctionFormArgs&) {
        T_frmTempletManage form(parent);
        form.exec();
    });
}
