#pragma once

// Registers with the main window's function forms (FunctionForms::add) the text-command Wi-Fi dialogs:
// "T_frmWifiSetting_Mobile" and "TfrmWifiSetting_Mobile_KV_VN15".
void RegisterWifiTextForms();
