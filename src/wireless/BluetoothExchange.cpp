/*
 * Carries the Bluetooth settings between a BtValues and the printer's parameter keys in the given
 * area. Each entry point first takes a LinkHold and returns the open failure before touching any
 * key. read stops at the first failing read in readAll. write runs its whole setkey sequence and
 * gathers every failure into one flag. restore asks the module for its factory settings. write and
 * restore both finish with a pause and a printer reset.
 */
#include "wireless/BluetoothExchange.h"

#include "base/AppContext.h"
#include "base/Clock.h"
#include "device/TDevNewPrt.h"
#include "wireless/LinkHold.h"

namespace {

// One-byte keys: nullopt when no byte came; false when the getkey itself failed.
bool readByte(TDevNewPrt& link, std::uint8_t area, std::uint16_t key, std::optional<std::uint8_t>* value) {
    std::uint8_t b = 0;
    const int n = link.GetKey1(area, key, &b);
    *value = n == 1 ? std::optional<std::uint8_t>(b) : std::nullopt;
    // A negative count means the getkey itself failed. A count of 0 leaves the value empty, yet
    // still returns true.
    return n >= 0;
}
bool readText(TDevNewPrt& link, std::uint8_t area, std::uint16_t key, QString* text) {
    // A reply of 1 with empty text also fails, so a blank name or PIN on the printer ends the
    // read.
    return link.GetKeyText(area, key, BtKey::TextField, text) == 1 && !text->isEmpty();
}

bool readAll(TDevNewPrt& link, std::uint8_t area, const BtSwitches& s, BtValues* v) {
    std::optional<std::uint8_t> b;
    if (!readByte(link, area, BtKey::State, &b)) return false;
    // Only the state tolerates a missing byte: v->on then keeps what it already held.
    if (b) v->on = *b != 0;
    if (!readText(link, area, BtKey::Name, &v->name) || !readText(link, area, BtKey::Pin, &v->pin))
        return false;
    if (!readByte(link, area, BtKey::SimplePairing, &b) || !b) return false;
    v->simplePairing = simplePairingOn(*b, s.rk10Codes);
    if (!readByte(link, area, BtKey::Applet, &b) || !b) return false;
    v->applet = *b != 0;
    if (!readByte(link, area, BtKey::MultiLink, &b) || !b) return false;
    v->multiLink = *b != 0;
    return true;
}

} // namespace

namespace BluetoothExchange {

Status read(TDevNewPrt& link, std::uint8_t area, const BtSwitches& s, BtValues* values) {
    LinkHold hold(link);
    if (!hold.status()) return hold.status();
    return readAll(link, area, s, values) ? Status::success()
                                          : Status::failure(QStringLiteral("_Err_ReadData"));
}

Status write(TDevNewPrt& link, std::uint8_t area, const BtSwitches& s, const BtValues& v) {
    LinkHold hold(link);
    if (!hold.status()) return hold.status();
    bool failed = false;
    const auto done = [&](std::uint16_t key, bool written) {
        if (!written) failed = true;
        // The acknowledgement is awaited whether or not the setkey succeeded, and a refusal fails
        // the write even after a successful setkey.
        if (s.ack && !link.WaitAck(key)) failed = true;
    };
    if (s.unlock && link.UnlockParams() != 0) failed = true;
    link.DrainInput(); // what the printer still had to say would be taken for the first acknowledgement
    const bool on = v.on.value_or(false);
    done(BtKey::State, link.SetKey1(area, BtKey::State, on ? 1 : 0) == 0);
    if (on) {
        const QString pin = v.pin.trimmed();
        done(BtKey::Name, link.SetKeyText(area, BtKey::Name, v.name.trimmed(), BtKey::TextField));
        // An empty trimmed PIN is not sent, but it still goes through done: it fails the write and
        // still waits for an acknowledgement.
        done(BtKey::Pin, !pin.isEmpty() && link.SetKeyText(area, BtKey::Pin, pin, int(pin.size())));
        done(BtKey::SimplePairing,
             link.SetKey1(area, BtKey::SimplePairing,
                          simplePairingCode(v.simplePairing.value_or(false), s.rk10Codes)) == 0);
        done(BtKey::Applet, link.SetKey1(area, BtKey::Applet, v.applet.value_or(false) ? 1 : 0) == 0);
        done(BtKey::MultiLink,
             link.SetKey1(area, BtKey::MultiLink, v.multiLink.value_or(false) ? 1 : 0) == 0);
    }
    link.DrainInput();
    if (link.SaveParams() != 0) failed = true;
    if (s.saveStatus) link.WaitStatus();
    app().clock->sleep(500);
    if (link.ResetPrinter() != 0) failed = true;
    return failed ? Status::failure(QStringLiteral("_ParaSet_Fail")) : Status::success();
}

Status restore(TDevNewPrt& link) {
    LinkHold hold(link);
    if (!hold.status()) return hold.status();
    if (!link.ResetBluetooth()) return Status::failure(QStringLiteral("_Err_WriteData"));
    app().clock->sleep(500);
    if (link.ResetPrinter() != 0) return Status::failure(QStringLiteral("_Err_WriteData"));
    return Status::success();
}

} // namespace BluetoothExchange
