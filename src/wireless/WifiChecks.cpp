/*
 * Validates Wi-Fi dialog values before a write and returns the first failure as a control name
 * plus a localized message. checkWifiWrite and checkWifiBasicWrite walk the fields in dialog
 * order, branching on access-point or station mode. They share checkName, checkPassword,
 * checkEdges and checkSingleByte, which build messages from language texts through pick, enter and
 * the other helpers. wifiSingleByteText, wifiNamedChar and wifiApAddressValid are also exported
 * through the header.
 */
#include "wireless/WifiChecks.h"

#include "base/AppContext.h"
#include "lang/PrintableText.h"

#include <algorithm>

namespace {

QString text(const char* key) {
    return LangText(QString::fromLatin1(key));
}
// The language file stores the blank between two "1" characters so that it survives trimming.
QString space() {
    return text("Lang_Word_Space").remove(QLatin1Char('1'));
}
QString pick(const char* what) {
    return text("Lang_PSelect") + space() + text(what);
}
QString enter(const char* what) {
    return text("Lang_PInput") + space() + text(what);
}
QString invalidIp() {
    return text("Lang_Word_InvalidIP") + text("Lang_Word_Exclamation");
}
QString pickAuth() {
    return text("Lang_All_00010014_11").replace(QLatin1String("{0}"), text("Lang_All_00210187_11"));
}
QString passwordLength(int min, int max) {
    return text("Lang_All_00010021_11")
        .replace(QLatin1String("{0}"), text("Lang_All_00010018_11"))
        .replace(QLatin1String("{1}"), QString::number(min))
        .replace(QLatin1String("{2}"), QString::number(max));
}
WifiCheckFailure fail(const char* control, const QString& message) {
    return {QString::fromLatin1(control), message};
}

// A network name: not empty after trimming, within the dialog's length; the full dialog's station name
// may be any text that fits the key's field as UTF-8 (never cut inside a character), the other names
// printable ASCII.
// A blank before or after a name or password is refused, not trimmed away: the printer would get
// another value than the one shown.
std::optional<WifiCheckFailure> checkEdges(const char* control, const QString& value) {
    if (value != value.trimmed()) return fail(control, text("FormWifiSetting_EdgeBlank"));
    return std::nullopt;
}
// The first character a single-byte field cannot carry, named.
std::optional<WifiCheckFailure> checkSingleByte(const char* control, const QString& value) {
    // Each character is tested on its own, so the message names the first offender: "é" is shown
    // quoted with U+00E9.
    for (const QChar c : value)
        if (!wifiSingleByteText(QString(c)))
            return fail(control,
                        text("FormWifiSetting_KeyCharErr").replace(QLatin1String("{0}"), wifiNamedChar(c)));
    return std::nullopt;
}

std::optional<WifiCheckFailure> checkName(const char* control, const QString& name, int maxLength,
                                          bool utf8) {
    const QString t = name.trimmed();
    // Emptiness is tested on the trimmed text first, so a name made only of blanks asks for a name
    // rather than giving the edge-blank message.
    if (t.isEmpty()) return fail(control, enter("Lang_WifiName"));
    if (auto f = checkEdges(control, name)) return f;
    // UTF-8 names count bytes and must stay at least one byte short of WifiKey::TextField. Other
    // names count characters, at most maxLength.
    const bool fits = utf8 ? t.toUtf8().size() < WifiKey::TextField : t.size() <= maxLength;
    if (!fits) return fail(control, text("_E_ITW"));
    if (!utf8) return checkSingleByte(control, t);
    return std::nullopt;
}

std::optional<WifiCheckFailure> checkPassword(const char* control, const QString& password, int min,
                                              int max) {
    const QString t = password.trimmed();
    if (t.isEmpty()) return fail(control, enter("Lang_Word_Pwd"));
    if (auto f = checkEdges(control, password)) return f;
    // Length is counted on the trimmed text: with min 8 and max 20, 7 or 21 characters fail with
    // the range message.
    if (t.size() < min || t.size() > max) return fail(control, passwordLength(min, max));
    return checkSingleByte(control, t);
}

} // namespace

bool wifiSingleByteText(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        // Accepts U+0020 to U+007E except the comma, so a tab (9) or DEL (127) fails.
        return c.unicode() >= 32 && c.unicode() < 127 && c != QLatin1Char(',');
    });
}

QString wifiNamedChar(QChar c) {
    return QStringLiteral("\"%1\" (U+%2)")
        .arg(PrintableText::escaped(QString(c)))
        .arg(unsigned(c.unicode()), 4, 16, QLatin1Char('0'));
}

bool wifiApAddressValid(const QString& dotted) {
    const QString t = dotted.trimmed();
    return t.count(QLatin1Char('.')) == 3 && !addressBytes(t, true).isEmpty() &&
           t != QLatin1String("255.255.255.255");
}

std::optional<WifiCheckFailure> checkWifiWrite(const WifiValues& v, const WifiSwitches& s) {
    if (!v.on) return fail("cmbWifiState", pick("Lang_WifiState"));
    // With Wi-Fi off, no other field is required.
    if (!*v.on) return std::nullopt;
    if (!v.mode) return fail("cmbWifiMode", pick("Lang_WifiMode"));
    if (*v.mode == WifiMode::AccessPoint) {
        if (auto f = checkName("txtWifiAP_WifiName", v.apName, s.nameMax, false)) return f;
        // When the switches fix the password-needed choice, the user need not pick one.
        if (!s.passwordNeededFixed && !v.passwordNeeded)
            return fail("cmbWifiAP_PwdNeeded", pick("Lang_WifiPwdNeededChoice"));
        if (!wifiApAddressValid(v.apIp)) return fail("edtWifiAP_Ip", invalidIp());
        // With access-point auth switched on, an empty choice or a code that apAuthCodeValid
        // refuses fails.
        if (s.apAuth && !(v.apAuth && s.apAuthCodeValid(*v.apAuth)))
            return fail("cmbWifiApWifiAuth", pickAuth());
        const bool notNeeded = !s.passwordNeededFixed && v.passwordNeeded == false;
        const bool open = s.apAuth && v.apAuth == 0;
        // No password is checked when the user chose none needed or the access point is open (auth
        // 0). For example, passwordNeeded true with auth 0 still skips the password.
        if (notNeeded || open) return std::nullopt;
        return checkPassword("edtWifiAP_Pwd", v.apPassword, s.passwordMin, s.passwordMax);
    }
    // Only the full dialog accepts a UTF-8 station name; the standard dialog keeps it to
    // single-byte text within nameMax.
    if (auto f = checkName("txtWifiSTA_WifiName", v.staName, s.nameMax, s.kind == WifiDialogKind::Full))
        return f;
    if (!v.dhcp) return fail("cmbWifiSTA_DHCP", pick("Lang_WifiDHCP"));
    // Addresses are checked only with DHCP off, and a read-only station IP is not checked at all.
    if (!*v.dhcp) {
        if (!s.staIpReadOnly && addressBytes(v.staIp, true).isEmpty())
            return fail("edtWifiSTA_Ip", invalidIp());
        if (s.gateway && addressBytes(v.staGateway, true).isEmpty())
            return fail(
                "edtWifiSTA_DefGateway",
                text("Lang_All_00010001_11").replace(QLatin1String("{0}"), text("Lang_Pos_00010081_12")) +
                    text("Lang_All_00010003_11"));
    }
    // Station auth codes 0 to 8 are accepted, and code 0 skips the password check.
    if (s.writeStaAuth && !(v.staAuth && *v.staAuth >= 0 && *v.staAuth <= 8))
        return fail("cmbWifiStaWifiAuth", pickAuth());
    if (s.writeStaAuth && v.staAuth == 0) return std::nullopt;
    return checkPassword("edtWifiSTA_Pwd", v.staPassword, s.passwordMin, s.passwordMax);
}

std::optional<WifiCheckFailure> checkWifiBasicWrite(const WifiValues& v) {
    // The basic dialog says a short password in its own fixed words.
    const auto password = [](const char* control, const QString& p) -> std::optional<WifiCheckFailure> {
        if (p.trimmed().isEmpty()) return fail(control, enter("Lang_Word_Pwd"));
        if (auto f = checkEdges(control, p)) return f;
        if (p.size() < 8) return fail(control, QStringLiteral("密码需要大于等于8位"));
        if (p.size() > 20) return fail(control, passwordLength(8, 20));
        return checkSingleByte(control, p);
    };
    if (!v.on) return fail("cmbWifiState", pick("Lang_WifiState"));
    if (!*v.on) return std::nullopt;
    if (!v.mode) return fail("cmbWifiMode", pick("Lang_WifiMode"));
    if (*v.mode == WifiMode::AccessPoint) {
        // Names in the basic dialog are limited to 31 single-byte characters.
        if (auto f = checkName("txtWifiAP_WifiName", v.apName, 31, false)) return f;
        if (!v.passwordNeeded) return fail("cmbWifiAP_PwdNeeded", pick("Lang_WifiPwdNeededChoice"));
        if (!wifiApAddressValid(v.apIp)) return fail("edtWifiAP_Ip", invalidIp());
        // The access-point password is always checked here, whatever passwordNeeded holds.
        return password("edtWifiAP_Pwd", v.apPassword);
    }
    if (auto f = checkName("txtWifiSTA_WifiName", v.staName, 31, false)) return f;
    if (!v.dhcp) return fail("cmbWifiSTA_DHCP", pick("Lang_WifiDHCP"));
    if (addressBytes(v.staIp, true).isEmpty()) return fail("edtWifiSTA_Ip", invalidIp());
    return password("edtWifiSTA_Pwd", v.staPassword);
}
