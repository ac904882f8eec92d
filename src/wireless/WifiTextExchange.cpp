/*
 * Reads and writes the Wi-Fi settings of the text-command dialogs through the shared connection,
 * and adds a factory restore and a port switch. Reads and writes hold the port through Hold, send
 * "do" and "setval" commands, and poll for "OK" or "NG" with a try count that depends on the
 * dialog. On the mobile dialog a missing confirmation marks the read unconfirmed and fails the
 * write; other dialogs go on without it.
 */
#include "wireless/WifiTextExchange.h"

#include "device/CommandHelpers.h"
#include "device/KeyProtocol.h"
#include "device/SharedConnection.h"
#include "diag/Waits.h"

namespace {
constexpr int kConfirmationWaitMs = 1000;
constexpr int kConfirmationCapacity = 64;

QString q(const char* name) {
    return QLatin1Char('"') + QLatin1String(name) + QLatin1Char('"');
}

// Holds the port open for one operation and ends the hold it started.
class Hold {
public:
    // started_ is read before LibTryHoldOpen, so the destructor ends only a hold that this object
    // started and that succeeded.
    Hold() : started_(!sharedConnection().HeldOpen) { status_ = sharedConnection().LibTryHoldOpen(); }
    ~Hold() {
        if (started_ && status_) sharedConnection().LibEndHold();
    }
    const Status& status() const { return status_; }

private:
    bool started_;
    Status status_;
};

Status readFailure() {
    return Status::failure(QStringLiteral("_Err_ReadData"));
}
Status sendFailure() {
    return Status::failure(QStringLiteral("_ParaSet_Fail"));
}

// The setvals of a write; stops sending after the first that could not be written.
class Setter {
public:
    void asIs(const char* name, const QString& value) {
        // ok latches false at the first non-zero result, so later setvals are skipped and write
        // reports one failure.
        if (ok) ok = CmdSetValAsIsRead(q(name), value) == 0;
    }
    void lower(const char* name, const QString& value) {
        if (ok) ok = CmdSetValRead(q(name), value) == 0;
    }
    bool ok = true;
};
} // namespace

namespace WifiTextExchange {

Confirmation waitConfirmation(int tries) {
    SharedConnection& c = sharedConnection();
    for (int i = 0; i < tries; ++i) {
        waitMs(kConfirmationWaitMs);
        unsigned char buffer[kConfirmationCapacity];
        int count = 0;
        // A failed read still uses up its try after the full wait, as does any reply other than
        // "OK" or "NG".
        if (c.LibReadNow(buffer, kConfirmationCapacity, &count) != 0) continue;
        const QByteArray reply =
            KeyProtocol::nonZeroText(QByteArray(reinterpret_cast<const char*>(buffer), count))
                .toLatin1()
                .trimmed();
        if (reply == "OK") return Confirmation::Ok;
        if (reply == "NG") return Confirmation::Ng;
    }
    return Confirmation::None;
}

ReadOutcome read(WifiTextDialog dialog) {
    ReadOutcome out;
    Hold hold;
    if (!hold.status()) {
        out.status = hold.status();
        return out;
    }
    if (CmdDoOpen(q("wifi_read_params")) != 0) {
        out.status = readFailure();
        return out;
    }
    const Confirmation c = waitConfirmation(wifiTextConfirmationTries(dialog));
    if (c == Confirmation::Ng) {
        out.status = readFailure();
        return out;
    }
    out.unconfirmed = c == Confirmation::None && dialog == WifiTextDialog::Mobile;

    WifiTextValues& v = out.values;
    v.version = CmdGetVal(q("wifi_version"));
    v.mac = CmdGetVal(q("wifi_mac"));
    // The printer's mode number is one-based and stored zero-based, so 1 becomes 0; text with no
    // number leaves mode unchanged.
    if (const auto mode = wifiTextNumber(CmdGetVal(q("wifi_mode")))) v.mode = *mode - 1;
    v.staName = CmdGetVal(q("wifi_name"));
    v.staPassword = CmdGetVal(q("wifi_password"));
    v.dhcp = wifiTextNumber(CmdGetVal(q("wifi_dhcp")));
    v.staIp = CmdGetVal(q("wifi_ip"));
    // Only one name, password and address are read, so the access-point fields take the station
    // values.
    v.apName = v.staName;
    v.apPassword = v.staPassword;
    v.apIp = v.staIp;
    const QString channel = CmdGetVal(q("wifi_ap_channel"));
    v.channel = wifiTextChannelItem(channel);
    // channelRead tells whether the reply is one of the listed channels, compared without regard
    // to case.
    v.channelRead = WifiTextItem::channels().contains(channel, Qt::CaseInsensitive);
    return out;
}

Status write(WifiTextDialog dialog, const WifiTextValues& v, int modeItem) {
    Hold hold;
    if (!hold.status()) return hold.status();
    const bool station = modeItem == WifiTextItem::Station;
    Setter set;
    set.lower("wifi_mode", QString::number(station ? 1 : 2));
    if (station) {
        // With DHCP enabled, "wifi_ip" is not sent at all.
        const bool fixedIp = v.dhcp == WifiTextItem::DhcpDisable;
        set.asIs("wifi_password", v.staPassword.trimmed());
        set.asIs("wifi_name", v.staName.trimmed());
        set.lower("wifi_dhcp", QLatin1String(fixedIp ? "disable" : "enable"));
        if (fixedIp) set.lower("wifi_ip", v.staIp.trimmed());
    } else {
        set.asIs("wifi_password", v.apPassword.trimmed());
        set.asIs("wifi_name", v.apName.trimmed());
        // A channel index outside the list sends "1".
        set.lower("wifi_ap_channel", WifiTextItem::channels().value(v.channel, QStringLiteral("1")));
        set.lower("wifi_ip", v.apIp.trimmed());
    }
    if (!set.ok || CmdDoOpen(q("wifi_update_params")) != 0) return sendFailure();
    const Confirmation c = waitConfirmation(wifiTextConfirmationTries(dialog));
    // "NG" is the printer refusing what was sent, not a read that failed: it gets its own message.
    if (c == Confirmation::Ng) return Status::failure(QStringLiteral("FormWifiSetting_MsgRefused"));
    if (c == Confirmation::None && dialog == WifiTextDialog::Mobile) return readFailure();
    return Status::success();
}

Status restore() {
    SharedConnection& c = sharedConnection();
    // restore opens and releases the port directly instead of using Hold, and waits for no
    // confirmation, so success only means the command was written.
    const Status open = c.LibTryOpen();
    if (!open) return open;
    const int rc = CmdDoOpen(q("wifi_default"));
    c.LibRelease();
    return rc == 0 ? Status::success() : sendFailure();
}

Status switchPort(bool on) {
    Hold hold;
    if (!hold.status()) return hold.status();
    Setter set;
    set.lower("wifi_port", QLatin1String(on ? "enable" : "disable"));
    // No confirmation is awaited here; a written update command counts as success.
    if (!set.ok || CmdDoOpen(q("wifi_update_params")) != 0) return sendFailure();
    return Status::success();
}

} // namespace WifiTextExchange
