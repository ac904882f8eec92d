#pragma once
#include "wireless/WifiSettings.h"

#include <QString>

// The notes beside the Wi-Fi key dialogs' switchable fields. A field the model or a permission fixes is
// read-only or disabled; its note says so, so a fixed field is not taken for a broken one.

enum class WifiField { StaIp, Gateway, StaAuth, PasswordNeeded, ApAuth };

// Whether the user may set the field under these switches.
bool wifiFieldSettable(const WifiSwitches& s, WifiField field);

// "can be set" or "fixed on this model".
QString wifiSupportNote(bool settable);

// The note of an authentication list: which of its entries is the open network, in parentheses; in debug
// mode followed by the support note in parentheses.
QString wifiAuthNote(const QString& openEntry, bool settable, bool debugMode);

// Whether the notes are shown: the full dialog keeps its note column for the developer (debug mode or the
// programmer switch); the other dialogs always show it.
bool wifiNotesShown(WifiDialogKind kind, bool debugMode, bool programmerSwitch);
