/*
 * Derives the Bluetooth dialog's model switches, converts simple pairing between a bool and the
 * key's byte, and checks the values before a write. The checks run in the dialog's field order.
 * They return the first failure with its control name and a message built from language texts.
 */
#include "wireless/BluetoothSettings.h"

#include "base/AppContext.h"
#include "catalogue/FixedLists.h"
#include "catalogue/ModelNames.h"
#include "diag/TextHelpers.h"
#include "lang/AnsiCodec.h"

#include <algorithm>

namespace {
QString text(const char* key) {
    return LangText(QString::fromLatin1(key));
}
// The language file stores the blank between two "1" characters so that it survives trimming.
QString space() {
    return text("Lang_Word_Space").remove(QLatin1Char('1'));
}
BtCheckFailure fail(const char* control, const QString& message) {
    return {QString::fromLatin1(control), message};
}
bool allDigits(const QString& t) {
    return std::all_of(t.begin(), t.end(), [](QChar c) { return c >= '0' && c <= '9'; });
}
} // namespace

BtSwitches BtSwitches::of(const QString& model, const ModelCapabilities& caps, std::uint8_t area) {
    BtSwitches s;
    s.rk10Codes = model == ModelName::KV_RK10();
    // Unlocking needs both the capability value 1 and a write to area 0.
    s.unlock = caps.unlockBeforeWrite == 1 && area == 0;
    s.ack = caps.ackSetKey == 2;
    s.saveStatus = caps.saveZoneAfterWrite == 1;
    return s;
}

std::uint8_t simplePairingCode(bool on, bool rk10Codes) {
    // Worked: on KV-RK10 (rk10Codes true), on gives 1 and off gives 0. On other models, on gives 0
    // and off gives 1, because the result is on == rk10Codes.
    return on == rk10Codes ? 1 : 0;
}

bool simplePairingOn(std::uint8_t code, bool rk10Codes) {
    // Any byte other than the model's on code reads as off, for example 2 on either kind of model.
    return code == simplePairingCode(true, rk10Codes);
}

std::optional<BtCheckFailure> checkBtWrite(const BtValues& v) {
    if (!v.on) return fail("cmbBtState", text("Lang_PSelect") + space() + text("Lang_All_00210129_24"));
    // With Bluetooth off nothing else is checked, because write then sends only the state.
    if (!*v.on) return std::nullopt;
    const QString name = v.name.trimmed();
    const QString enterName = text("Lang_PInput") + space() + text("Lang_Word_BtName");
    if (name.isEmpty()) return fail("edtBtName", enterName);
    const QString notCarried = codePageCheck(text("Lang_Word_BtName"), name, AnsiCodec::codePage());
    if (!notCarried.isEmpty()) return fail("edtBtName", notCarried);
    // Written as single-byte text: more bytes than characters would be cut in the key's field.
    if (name.size() > BtKey::NameMax ||
        AnsiCodec::encode(name, AnsiCodec::codePage()).size() > BtKey::NameMax)
        return fail("edtBtName", text("_E_ITW"));
    const QString pin = v.pin.trimmed();
    if (pin.size() != BtKey::PinLength || !allDigits(pin))
        return fail("edtBtPwd",
                    text("Lang_BtPwdNums").replace(QLatin1String("{0}"), QString::number(BtKey::PinLength)) +
                        text("Lang_Word_Exclamation"));
    if (!v.simplePairing)
        return fail("cmbBtSimplePairing", text("Lang_PSelect") + space() + text("Lang_Word_SimplePairing"));
    return std::nullopt;
}
