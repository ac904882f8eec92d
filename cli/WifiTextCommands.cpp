/*
 * Drives the Wi-Fi dialogs that use text commands, form types 3 and 4, from the command line.
 * dialog() maps the form type chosen for the current model to a WifiTextDialog, and handles()
 * tells the wifi group whether to come here. Every entry point first refreshes the printer's basic
 * info. read lists the values from WifiTextExchange::read with the password masked. write checks
 * WriteArgs per mode before it builds WifiTextValues, and restore and port run their single
 * exchange. A successful write, restore or port reports the dialog's done message through done().
 * When dialog() finds no text dialog, read, write and restore fall back to Mobile.
 */
#include "WifiTextCommands.h"

#include "CliSession.h"

#include "app/PrinterActions.h"
#include "app/TOrvaVar.h"
#include "base/AppContext.h"
#include "catalogue/FormChoice.h"
#include "catalogue/FormNames.h"
#include "wireless/WifiTextExchange.h"

namespace WifiTextCommands {
namespace {
// Shown for a non-empty password. An empty one stays empty, so a set password can be told from an
// unset one.
const QString kMasked = QStringLiteral("********");

CommandResult usage(const QString& text, bool showHelp = true) {
    CommandResult r = CommandResult::failure(text, CommandResult::UsageError);
    r.showHelp = showHelp;
    return r;
}

// Form type 3 is the KV-VN15 dialog and 4 is Mobile. Every other type gives nullopt, which sends
// the caller to the key-command path.
std::optional<WifiTextDialog> dialog() {
    switch (ChooseWifiForm(app().g.current.model, app().orva->ftn, app().orva->permissions).type) {
    case 3:
        return WifiTextDialog::KvVn15;
    case 4:
        return WifiTextDialog::Mobile;
    default:
        return std::nullopt;
    }
}

// The outcome of a write or reset: the dialog's success message, one line per line of it.
CommandResult done(WifiTextDialog d, const QString& message) {
    CommandResult r;
    // Splits the message at CR LF. For example, "A\r\nB" gives two lines, while the "message"
    // field keeps the whole text.
    r.lines = message.split(QStringLiteral("\r\n"));
    r.fields.insert(QStringLiteral("dialog"), FormNames::shortName(wifiTextDialogClass(d)));
    r.fields.insert(QStringLiteral("message"), message);
    return r;
}

class Listing {
public:
    // Each setting goes out both as a printable "key: value" line and as a named field.
    void add(const QString& key, const QString& value) {
        result.lines << key + QStringLiteral(": ") + value;
        result.fields.insert(key, value);
    }
    CommandResult result;
};
} // namespace

bool handles() {
    return dialog().has_value();
}

CommandResult read(CliSession& session) {
    ReadPrtBasicInfo(session.link());
    const WifiTextDialog d = dialog().value_or(WifiTextDialog::Mobile);
    const WifiTextExchange::ReadOutcome r = WifiTextExchange::read(d);
    if (!r.status) return CommandResult::failure(r.status);
    const WifiTextValues& v = r.values;
    Listing out;
    out.add(QStringLiteral("dialog"), FormNames::shortName(wifiTextDialogClass(d)));
    out.add(QStringLiteral("mac"), v.mac);
    out.add(QStringLiteral("version"), v.version);
    // A mode that is neither Station nor AccessPoint is listed as empty, just like an unread one.
    const QString mode = !v.mode                                ? QString()
                         : *v.mode == WifiTextItem::Station     ? QStringLiteral("sta")
                         : *v.mode == WifiTextItem::AccessPoint ? QStringLiteral("ap")
                                                                : QString();
    out.add(QStringLiteral("mode"), mode);
    out.add(QStringLiteral("ssid"), v.staName);
    out.add(QStringLiteral("password"), v.staPassword.isEmpty() ? QString() : kMasked);
    const QString dhcp = !v.dhcp                                ? QString()
                         : *v.dhcp == WifiTextItem::DhcpEnable  ? QStringLiteral("on")
                         : *v.dhcp == WifiTextItem::DhcpDisable ? QStringLiteral("off")
                                                                : QString();
    out.add(QStringLiteral("dhcp"), dhcp);
    out.add(QStringLiteral("ip"), v.staIp);
    // An unread channel is empty. A read one is shown by looking up its index in the channel list.
    out.add(QStringLiteral("channel"), v.channelRead ? WifiTextItem::channels().value(v.channel) : QString());
    // Success means the printer answered: a read that brought no value at all is a failure.
    if (v.mac.isEmpty() && v.version.isEmpty() && !v.mode && v.staName.isEmpty() && v.staPassword.isEmpty() &&
        !v.dhcp && v.staIp.isEmpty() && !v.channelRead)
        return CommandResult::failure(LangText(QStringLiteral("_Err_ReadData")));
    // The printer did not confirm that it loaded its parameters; the dialog says so and still reads.
    if (r.unconfirmed) out.result.warnings << LangText(QStringLiteral("_Err_ReadData"));
    return out.result;
}

CommandResult write(CliSession& session, const WriteArgs& a) {
    ReadPrtBasicInfo(session.link());
    const WifiTextDialog d = dialog().value_or(WifiTextDialog::Mobile);
    // Options that only key dialogs have are refused first, and only the first one collected is
    // named.
    if (!a.lacking.isEmpty())
        return usage(QStringLiteral("%1 is not a setting of %2")
                         .arg(a.lacking.first(), FormNames::shortName(wifiTextDialogClass(d))));
    const auto need = [](const char* option) {
        return usage(QStringLiteral("%1 is needed here").arg(QLatin1String(option)));
    };
    const auto lacks = [](const char* option) {
        return usage(QStringLiteral("%1 is not a setting of this mode").arg(QLatin1String(option)));
    };
    // The required options are checked in this order: mode, SSID, then password.
    if (a.mode.isEmpty()) return need("--mode");
    if (a.ssid.isEmpty()) return need("--ssid");
    if (!a.password) return need("--password-stdin");
    // Any mode other than "sta" is handled as the access point. The wifi group lets only "sta" and
    // "ap" through.
    const bool station = a.mode == QLatin1String("sta");
    WifiTextValues v;
    if (station) {
        if (!a.channel.isEmpty()) return lacks("--channel");
        // A station needs --dhcp. With DHCP on, --ip is refused, and with it off, --ip is
        // required.
        if (!a.dhcp) return need("--dhcp");
        if (*a.dhcp && !a.ip.isEmpty()) return lacks("--ip");
        if (!*a.dhcp && a.ip.isEmpty()) return need("--ip");
        v.staName = a.ssid;
        v.staPassword = *a.password;
        v.dhcp = *a.dhcp ? WifiTextItem::DhcpEnable : WifiTextItem::DhcpDisable;
        v.staIp = a.ip;
    } else {
        if (a.dhcp) return lacks("--dhcp");
        if (a.ip.isEmpty()) return need("--ip");
        if (a.channel.isEmpty()) return need("--channel");
        // The channel text must match an entry of the list exactly. For example, "12" is not
        // found, gives -1 and is refused.
        const int channel = WifiTextItem::channels().indexOf(a.channel);
        if (channel < 0) return usage(QStringLiteral("--channel takes 1 to 11"));
        v.apName = a.ssid;
        v.apPassword = *a.password;
        v.apIp = a.ip;
        v.channel = channel;
    }
    const int mode = station ? WifiTextItem::Station : WifiTextItem::AccessPoint;
    // A failed check is a usage error shown without help, because the options themselves were well
    // formed.
    if (const auto f = checkWifiTextWrite(v, mode)) return usage(f->message, false);
    if (const Status s = WifiTextExchange::write(d, v, mode); !s) return CommandResult::failure(s);
    return done(d, wifiTextDoneMessage(app().g.current.model));
}

CommandResult restore(CliSession& session) {
    ReadPrtBasicInfo(session.link());
    const WifiTextDialog d = dialog().value_or(WifiTextDialog::Mobile);
    // The restore exchange takes no dialog, so d only names the dialog in the result.
    if (const Status s = WifiTextExchange::restore(); !s) return CommandResult::failure(s);
    return done(d, wifiTextDoneMessage(app().g.current.model));
}

CommandResult port(CliSession& session, bool on) {
    ReadPrtBasicInfo(session.link());
    // Comparing the optional with KvVn15 also refuses printers that have no text dialog at all,
    // since nullopt never equals KvVn15.
    if (dialog() != WifiTextDialog::KvVn15)
        return usage(QStringLiteral("the Wi-Fi port switch is only in %1")
                         .arg(wifiTextDialogClass(WifiTextDialog::KvVn15)),
                     false);
    if (const Status s = WifiTextExchange::switchPort(on); !s) return CommandResult::failure(s);
    return done(WifiTextDialog::KvVn15, wifiTextDoneMessage(app().g.current.model, false));
}

} // namespace WifiTextCommands
