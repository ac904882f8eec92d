#pragma once
#include "wireless/ui/WifiTextForm.h"

// The text-command Wi-Fi dialog of every printer that no other Wi-Fi dialog takes. Its read button is
// the control named `btnSet` and its write button the one named `btnClose`.
class T_frmWifiSetting_Mobile : public WifiTextForm {
    Q_OBJECT
public:
    explicit T_frmWifiSetting_Mobile(QWidget* parent = nullptr);

public slots:
    void btnSetClick() { readSettings(); }
    void btnCloseClick() { writeSettings(); }
};
