#pragma once
#include "wireless/ui/WifiKeyDialog.h"

// The three Wi-Fi key dialogs the main window opens by class name.

// The whole parameter set with scan, MAC address, version and test pages; serves the KV-RK10 only.
class TfrmWifiSetting_Mobile_4_Alike2_NumKey__KV_RK10 : public WifiKeyDialog {
    Q_OBJECT
public:
    explicit TfrmWifiSetting_Mobile_4_Alike2_NumKey__KV_RK10(QWidget* parent = nullptr);
};

// The same parameter set without scan, MAC address, version and test pages.
class TfrmWifiSetting_Mobile_2 : public WifiKeyDialog {
    Q_OBJECT
public:
    explicit TfrmWifiSetting_Mobile_2(QWidget* parent = nullptr);
};

// No gateway and no authentication lists; every write acknowledged and its outcome reported.
class TfrmWifiSetting_Mobile_3 : public WifiKeyDialog {
    Q_OBJECT
public:
    explicit TfrmWifiSetting_Mobile_3(QWidget* parent = nullptr);
};

// Registers the three with the main window's function forms (FunctionForms::add).
void RegisterWifiKeyForms();
