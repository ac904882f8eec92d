/*
 * Runs the key-command Wi-Fi dialog from the command line, with the same dialog choice, read,
 * checks and write sequence. Each entry point first refreshes the printer's basic info and then
 * calls chooseDialog, which maps the form type chosen for the current model to a dialog kind and
 * its switches, or to a refusal for every type other than 1, 2 and 5. read turns what
 * WifiKeyExchange::read returns into "key: value" lines and fields through Listing, and masks
 * passwords. write converts WriteArgs with valuesOf, checks the result, then runs the basic or the
 * full write sequence. The model, area and tables all come from the shared app() state.
 */
#include "WifiCommands.h"

#include "CliSession.h"
#include "SecretInput.h"

#include "app/PrinterActions.h"
#include "app/TOrvaVar.h"
#include "base/AppContext.h"
#include "catalogue/FormChoice.h"
#include "catalogue/FormNames.h"
#include "catalogue/ModelNames.h"
#include "device/TDevNewPrt.h"
#include "lang/PrintableText.h"
#include "main/FunctionDispatch.h"
#include "wireless/WifiChecks.h"
#include "wireless/WifiKeyExchange.h"
#include "wireless/WifiScan.h"

#include <QJsonArray>

#include <QJsonObject>
#include <variant>

namespace WifiCommands {
namespace {
// Stands in for every non-empty password, so the output shows whether a password is set without
// showing it.
const QString kMasked = QStringLiteral("********");

// Help is shown by default. Callers pass false when the options were right but the printer's
// dialog refuses them.
CommandResult usage(const QString& text, bool showHelp = true) {
    CommandResult r = CommandResult::failure(text, CommandResult::UsageError);
    r.showHelp = showHelp;
    return r;
}

// The dialog the Wi-Fi button opens for the selected printer, with its switches; a failure when it is
// none of the key dialogs or refuses this model.
struct Dialog {
    // The form class of the chosen dialog. Results name it through FormNames::shortName in their
    // "dialog" field.
    QString formClass;
    WifiSwitches switches;
    // Set when the dialog cannot be driven here. Every caller returns it before it reads or writes
    // anything on the printer.
    std::optional<CommandResult> refused;
};

// Reads the model and the ftn and permission tables from app(). So ReadPrtBasicInfo must run
// first, as each entry point here does.
Dialog chooseDialog() {
    Dialog d;
    const QString model = app().g.current.model;
    const int type = ChooseWifiForm(model, app().orva->ftn, app().orva->permissions).type;
    d.formClass = FunctionDispatch::wifiFormClass(type);
    WifiDialogKind kind;
    switch (type) {
    case 1:
        kind = WifiDialogKind::Basic;
        break;
    case 2:
        kind = WifiDialogKind::Standard;
        break;
    case 5:
        kind = WifiDialogKind::Full;
        break;
    default:
        // Types 3 and 4 are among those refused here. WifiTextCommands handles them, and `wifi
        // scan` reaches this refusal for them.
        d.refused = usage(QStringLiteral("the Wi-Fi dialog of %1 (%2) works over text commands, which "
                                         "prtutil wifi does not offer")
                              .arg(model, FormNames::shortName(d.formClass)),
                          false);
        return d;
    }
    // The Full kind is only for KV-RK10. Other models get a plain failure with the language-table
    // text, not a usage error. The switches are still computed, but callers return the refusal
    // first.
    if (kind == WifiDialogKind::Full && model != ModelName::KV_RK10())
        d.refused = CommandResult::failure(LangText(QStringLiteral("Lang_All_00210257_11"))
                                               .replace(QLatin1String("{0}"), ModelName::KV_RK10()));
    const PermissionValues& permissions = app().orva->permissions;
    // The switches depend on the kind, the model, the capabilities, a lookup of each permission by
    // name, and the area cut to one byte.
    d.switches = WifiSwitches::of(
        kind, model, app().orva->capabilities, [&](const QString& n) { return permissions.value(n); },
        std::uint8_t(app().g.area));
    return d;
}

// Gives an empty text for an unknown value. For example, onOff(true, "yes", "no") gives "yes", and
// onOff(nullopt, ...) gives "".
QString onOff(std::optional<bool> b, const char* on, const char* off) {
    return b ? QString::fromLatin1(*b ? on : off) : QString();
}
// Gives an empty text when there is no value, or the decimal number otherwise.
QString number(std::optional<int> n) {
    return n ? QString::number(*n) : QString();
}
QString masked(const QString& password) {
    return password.isEmpty() ? QString() : kMasked;
}

// What the dialog reads, in its order, as "key: value" lines and JSON fields.
class Listing {
public:
    // Each setting goes out twice: once as a printable line in listing order and once as a named
    // field for JSON output.
    void add(const QString& key, const QString& value) {
        result.lines << key + QStringLiteral(": ") + value;
        result.fields.insert(key, value);
    }
    CommandResult result;
};
} // namespace

CommandResult read(CliSession& session) {
    ReadPrtBasicInfo(session.link());
    const Dialog d = chooseDialog();
    if (d.refused) return *d.refused;
    const WifiSwitches& s = d.switches;
    WifiValues v;
    // A failed exchange ends the command with its status, and nothing is listed.
    if (Status st = WifiKeyExchange::read(session.link(), std::uint8_t(app().g.area), s, &v); !st)
        return CommandResult::failure(st);

    Listing out;
    out.add(QStringLiteral("dialog"), FormNames::shortName(d.formClass));
    // Only the Full dialog reads the module's MAC and version.
    if (s.kind == WifiDialogKind::Full) {
        out.add(QStringLiteral("mac"), v.mac);
        out.add(QStringLiteral("version"), v.version);
    }
    out.add(QStringLiteral("state"), onOff(v.on, "on", "off"));
    out.add(QStringLiteral("mode"),
            v.mode ? QString::fromLatin1(*v.mode == WifiMode::Station ? "sta" : "ap") : QString());
    out.add(QStringLiteral("sta.ssid"), v.staName);
    out.add(QStringLiteral("sta.dhcp"), onOff(v.dhcp, "on", "off"));
    // Keys that the switches rule out are left out of the listing, rather than listed as empty.
    if (!s.staIpReadOnly) out.add(QStringLiteral("sta.ip"), v.staIp);
    if (s.gateway) out.add(QStringLiteral("sta.gateway"), v.staGateway);
    if (s.readStaAuth) out.add(QStringLiteral("sta.auth"), number(v.staAuth));
    out.add(QStringLiteral("sta.password"), masked(v.staPassword));
    out.add(QStringLiteral("ap.ssid"), v.apName);
    out.add(QStringLiteral("ap.password-needed"), onOff(v.passwordNeeded, "yes", "no"));
    out.add(QStringLiteral("ap.ip"), v.apIp);
    // The Basic dialog never lists ap.auth, even when apAuth is set.
    if (s.kind != WifiDialogKind::Basic && s.apAuth) out.add(QStringLiteral("ap.auth"), number(v.apAuth));
    out.add(QStringLiteral("ap.password"), masked(v.apPassword));
    return out.result;
}

namespace {
// The values to write from the options, or the usage error of an option the dialog or mode lacks.
std::variant<WifiValues, CommandResult> valuesOf(const WriteArgs& a, const WifiSwitches& s) {
    const bool basic = s.kind == WifiDialogKind::Basic;
    const auto lacks = [](const char* option) {
        return usage(QStringLiteral("%1 is not a setting here").arg(QLatin1String(option)));
    };
    WifiValues v;
    // This is true only for an explicit --state off, because an unset optional does not compare
    // equal to false.
    if (a.on == false) {
        // Switching off takes nothing else. Any other option given, including --password-stdin, is
        // refused.
        if (!a.mode.isEmpty() || !a.ssid.isEmpty() || a.dhcp || !a.ip.isEmpty() || !a.gateway.isEmpty() ||
            a.pwdNeeded || a.auth || a.password)
            return usage(QStringLiteral("--state off takes no other setting"));
        v.on = false;
        return v;
    }
    // A --mode implies on. Without one, the state follows --state and stays unset when that is
    // absent too.
    if (!a.mode.isEmpty())
        v.on = true;
    else
        v.on = a.on;
    if (a.mode == QLatin1String("ap")) {
        v.mode = WifiMode::AccessPoint;
        // Station-only options, and settings that these switches fix or lack, are refused before
        // any value is copied.
        if (a.dhcp) return lacks("--dhcp");
        if (!a.gateway.isEmpty()) return lacks("--gateway");
        if (a.pwdNeeded && s.passwordNeededFixed) return lacks("--password-needed");
        if (a.auth && (basic || !s.apAuth)) return lacks("--auth");
        v.apName = a.ssid;
        v.apIp = a.ip;
        v.passwordNeeded = a.pwdNeeded;
        v.apAuth = a.auth;
        // Without --password-stdin, the password written is empty.
        v.apPassword = a.password.value_or(QString());
    } else if (a.mode == QLatin1String("sta")) {
        v.mode = WifiMode::Station;
        // --password-needed belongs only to the access point, so it is always refused in station
        // mode.
        if (a.pwdNeeded) return lacks("--password-needed");
        if (!a.ip.isEmpty() && s.staIpReadOnly) return lacks("--ip");
        if (!a.gateway.isEmpty() && (basic || !s.gateway)) return lacks("--gateway");
        if (a.auth && (basic || !s.writeStaAuth)) return lacks("--auth");
        v.staName = a.ssid;
        v.dhcp = a.dhcp;
        v.staIp = a.ip;
        v.staGateway = a.gateway;
        v.staAuth = a.auth;
        v.staPassword = a.password.value_or(QString());
    }
    // Without --mode, only v.on is filled, and the other options are not copied into v.
    return v;
}
} // namespace

CommandResult write(CliSession& session, const WriteArgs& args) {
    ReadPrtBasicInfo(session.link());
    const Dialog d = chooseDialog();
    if (d.refused) return *d.refused;
    auto values = valuesOf(args, d.switches);
    // A usage error from valuesOf ends the command before any check or write.
    if (auto* r = std::get_if<CommandResult>(&values)) return *r;
    const WifiValues& v = std::get<WifiValues>(values);

    const bool basic = d.switches.kind == WifiDialogKind::Basic;
    // The Basic dialog has its own check, and the others are checked against the switches. A
    // failed check is a usage error shown without help.
    if (auto f = basic ? checkWifiBasicWrite(v) : checkWifiWrite(v, d.switches))
        return usage(f->message, false);

    const std::uint8_t area = std::uint8_t(app().g.area);
    // Basic writes through writeBasic, without the switches. The other kinds use the full
    // sequence, which takes the switches.
    const Status st = basic ? WifiKeyExchange::writeBasic(session.link(), area, v)
                            : WifiKeyExchange::write(session.link(), area, d.switches, v);
    if (!st) return CommandResult::failure(st);
    CommandResult r;
    // Success gives the language table's confirmation line and the dialog's name as a field.
    r.lines << LangText(QStringLiteral("_ParaSet_OK"));
    r.fields.insert(QStringLiteral("dialog"), FormNames::shortName(d.formClass));
    return r;
}

CommandResult restore(CliSession& session, bool confirmed) {
    // Refused before the printer is touched. The wifi group checks --yes itself and passes true.
    if (!confirmed)
        return usage(QStringLiteral("wifi restore resets the Wi-Fi module to its factory settings: "
                                    "confirm with --yes"));
    ReadPrtBasicInfo(session.link());
    const Dialog d = chooseDialog();
    if (d.refused) return *d.refused;
    // Tells whether the model's function table lists the ESC restore entry. The restore sequence
    // receives this flag along with the dialog kind.
    const bool escListed =
        app().orva->ftn.test(app().g.current.model, QStringLiteral("FTNNo_WifiSet_0_RestoreFEsc"));
    const Status st = WifiKeyExchange::restore(session.link(), d.switches.kind, escListed);
    if (!st) return CommandResult::failure(st);
    CommandResult r;
    r.lines << LangText(QStringLiteral("_ParaSet_OK"));
    r.fields.insert(QStringLiteral("dialog"), FormNames::shortName(d.formClass));
    return r;
}

CommandResult scan(CliSession& session) {
    ReadPrtBasicInfo(session.link());
    const Dialog d = chooseDialog();
    if (d.refused) return *d.refused;
    // Only the Full dialog has a scan, so other kinds are refused as a usage error without help.
    if (d.switches.kind != WifiDialogKind::Full)
        return usage(QStringLiteral("the Wi-Fi dialog of %1 (%2) has no scan")
                         .arg(app().g.current.model, FormNames::shortName(d.formClass)),
                     false);
    std::optional<std::vector<TObj_Ult_WifiA>> found;
    bool replied = false;
    if (const Status st = WifiScan::run(session.link(), &found, &replied); !st)
        return CommandResult::failure(st);
    // No reply is a read failure. A reply that brought no list gives zero networks and an empty
    // "networks" array.
    if (!replied) return CommandResult::failure(LangText(QStringLiteral("_Err_ReadData")));
    CommandResult r;
    QJsonArray networks;
    for (const TObj_Ult_WifiA& n : found.value_or(std::vector<TObj_Ult_WifiA>{})) {
        // Names are escaped for the text lines, while the JSON array keeps them unchanged.
        r.lines << PrintableText::escaped(n.name) + QLatin1Char('\t') + PrintableText::escaped(n.auth);
        networks.append(QJsonObject{{QStringLiteral("ssid"), n.name}, {QStringLiteral("auth"), n.auth}});
    }
    r.fields.insert(QStringLiteral("networks"), networks);
    return r;
}

std::optional<QString> passwordLine(std::FILE* in, QString* error) {
    // The prompt appears only when standard input is a terminal, and a too-long line comes back as
    // nullopt with *error set.
    return SecretInput::readLine(in, QStringLiteral("Wi-Fi password: "), error);
}

} // namespace WifiCommands
