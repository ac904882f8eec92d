/*
 * Derives one key dialog's switches from a model, its capability record, permission values and the
 * frame's area, and converts values between dialog form and parameter-key bytes. The switches from
 * of then steer the mode codes, the address byte order and the driver record built by wifiRecord.
 */
#include "wireless/WifiSettings.h"

#include "catalogue/FixedLists.h"
#include "catalogue/ModelNames.h"

#include <QStringList>
#include <algorithm>

WifiSwitches WifiSwitches::of(WifiDialogKind kind, const QString& model, const ModelCapabilities& caps,
                              const std::function<int(const QString&)>& permission, std::uint8_t area) {
    WifiSwitches s;
    s.kind = kind;
    // The basic dialog keeps every other default: no swapped modes, reversed addresses, and no
    // gateway, authentication, unlock, save or acknowledge switches.
    if (kind == WifiDialogKind::Basic) {
        // Fixed limits, reversed addresses, unswapped codes; acknowledged writes of its own.
        s.passwordMin = 8;
        return s;
    }
    const bool rk10 = model == ModelName::KV_RK10();
    s.swapModes = s.dottedAddresses = s.rk10ApAuthList = rk10;
    // A capability counts as on only at exactly 1, or 2 for ackSetKey; any other value gives the
    // other choice.
    s.nameMax = caps.shortStaName == 1 ? 26 : 31;
    s.passwordMin = caps.staPasswordMin8 == 1 ? 8 : 1;
    s.gateway = caps.wifiGateway == 1;
    s.staIpReadOnly = permission(QStringLiteral("0103130002")) == 4;
    s.staAuth = permission(QStringLiteral("0103160002")) == 1;
    s.readStaAuth = s.staAuth;
    s.writeStaAuth = s.staAuth && kind == WifiDialogKind::Standard;
    s.passwordNeededFixed = permission(QStringLiteral("0103230002")) == 4;
    s.apAuth = permission(QStringLiteral("0103250002")) == 1;
    // Unlocking applies only to area 0; other areas write without "unlock_para", even on models
    // that ask for it.
    s.unlock = caps.unlockBeforeWrite == 1 && area == 0;
    s.save = caps.saveZoneAfterWrite == 1;
    s.ack = caps.ackSetKey == 2;
    return s;
}

bool WifiSwitches::apAuthCodeValid(int code) const {
    // With rk10ApAuthList set, code 2 is refused, while the plain 0 to 8 range accepts it.
    return rk10ApAuthList ? code == 0 || code == 3 : code >= 0 && code <= 8;
}

std::uint8_t modeCode(WifiMode mode, bool swapModes) {
    // Station gives 1 and access point 2; swapping inverts this: station with swapModes gives
    // (true != true), which is false, so 2.
    return (mode == WifiMode::Station) != swapModes ? 1 : 2;
}

std::optional<WifiMode> modeOf(std::uint8_t code, bool swapModes) {
    if (code != 1 && code != 2) return std::nullopt;
    // This mirrors modeCode, so modeOf(modeCode(m, swap), swap) gives m back for either mode.
    return (code == 1) != swapModes ? WifiMode::Station : WifiMode::AccessPoint;
}

QByteArray addressBytes(const QString& dotted, bool dottedOrder) {
    const QStringList parts = dotted.trimmed().split(QLatin1Char('.'));
    if (parts.size() != 4) return {};
    QByteArray bytes;
    for (const QString& p : parts) {
        bool ok = false;
        const int n = p.toInt(&ok, 10);
        // The ASCII-digit check refuses parts that toInt alone would accept, such as "+1", so each
        // part is plain digits.
        if (!ok || p.isEmpty() || n < 0 || n > 255 ||
            !std::all_of(p.begin(), p.end(), [](QChar c) { return c.isDigit() && c.unicode() < 128; }))
            return {};
        bytes.append(static_cast<char>(n));
    }
    if (!dottedOrder) std::reverse(bytes.begin(), bytes.end());
    return bytes;
}

QString addressText(const QByteArray& bytes, bool dottedOrder) {
    // Only the first four bytes are used; a shorter array gives fewer parts, and an empty one
    // gives an empty string.
    QByteArray b = bytes.left(4);
    if (!dottedOrder) std::reverse(b.begin(), b.end());
    QStringList parts;
    for (char c : b)
        parts << QString::number(static_cast<unsigned char>(c));
    return parts.join(QLatin1Char('.'));
}

QString macText(const QByteArray& bytes) {
    QStringList parts;
    for (char c : bytes.left(6))
        parts << QStringLiteral("%1").arg(static_cast<unsigned char>(c), 2, 16, QLatin1Char('0')).toUpper();
    return parts.join(QLatin1Char(':'));
}

TDevData wifiRecord(const WifiValues& v, const WifiSwitches& s) {
    TDevData r;
    const bool swap = s.kind != WifiDialogKind::Basic && s.swapModes;
    const bool dotted = s.kind != WifiDialogKind::Basic && s.dottedAddresses;
    // Code 0 is written when Wi-Fi is off or unknown, or when no mode is chosen.
    r.ModeCode = v.on.value_or(false) && v.mode ? modeCode(*v.mode, swap) : 0;
    r.StaName = v.staName.trimmed();
    r.StaDhcp = v.dhcp.value_or(false) ? 1 : 0;
    r.StaIp = addressBytes(v.staIp, dotted);
    r.StaGateway = addressBytes(v.staGateway, dotted);
    r.StaAuth = static_cast<std::uint8_t>(v.staAuth.value_or(0));
    r.StaPassword = v.staPassword.trimmed();
    r.ApName = v.apName.trimmed();
    r.ApPasswordNeeded = v.passwordNeeded.value_or(false) ? 1 : 0;
    r.ApIp = addressBytes(v.apIp, dotted);
    r.ApAuth = static_cast<std::uint8_t>(v.apAuth.value_or(0));
    r.ApPassword = v.apPassword.trimmed();
    return r;
}
