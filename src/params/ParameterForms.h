#pragma once

class QWidget;

// Opens the parameter form of a form type (1 to 16, as ChooseParameterForm gives it) modally and frees
// it when it closes. False when this build has no form for the type yet (nothing is shown then).
// GUI thread.
bool OpenParameterForm(int type, QWidget* parent);

// Registers with the main window's function forms (FunctionForms::add) the forms built here:
// "T_frmParaSet_PX40", "T_frmSetCodepage" and "T_frmSetArabic".
void RegisterParameterForms();
