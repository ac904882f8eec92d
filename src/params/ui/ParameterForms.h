#pragma once

class QWidget;

// Registers with the main window's function forms (FunctionForms::add) the forms built here:
// "T_frmParaSet_PX40" and the other block forms (BlockParamForm), the key forms (KeyParamForm),
// "T_frmSetCodepage" and "T_frmSetArabic".
void RegisterParameterForms();
