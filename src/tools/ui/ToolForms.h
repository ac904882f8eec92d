#pragma once

// Registers with the main window's function forms (FunctionForms::add) the forms of this folder:
// "T_frm_Mobile_CommandTest", "T_frmPrintTextMobile", "T_frmPrintText", "TfrmRfidSet" and
// "T_frmTempletManage".
void RegisterToolForms();
