/*
 * Builds the fallback text-command Wi-Fi dialog, adding no buttons of its own.
 */
#include "wireless/ui/T_frmWifiSetting_Mobile.h"

#include <QPushButton>

T_frmWifiSetting_Mobile::T_frmWifiSetting_Mobile(QWidget* parent)
    : WifiTextForm(WifiTextDialog::Mobile, "T_frmWifiSetting_Mobile", "btnSet", "btnClose", parent) {
    addButtons({});
}
