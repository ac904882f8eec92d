/*
 * Runs the testers' Wi-Fi commands over the printer link: a one-byte mode read, a read of the
 * module's text values into the debug log, and a write of test values loaded from an INI file.
 * Each command holds the port through PortHold for its whole run. set02 encodes every value before
 * opening, so a value that cannot be sent stops it with nothing written. Confirmations are polled
 * once per second.
 */
#include "wireless/WifiTestMenu.h"

#include "base/AppContext.h"
#include "device/KeyProtocol.h"
#include "device/TDevNewPrt.h"
#include "diag/TGlobalVar.h"
#include "diag/Waits.h"
#include "lang/AnsiCodec.h"
#include "lang/IniFile.h"

#include <optional>

namespace {
constexpr int kWaitMs = 1000;
constexpr int kSetTries = 6;
constexpr int kStatusCapacity = 64;
const QString kMasked = QStringLiteral("********");

// Opens the link when it is closed and closes it at the end only then.
class PortHold {
public:
    // opened_ is taken before opening, so Close runs only when this hold tried to open, including
    // after a failed TryOpen.
    explicit PortHold(TDevNewPrt& link) : link_(link), opened_(!link.IsOpen) {
        if (opened_) status_ = link.TryOpen();
    }
    ~PortHold() {
        if (opened_) link_.Close();
    }
    const Status& status() const { return status_; }

private:
    TDevNewPrt& link_;
    bool opened_;
    Status status_;
};

Status readFailure() {
    return Status::failure(QStringLiteral("_Err_ReadData"));
}

// A value as the printer gets it: ANSI bytes, never with a quote or line break that would end the
// command early.
std::optional<QByteArray> wireValue(const QString& text) {
    if (text.contains(QLatin1Char('"')) || text.contains(QLatin1Char('\r')) ||
        text.contains(QLatin1Char('\n')))
        return std::nullopt;
    AnsiCodec::Encoded e = AnsiCodec::encodeChecked(text, AnsiCodec::codePage());
    return e.ok() ? std::optional<QByteArray>(e.bytes) : std::nullopt;
}

void log(const QString& line) {
    if (app().globalVar) app().globalVar->log(line);
}
} // namespace

WifiTestValues WifiTestValues::load(const QString& debugRoot) {
    WifiTestValues v;
    const QString path = debugRoot + fileName();
    const auto take = [&](const char* key, QString* value) {
        const QString read = IniFile::read(path, QStringLiteral("Set02"), QLatin1String(key));
        // An empty INI value keeps the default, so a key set to nothing cannot clear a value.
        if (!read.isEmpty()) *value = read;
    };
    take("Mode", &v.mode);
    take("Name", &v.name);
    take("Password", &v.password);
    take("Ip", &v.ip);
    take("Mac", &v.mac);
    return v;
}

namespace WifiTestMenu {

Status get01(TDevNewPrt& link, std::uint8_t area) {
    PortHold hold(link);
    if (!hold.status()) return hold.status();
    std::uint8_t mode = 0;
    // Only a return of 1 counts as success; the mode byte read is discarded.
    return link.GetKey1(area, 120, &mode) == 1 ? Status::success() : readFailure();
}

Status get02(TDevNewPrt& link) {
    PortHold hold(link);
    if (!hold.status()) return hold.status();
    // The command's result is not checked; the reply read after the wait decides.
    link.DoCommand("\"wifi_read_params\"");
    waitMs(kWaitMs);
    // Any reply other than exactly "NG", including none, lets the value reads go on.
    if (link.ReadNow(kStatusCapacity).trimmed() == QLatin1String("NG")) return readFailure();
    const struct {
        const char* name;
        const char* label;
        bool secret;
    } lines[] = {{"\"wifi_mode\"", "工作模式:[", false},    {"\"wifi_name\"", "wifi名称:[", false},
                 {"\"wifi_password\"", "wifi密码:[", true}, {"\"wifi_ip\"", "ip地址:[", false},
                 {"\"wifi_mac\"", "wifi mac地址:[", false}, {"\"wifi_dhcp\"", "DHCP:[", false}};
    for (const auto& l : lines) {
        const QString value = link.GetVal(l.name);
        // An empty password is logged as empty, so the log still tells an unset password from a
        // masked one.
        log(QString::fromUtf8(l.label) + (l.secret && !value.isEmpty() ? kMasked : value) + QLatin1Char(']'));
    }
    return Status::success();
}

Status set02(TDevNewPrt& link, const WifiTestValues& v) {
    const struct {
        // The value members are references bound to v's strings, so no copy is made.
        const char* name;
        const QString& value;
        bool lowerCase;
    } sets[] = {{"\"wifi_mode\"", v.mode, true},
                {"\"wifi_name\"", v.name, false},
                {"\"wifi_password\"", v.password, false},
                {"\"wifi_ip\"", v.ip, true},
                {"\"wifi_mac\"", v.mac, true}};
    QList<QByteArray> values;
    for (const auto& s : sets) {
        // Lowered as text, before encoding: a double-byte character's trail bytes stay as they are.
        const auto bytes = wireValue(s.lowerCase ? KeyProtocol::asciiLowerText(s.value) : s.value);
        if (!bytes) return Status::failure(QStringLiteral("_ParaSet_Fail"));
        values << *bytes;
    }
    PortHold hold(link);
    if (!hold.status()) return hold.status();
    for (int i = 0; i < values.size(); ++i)
        if (link.SetVal(sets[i].name, values[i]) != 0)
            return Status::failure(QStringLiteral("_ParaSet_Fail"));
    if (link.DoCommand("\"wifi_update_params\"") != 0)
        return Status::failure(QStringLiteral("_ParaSet_Fail"));
    // An "OK" on the third read returns after about 3000 ms; "NG" breaks out early; an empty or
    // other reply waits again.
    for (int i = 0; i < kSetTries; ++i) {
        waitMs(kWaitMs);
        const QString reply = link.ReadNow(kStatusCapacity).trimmed();
        if (reply == QLatin1String("OK")) return Status::success();
        if (reply == QLatin1String("NG")) break;
    }
    // Both "NG" and six replies without "OK" end here as a read failure.
    return readFailure();
}

} // namespace WifiTestMenu
