/*
 * Checks and helpers for the two text-command Wi-Fi dialogs. They map a dialog kind to its class
 * name and confirmation count, and turn printer replies into list items. checkWifiTextWrite picks
 * the station or access-point group by the mode item. It runs the name, password and address
 * checks in order and returns the first failure, carrying the object name of the control to focus.
 * The name and password checks trim only to count length; wifiTextFieldChars tests the characters
 * of the untrimmed text. wifiTextDoneMessage reads the auto-restart catalogue list on every call.
 */
#include "wireless/WifiTextSettings.h"

#include "base/AppContext.h"
#include "catalogue/Catalogue.h"
#include "catalogue/ModelList.h"
#include "diag/AddressParse.h"

namespace {
// Looks up a language text by a Latin-1 key.
QString text(const char* key) {
    return LangText(QString::fromLatin1(key));
}
WifiCheckFailure fail(const char* control, const QString& message) {
    return {QString::fromLatin1(control), message};
}

// The first character the text command cannot carry, named in the message; the text is checked as
// typed, so a blank before or after it is refused rather than trimmed away in silence.
std::optional<WifiCheckFailure> checkChars(const char* control, const QString& value) {
    for (const QChar c : value) {
        if (wifiTextFieldChars(QString(c))) continue;
        return fail(control, text("FormWifiSetting_CharErr").replace(QLatin1String("{0}"), wifiNamedChar(c)));
    }
    return std::nullopt;
}

// Emptiness is tested first, so a name of blanks alone reports that it is empty rather than naming
// a blank. The length is counted without the outer blanks, but the characters are checked with
// them.
std::optional<WifiCheckFailure> checkName(const char* control, const QString& name) {
    const QString t = name.trimmed();
    if (t.isEmpty()) return fail(control, text("FormWifiSetting_WIFINameEmpty"));
    // Typing cannot get past the edit's limit and filter; pasted or command-line text can.
    if (t.size() > kWifiTextFieldMax) return fail(control, text("_E_ITW"));
    return checkChars(control, name);
}
std::optional<WifiCheckFailure> checkPassword(const char* control, const QString& password) {
    const QString t = password.trimmed();
    // Example: "abc1234" (7 characters) fails here, with {0} in the message replaced by 8. "
    // abcdefgh" passes the length but then fails in checkChars on its leading blank.
    if (t.size() < 8)
        return fail(control,
                    text("FormWifiSetting_PWDLenErr").replace(QLatin1String("{0}"), QLatin1String("8")));
    if (t.size() > kWifiTextFieldMax) return fail(control, text("_E_ITW"));
    return checkChars(control, password);
}
std::optional<WifiCheckFailure> checkIp(const char* control, const QString& ip) {
    if (!isIpv4(ip.trimmed())) return fail(control, text("FormWifiSetting_InvalidIP"));
    return std::nullopt;
}
} // namespace

QString wifiTextDialogClass(WifiTextDialog dialog) {
    return dialog == WifiTextDialog::KvVn15 ? QStringLiteral("TfrmWifiSetting_Mobile_KV_VN15")
                                            : QStringLiteral("T_frmWifiSetting_Mobile");
}

// Each try is about one second of waiting, so KvVn15 waits about 2 seconds and the fallback dialog
// about 6.
int wifiTextConfirmationTries(WifiTextDialog dialog) {
    return dialog == WifiTextDialog::KvVn15 ? 2 : 6;
}

QStringList WifiTextItem::channels() {
    QStringList items;
    for (int c = 1; c <= 11; ++c)
        items << QString::number(c);
    return items;
}

// An unmatched reply gives 0, the "1" item, the same as a real "1". Example: "11" gives 10 and
// "12" gives 0.
int wifiTextChannelItem(const QString& reply) {
    const QStringList items = WifiTextItem::channels();
    for (int i = 0; i < items.size(); ++i)
        if (items[i].compare(reply, Qt::CaseInsensitive) == 0) return i;
    return 0;
}

std::optional<int> wifiTextNumber(const QString& reply) {
    bool ok = false;
    const int n = reply.trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

std::optional<WifiCheckFailure> checkWifiTextWrite(const WifiTextValues& v, int modeItem) {
    // Every item other than Station, including -1 for no selection, checks the access-point group.
    if (modeItem != WifiTextItem::Station) {
        if (auto f = checkName("Edit4", v.apName)) return f;
        if (auto f = checkPassword("Edit5", v.apPassword)) return f;
        return checkIp("Edit6", v.apIp);
    }
    if (auto f = checkName("Edit7", v.staName)) return f;
    // The station address is checked only when DHCP is explicitly disabled; an unset dhcp
    // (nullopt) skips the check.
    if (v.dhcp == WifiTextItem::DhcpDisable)
        if (auto f = checkIp("Edit3", v.staIp)) return f;
    return checkPassword("txtBTPWD", v.staPassword);
}

bool wifiTextFieldChars(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() < 33 || c.unicode() > 126 || c == QLatin1Char('"')) return false;
    return true;
}

QString wifiTextDoneMessage(const QString& model, bool autoRestartList) {
    const bool restarts =
        autoRestartList &&
        ModelInListIgnoreCase(model, CatalogueList(QStringLiteral("WifiConfig_AutoRestar")));
    return text("_ParaSet_OK") + QStringLiteral("\r\n") +
           text(restarts ? "_Msg_WaittingRestar" : "_Msg_RestarPrinter");
}
