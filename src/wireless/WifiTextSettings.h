#pragma once
#include "wireless/WifiChecks.h"

#include <QString>
#include <QStringList>
#include <optional>

// The Wi-Fi settings of the two text-command dialogs: which dialog, the values they show and write,
// and the checks before a write. Pure data and functions; thread-safe.

// T_frmWifiSetting_Mobile (the fallback) and TfrmWifiSetting_Mobile_KV_VN15 (port switch, shorter wait).
enum class WifiTextDialog { Mobile, KvVn15 };

// The dialog's class name and how often it reads the printer's confirmation (one read a second).
QString wifiTextDialogClass(WifiTextDialog dialog);
int wifiTextConfirmationTries(WifiTextDialog dialog);

// Items of the mode list ("STA", "AP") and the channel list ("1" to "11").
namespace WifiTextItem {
constexpr int Station = 0, AccessPoint = 1;
constexpr int DhcpEnable = 0, DhcpDisable = 1;
QStringList channels();
} // namespace WifiTextItem

// What the dialog shows. After a read the access-point fields are copies of the station fields (the
// module keeps one name, password and address). A list item is nullopt when the printer's reply was no
// number: the list then keeps what it showed.
struct WifiTextValues {
    QString version, mac;
    std::optional<int> mode; // item of the mode list: the reply - 1 (outside 0-1: no item)
    QString staName, staPassword;
    std::optional<int> dhcp; // item of the DHCP list: the reply itself
    QString staIp;
    QString apName, apPassword, apIp;
    int channel = 0;          // item of the channel list
    bool channelRead = false; // the reply named a channel item (else the list shows its first item)
};

// The channel item whose text equals the reply without regard to case; the first item when none does.
int wifiTextChannelItem(const QString& reply);
// A reply that is a whole number (blanks around it allowed), nullopt otherwise.
std::optional<int> wifiTextNumber(const QString& reply);

// The checks before writing, over the whole (trimmed) field values; the selected mode decides which
// group is checked (no selection counts as the access point). Addresses must be dotted IPv4 addresses.
std::optional<WifiCheckFailure> checkWifiTextWrite(const WifiTextValues& v, int modeItem);

// Names and passwords hold only the characters 33 to 126 but the double quote, which would end the
// command's quoted value (no blank, no control, nothing beyond ASCII).
bool wifiTextFieldChars(const QString& text);
constexpr int kWifiTextFieldMax = 31; // characters of a name or password
constexpr int kWifiTextIpMax = 15;

// The success message of a write or factory reset: "_ParaSet_OK", CR LF, then "_Msg_WaittingRestar"
// when the model restarts by itself (catalogue list "WifiConfig_AutoRestar", read now, any case), else
// "_Msg_RestarPrinter". The port switch always uses the latter (autoRestartList false).
QString wifiTextDoneMessage(const QString& model, bool autoRestartList = true);
