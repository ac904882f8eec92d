/*
 * Implements the command line's Bluetooth read, write and factory restore, and the print head
 * length, on the session's selected printer. Each command first calls ReadPrtBasicInfo on the
 * session's link. It then checks, from the model's feature list, that the model's window offers
 * the function. Only after that does it talk to the printer through BluetoothExchange or
 * HeadLength. Results carry both human lines and same-named JSON fields, and a failed exchange
 * keeps its Status text and detail.
 */
#include "BluetoothCommands.h"

#include "CliSession.h"
#include "SecretInput.h"

#include "app/PrinterActions.h"
#include "app/TOrvaVar.h"
#include "base/AppContext.h"
#include "device/TDevNewPrt.h"
#include "wireless/AdvancedPanel.h"
#include "wireless/BluetoothExchange.h"
#include "wireless/HeadLength.h"

namespace BluetoothCommands {
namespace {

// Usage errors show the command's help by default; refusals about the model itself pass false,
// because no other arguments would help.
CommandResult usage(const QString& text, bool showHelp = true) {
    CommandResult r = CommandResult::failure(text, CommandResult::UsageError);
    r.showHelp = showHelp;
    return r;
}
// True when the current model's feature list enables the advanced settings panel; both the
// Bluetooth refusal and head-length depend on it.
bool panelShown() {
    return app().orva->ftn.test(app().g.current.model, QStringLiteral("FTNNo_AdvancedSettings_0"));
}
// The main window's Bluetooth button, or the advanced panel's.
std::optional<CommandResult> refusedBluetooth() {
    const QString model = app().g.current.model;
    const TFTNVar& ftn = app().orva->ftn;
    if (ftn.test(model, QStringLiteral("FTNNo_Bluetooth_0_SetBTFun2")) ||
        (panelShown() && AdvancedPanel::buttonsFor(model, ftn).bluetooth))
        return std::nullopt;
    return usage(QStringLiteral("%1 offers no Bluetooth settings").arg(model), false);
}
BtSwitches switches() {
    return BtSwitches::of(app().g.current.model, app().orva->capabilities, std::uint8_t(app().g.area));
}
// An unset optional gives an empty string, so a setting the exchange left unset prints as "key: "
// with no value.
QString onOff(std::optional<bool> b, const char* on, const char* off) {
    return b ? QString::fromLatin1(*b ? on : off) : QString();
}
// Each value goes to both outputs: the "key: value" line and a JSON field of the same key.
void add(CommandResult& r, const QString& key, const QString& value) {
    r.lines << key + QStringLiteral(": ") + value;
    r.fields.insert(key, value);
}
} // namespace

CommandResult read(CliSession& session, bool showPin) {
    ReadPrtBasicInfo(session.link());
    // Checked after ReadPrtBasicInfo, since the refusal judges app().g.current.model.
    if (auto refused = refusedBluetooth()) return *refused;
    BtValues v;
    if (const Status st = BluetoothExchange::read(session.link(), std::uint8_t(app().g.area), switches(), &v);
        !st)
        return CommandResult::failure(st);
    CommandResult r;
    add(r, QStringLiteral("state"), onOff(v.on, "on", "off"));
    add(r, QStringLiteral("name"), v.name);
    // The JSON field gets the same mask as the line, so --json alone never reveals the PIN.
    add(r, QStringLiteral("pin"), showPin ? v.pin : QStringLiteral("********"));
    add(r, QStringLiteral("simple-pairing"), onOff(v.simplePairing, "on", "off"));
    add(r, QStringLiteral("applet"), onOff(v.applet, "on", "off"));
    add(r, QStringLiteral("multi-link"), onOff(v.multiLink, "yes", "no"));
    return r;
}

CommandResult write(CliSession& session, const WriteArgs& a) {
    // The argument checks come before any printer traffic: --state off --name X, for example,
    // fails here as a usage error without reading the printer.
    if (!a.on) return usage(QStringLiteral("--state on|off is needed"));
    if (!*a.on && (a.nameGiven || a.simplePairing || a.applet || a.multiLink || a.pin))
        return usage(QStringLiteral("--state off takes no other setting"));
    if (*a.on && !a.pin) return usage(QStringLiteral("--state on needs the PIN from --pin-stdin"));
    ReadPrtBasicInfo(session.link());
    if (auto refused = refusedBluetooth()) return *refused;
    BtValues v;
    v.on = a.on;
    v.name = a.name;
    // With --state off no PIN is given, so an empty string is stored.
    v.pin = a.pin.value_or(QString());
    v.simplePairing = a.simplePairing;
    v.applet = a.applet;
    v.multiLink = a.multiLink;
    // A value that checkBtWrite refuses becomes a usage error without the help.
    if (const auto f = checkBtWrite(v)) return usage(f->message, false);
    const Status st = BluetoothExchange::write(session.link(), std::uint8_t(app().g.area), switches(), v);
    if (!st) return CommandResult::failure(st);
    CommandResult r;
    r.lines << LangText(QStringLiteral("_ParaSet_OK"));
    return r;
}

CommandResult restore(CliSession& session, bool confirmed) {
    // Without --yes the command stops here, before the printer is contacted.
    if (!confirmed)
        return usage(QStringLiteral("bt restore resets the Bluetooth module to its factory settings: "
                                    "confirm with --yes"));
    ReadPrtBasicInfo(session.link());
    if (auto refused = refusedBluetooth()) return *refused;
    if (const Status st = BluetoothExchange::restore(session.link()); !st) return CommandResult::failure(st);
    CommandResult r;
    r.lines << LangText(QStringLiteral("_ParaSet_OK"));
    return r;
}

CommandResult headLength(CliSession& session) {
    ReadPrtBasicInfo(session.link());
    const QString model = app().g.current.model;
    // Unlike Bluetooth, there is no main-window alternative: the panel must be shown and offer the
    // head-length button.
    if (!panelShown() || !AdvancedPanel::buttonsFor(model, app().orva->ftn).headLength)
        return usage(QStringLiteral("%1 offers no print head length").arg(model), false);
    QString text;
    std::int64_t count = 0;
    if (const Status st = HeadLength::read(model, &text, &count); !st) return CommandResult::failure(st);
    CommandResult r;
    r.lines << text;
    r.fields.insert(QStringLiteral("text"), text);
    // qint64 keeps the count a JSON integer; the text goes to both the line and the "text" field.
    r.fields.insert(QStringLiteral("mileage"), qint64(count));
    return r;
}

std::optional<QString> pinLine(std::FILE* in, QString* error) {
    return SecretInput::readLine(in, QStringLiteral("Bluetooth PIN: "), error);
}

} // namespace BluetoothCommands
