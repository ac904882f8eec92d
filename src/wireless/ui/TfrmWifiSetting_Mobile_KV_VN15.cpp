/*
 * Builds the KvVn15 text-command Wi-Fi dialog on WifiTextForm, adding two port-switch buttons
 * whose clicks call switchPort with on or off.
 */
#include "wireless/ui/TfrmWifiSetting_Mobile_KV_VN15.h"

#include "main/ui/FormWidgets.h"

#include "base/AppContext.h"

#include <QPushButton>

TfrmWifiSetting_Mobile_KV_VN15::TfrmWifiSetting_Mobile_KV_VN15(QWidget* parent)
    : WifiTextForm(WifiTextDialog::KvVn15, "TfrmWifiSetting_Mobile_KV_VN15", "btnRead", "btnSet", parent) {
    btnOpenWifi = named<QPushButton>(this, "btnOpenWifi");
    btnCloseWifi = named<QPushButton>(this, "btnCloseWifi");
    addButtons({btnOpenWifi, btnCloseWifi});
    // The port switch needs the port too: no second exchange while a read or write waits.
    alsoBusy({btnOpenWifi, btnCloseWifi});
    connect(btnOpenWifi, &QPushButton::clicked, this, &TfrmWifiSetting_Mobile_KV_VN15::btnOpenWifiClick);
    connect(btnCloseWifi, &QPushButton::clicked, this, &TfrmWifiSetting_Mobile_KV_VN15::btnCloseWifiClick);
}

// The base's show handling runs first; only then are the captions of the two port buttons set.
void TfrmWifiSetting_Mobile_KV_VN15::FormShow() {
    WifiTextForm::FormShow();
    btnOpenWifi->setText(LangText("Lang_OpenWifi"));
    btnCloseWifi->setText(LangText("Lang_CloseWifi1"));
}
