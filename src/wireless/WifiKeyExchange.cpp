/*
 * Moves Wi-Fi settings between a WifiValues and the printer's parameter keys for the three dialog
 * kinds. read walks the keys through Reader in readAll and stops at the first failing one. write
 * sends the chosen mode's keys through Writer, gathers every failure into one flag and always ends
 * with a pause and a printer reset. writeBasic uses acknowledged setkeys and stops at the first
 * refusal, and restore resets the module. Each entry point takes a LinkHold first, and read and
 * both writes leave a wifiRecord on the driver when one exists.
 */
#include "wireless/WifiKeyExchange.h"

#include "base/AppContext.h"
#include "base/Clock.h"
#include "device/TDevNewPrt.h"
#include "wireless/LinkHold.h"

namespace {

Status readFailure() {
    return Status::failure(QStringLiteral("_Err_ReadData"));
}

// The reads of one dialog; each returns false when the read must end.
class Reader {
public:
    Reader(TDevNewPrt& link, std::uint8_t area) : link_(link), area_(area) {}
    bool byte(std::uint16_t key, std::optional<std::uint8_t>* value) {
        std::uint8_t b = 0;
        const int n = link_.GetKey1(area_, key, &b);
        *value = n == 1 ? std::optional<std::uint8_t>(b) : std::nullopt;
        // A negative count ends the read. A count of 0 leaves the value empty and lets the read go
        // on.
        return n >= 0;
    }
    bool text(std::uint16_t key, QString* text, bool utf8 = false) {
        const int n = utf8 ? link_.GetKeyTextUtf8(area_, key, WifiKey::TextField, text)
                           : link_.GetKeyText(area_, key, WifiKey::TextField, text);
        // An empty text counts as a failed read, so a blank password on the printer ends the whole
        // read.
        return n == 1 && !text->isEmpty();
    }
    bool block(std::uint16_t key, int size, QByteArray* bytes) {
        bytes->resize(size);
        // The array is resized to the block's size before the printer fills it.
        return link_.GetKeyBlock(area_, key, size, reinterpret_cast<unsigned char*>(bytes->data())) == 1;
    }
    bool address(std::uint16_t key, bool dottedOrder, QString* dotted) {
        QByteArray bytes;
        if (!block(key, 4, &bytes)) return false;
        *dotted = addressText(bytes, dottedOrder);
        return true;
    }

private:
    TDevNewPrt& link_;
    std::uint8_t area_;
};

// Only byte 1 reads as true, any other byte reads as false, and no byte leaves the result empty.
std::optional<bool> isOne(const std::optional<std::uint8_t>& b) {
    return b ? std::optional<bool>(*b == 1) : std::nullopt;
}

bool readAll(TDevNewPrt& link, std::uint8_t area, const WifiSwitches& s, WifiValues* v) {
    Reader r(link, area);
    const bool basic = s.kind == WifiDialogKind::Basic;
    std::optional<std::uint8_t> b;
    if (s.kind == WifiDialogKind::Full) {
        QByteArray mac;
        // Only the full dialog reads the MAC, as an 8-byte block, and the version through getval,
        // both ahead of the state.
        if (!r.block(WifiKey::Mac, 8, &mac)) return false;
        v->mac = macText(mac);
        v->version = link.GetVal("\"wifi_version\"");
    }
    if (!r.byte(WifiKey::State, &b)) return false;
    if (b) {
        v->on = *b != 0;
        // A state byte that modeOf does not map still sets on, but leaves mode as it was.
        if (const auto mode = modeOf(*b, s.swapModes)) v->mode = mode;
    }
    // The station name is read as UTF-8 only for the full dialog.
    if (!r.text(WifiKey::StaName, &v->staName, s.kind == WifiDialogKind::Full)) return false;
    if (!r.byte(WifiKey::StaDhcp, &b)) return false;
    v->dhcp = isOne(b);
    if (!s.staIpReadOnly && !r.address(WifiKey::StaIp, s.dottedAddresses, &v->staIp)) return false;
    // The basic dialog never reads the gateway or the station auth.
    if (!basic) {
        if (s.gateway && !r.address(WifiKey::StaGateway, s.dottedAddresses, &v->staGateway)) return false;
        if (s.readStaAuth) {
            if (!r.byte(WifiKey::Auth, &b)) return false;
            if (b) v->staAuth = *b;
        }
    }
    if (!r.text(WifiKey::StaPassword, &v->staPassword)) return false;
    if (!r.text(WifiKey::ApName, &v->apName)) return false;
    // The same Auth key is read separately here for station auth, for password-needed and for
    // access-point auth.
    if (!r.byte(WifiKey::Auth, &b)) return false;
    v->passwordNeeded = isOne(b);
    if (!r.address(WifiKey::ApIp, s.dottedAddresses, &v->apIp)) return false;
    if (!basic && s.apAuth) {
        if (!r.byte(WifiKey::Auth, &b)) return false;
        // Access-point auth collapses to 0 or 3: a byte of 0 stays 0 and any other byte becomes 3.
        if (b) v->apAuth = *b == 0 ? 0 : 3;
    }
    return r.text(WifiKey::ApPassword, &v->apPassword);
}

// The setkeys of a write. Acknowledged: each waits for the printer's answer. `failed` is set by a
// failed write or a refused acknowledgement.
class Writer {
public:
    Writer(TDevNewPrt& link, std::uint8_t area, bool ack) : link_(link), area_(area), ack_(ack) {}
    void byte(std::uint16_t key, std::uint8_t value) { done(key, link_.SetKey1(area_, key, value) == 0); }
    void text(std::uint16_t key, const QString& text, bool utf8 = false) {
        done(key, utf8 ? link_.SetKeyTextUtf8(area_, key, text, WifiKey::TextField)
                       : link_.SetKeyText(area_, key, text, WifiKey::TextField));
    }
    void address(std::uint16_t key, const QString& dotted, bool dottedOrder) {
        const QByteArray bytes = addressBytes(dotted, dottedOrder);
        if (bytes.isEmpty()) { // the checks refuse this before; never send a made-up address
            failed = true;
            return;
        }
        done(key, link_.SetKeyBlock(area_, key, bytes));
    }
    bool failed = false;

private:
    void done(std::uint16_t key, bool written) {
        if (!written) failed = true;
        if (ack_ && !link_.WaitAck(key)) failed = true;
    }
    TDevNewPrt& link_;
    std::uint8_t area_;
    bool ack_;
};

} // namespace

namespace WifiKeyExchange {

Status read(TDevNewPrt& link, std::uint8_t area, const WifiSwitches& s, WifiValues* values) {
    LinkHold hold(link);
    if (!hold.status()) return hold.status();
    const bool complete = readAll(link, area, s, values);
    if (link.Driver) link.Driver->WifiRead = wifiRecord(*values, s); // also what came before a failure
    return complete ? Status::success() : readFailure();
}

Status write(TDevNewPrt& link, std::uint8_t area, const WifiSwitches& s, const WifiValues& v) {
    LinkHold hold(link);
    if (!hold.status()) return hold.status();
    // The record is taken before any setkey, so it exists even when the write fails.
    if (link.Driver) link.Driver->WifiWrite = wifiRecord(v, s);
    bool failed = false;
    if (s.unlock && link.UnlockParams() != 0) failed = true;
    Writer w(link, area, s.ack);
    // Wi-Fi counts as on only with a mode chosen; otherwise state 0 is sent and no other key.
    const bool on = v.on.value_or(false) && v.mode;
    w.byte(WifiKey::State, on ? modeCode(*v.mode, s.swapModes) : 0);
    if (on && *v.mode == WifiMode::AccessPoint) {
        // When the password-needed choice is fixed, Auth is always sent as 0 here.
        const bool needed = !s.passwordNeededFixed && v.passwordNeeded.value_or(false);
        w.text(WifiKey::ApName, v.apName.trimmed());
        w.byte(WifiKey::Auth, needed ? 1 : 0);
        w.address(WifiKey::ApIp, v.apIp, s.dottedAddresses);
        const bool authSent = s.apAuth && v.apAuth && s.apAuthCodeValid(*v.apAuth);
        // Auth is then written a second time, carrying the auth code after the password-needed
        // byte.
        if (authSent) w.byte(WifiKey::Auth, static_cast<std::uint8_t>(*v.apAuth));
        // The password goes when it is needed or when a non-open auth was sent. For example,
        // needed false with auth 3 still sends it.
        if (needed || (authSent && *v.apAuth != 0)) w.text(WifiKey::ApPassword, v.apPassword.trimmed());
    } else if (on) {
        // No DHCP choice is written as DHCP on.
        const bool dhcp = v.dhcp.value_or(true);
        w.text(WifiKey::StaName, v.staName.trimmed(), s.kind == WifiDialogKind::Full);
        w.byte(WifiKey::StaDhcp, dhcp ? 1 : 0);
        if (!dhcp && !s.staIpReadOnly) w.address(WifiKey::StaIp, v.staIp, s.dottedAddresses);
        if (!dhcp && s.gateway) w.address(WifiKey::StaGateway, v.staGateway, s.dottedAddresses);
        // A missing code or one outside 0 to 8 is skipped without marking the write failed.
        if (s.writeStaAuth && v.staAuth && *v.staAuth >= 0 && *v.staAuth <= 8)
            w.byte(WifiKey::Auth, static_cast<std::uint8_t>(*v.staAuth));
        w.text(WifiKey::StaPassword, v.staPassword.trimmed());
    }
    failed = failed || w.failed;
    // Without the save switch there is no drain, save or status wait, only the pause and the
    // reset.
    if (s.save) {
        link.DrainInput();
        if (link.SaveParams() != 0) failed = true;
        link.WaitStatus();
    }
    app().clock->sleep(500);
    if (link.ResetPrinter() != 0) failed = true;
    return failed ? Status::failure(QStringLiteral("_ParaSet_Fail")) : Status::success();
}

Status writeBasic(TDevNewPrt& link, std::uint8_t area, const WifiValues& v) {
    LinkHold hold(link);
    if (!hold.status()) return hold.status();
    WifiSwitches basic;
    basic.kind = WifiDialogKind::Basic;
    if (link.Driver) link.Driver->WifiWrite = wifiRecord(v, basic);
    const bool on = v.on.value_or(false) && v.mode;
    const auto address = [&](std::uint16_t key, const QString& dotted) {
        const QByteArray bytes = addressBytes(dotted, false);
        // An address that does not parse sends nothing and stops the chain.
        return !bytes.isEmpty() && link.SetKeyBlockAck(area, key, bytes);
    };
    const auto text = [&](std::uint16_t key, const QString& t) {
        return link.SetKeyTextAck(area, key, t.trimmed(), WifiKey::TextField);
    };
    // Every setkey here waits for its acknowledgement, and the && chains stop at the first
    // refusal, so later keys are not sent.
    bool ok = link.SetKey1Ack(area, WifiKey::State, on ? modeCode(*v.mode, false) : 0);
    if (ok && on && *v.mode == WifiMode::AccessPoint) {
        const bool needed = v.passwordNeeded.value_or(false);
        ok = text(WifiKey::ApName, v.apName) && link.SetKey1Ack(area, WifiKey::Auth, needed ? 1 : 0) &&
             address(WifiKey::ApIp, v.apIp) && (!needed || text(WifiKey::ApPassword, v.apPassword));
    } else if (ok && on) {
        const bool dhcp = v.dhcp.value_or(true);
        ok = text(WifiKey::StaName, v.staName) && link.SetKey1Ack(area, WifiKey::StaDhcp, dhcp ? 1 : 0) &&
             (dhcp || address(WifiKey::StaIp, v.staIp)) && text(WifiKey::StaPassword, v.staPassword);
    }
    // A refused key returns before the save, so nothing is saved and the printer is not reset.
    if (!ok) return Status::failure(QStringLiteral("_ParaSet_Fail"));
    // The results of save, drain and reset are ignored, so once every key was accepted the write
    // reports "_ParaSet_OK".
    link.SaveParams();
    link.DrainInput();
    link.ResetPrinter();
    Status done;
    done.key = QStringLiteral("_ParaSet_OK");
    return done;
}

Status restore(TDevNewPrt& link, WifiDialogKind kind, bool restoreEscListed) {
    // Non-basic dialogs on listed models whose driver uses protocol type 1 are refused here,
    // before the link is opened.
    if (kind != WifiDialogKind::Basic && restoreEscListed && link.Driver && link.Driver->ProtocolType == 1)
        return Status::failure(QStringLiteral("_Msg_WifiRestoreByEsc"));
    LinkHold hold(link);
    if (!hold.status()) return hold.status();
    const bool sent = kind == WifiDialogKind::Basic ? link.ResetWifiCommand() : link.ResetWifi();
    if (!sent) return Status::failure(QStringLiteral("_Err_WriteData"));
    app().clock->sleep(500);
    if (link.ResetPrinter() != 0) return Status::failure(QStringLiteral("_Err_WriteData"));
    return Status::success();
}

} // namespace WifiKeyExchange
