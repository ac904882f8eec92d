#pragma once
#include "wireless/WifiSettings.h"

#include <QString>
#include <optional>

// The checks before a Wi-Fi write, over the whole value of each field (typed or pasted). The first
// failure names its control and the message to show; nothing is to be sent then.
struct WifiCheckFailure {
    QString control; // the dialog's control name ("txtWifiAP_WifiName", ...)
    QString message; // in the language in force
};

// Full and standard dialog: the values to write under the dialog's switches.
std::optional<WifiCheckFailure> checkWifiWrite(const WifiValues& v, const WifiSwitches& s);
// Basic dialog: its fixed limits (passwords of at least 8 characters, addresses checked whatever DHCP).
std::optional<WifiCheckFailure> checkWifiBasicWrite(const WifiValues& v);

// Text the single-byte fields carry: printable ASCII without "," (the dialogs' key filter).
bool wifiSingleByteText(const QString& text);
// A character as a message names it: itself in quotes (a control escaped) and its code, "\" \" (U+0020)".
QString wifiNamedChar(QChar c);
// An access-point address: exactly three ".", four decimal numbers 0-255, and not the broadcast
// address 255.255.255.255 (which the platform's parser refuses).
bool wifiApAddressValid(const QString& dotted);
