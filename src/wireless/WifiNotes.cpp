/*
 * Decides whether each switchable field of the Wi-Fi key dialogs may be set, and builds the
 * localized notes shown beside those fields and the authentication lists.
 */
#include "wireless/WifiNotes.h"

#include "base/AppContext.h"

// StaIp and PasswordNeeded are settable unless a permission fixes them; Gateway, StaAuth and
// ApAuth are settable only when their switch is on.
bool wifiFieldSettable(const WifiSwitches& s, WifiField field) {
    switch (field) {
    case WifiField::StaIp:
        return !s.staIpReadOnly;
    case WifiField::Gateway:
        return s.gateway;
    case WifiField::StaAuth:
        return s.staAuth;
    case WifiField::PasswordNeeded:
        return !s.passwordNeededFixed;
    case WifiField::ApAuth:
        return s.apAuth;
    }
    return false;
}

QString wifiSupportNote(bool settable) {
    return LangText(settable ? QStringLiteral("FormWifiSetting_NoteSettable")
                             : QStringLiteral("FormWifiSetting_NoteFixed"));
}

QString wifiAuthNote(const QString& openEntry, bool settable, bool debugMode) {
    // The language text's "{0}" placeholder receives the open entry's label before the parentheses
    // are added.
    QString note = QLatin1Char('(') +
                   LangText(QStringLiteral("Lang_All_00210187_12")).replace(QLatin1String("{0}"), openEntry) +
                   QLatin1Char(')');
    if (debugMode) note += QStringLiteral(" (") + wifiSupportNote(settable) + QLatin1Char(')');
    return note;
}

bool wifiNotesShown(WifiDialogKind kind, bool debugMode, bool programmerSwitch) {
    return kind != WifiDialogKind::Full || debugMode || programmerSwitch;
}
