/*
 * Registers the two text-command Wi-Fi dialogs under their class names. Each factory ignores its
 * arguments, builds the dialog on the stack with the given parent and runs it modally with exec().
 */
#include "wireless/ui/WifiTextForms.h"

#include "main/ui/FunctionForms.h"
#include "wireless/ui/T_frmWifiSetting_Mobile.h"
#include "wireless/ui/TfrmWifiSetting_Mobile_KV_VN15.h"

void RegisterWifiTextForms() {
    FunctionForms::add("T_frmWifiSetting_Mobile", [](QWidget* parent, const FunctionFormArgs&) {
        T_frmWifiSetting_Mobile form(parent);
        form.exec();
    });
    FunctionForms::add("TfrmWifiSetting_Mobile_KV_VN15", [](QWidget* parent, const FunctionFormArgs&) {
        TfrmWifiSetting_Mobile_KV_VN15 form(parent);
        form.exec();
    });
}
