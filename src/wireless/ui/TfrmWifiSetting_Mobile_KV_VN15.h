#pragma once
#include "wireless/ui/WifiTextForm.h"

// The text-command Wi-Fi dialog of the KV-VN15 family: reads with `btnRead`, writes with `btnSet`,
// waits two seconds (not six) for the printer's confirmation, and switches the Wi-Fi port on and off.
class TfrmWifiSetting_Mobile_KV_VN15 : public WifiTextForm {
    Q_OBJECT
public:
    explicit TfrmWifiSetting_Mobile_KV_VN15(QWidget* parent = nullptr);

public slots:
    void btnReadClick() { readSettings(); }
    void btnSetClick() { writeSettings(); }
    void btnOpenWifiClick() { switchPort(true); }
    void btnCloseWifiClick() { switchPort(false); }
    void FormShow() override;

private:
    QPushButton *btnOpenWifi, *btnCloseWifi;
};
