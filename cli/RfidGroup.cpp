// rfid read, write, power, rssi, settings, calibrate: the RFID form's operations for any model, with
// the model's command variant.
#include "CommandGroups.h"

#include "base/AppContext.h"
#include "tools/RfidExchange.h"

#include <CLI/CLI.hpp>
#include <QJsonObject>
#include <cstdio>
#include <memory>

namespace {
using RfidExchange::Outcome;

// Looks up the localised text for message number n, then fills its placeholders with args.
QString message(int n, const QStringList& args = {}) {
    return Rfid::fillPlaceholders(LangText(RfidExchange::messageKey(n)), args);
}
RfidVariant variant() {
    // Taken from the currently selected model each time it is called.
    return RfidVariant::of(app().g.current.model);
}
void waitingUpTo(int seconds) {
    // Written to stderr and flushed at once, so stdout carries only the command's output.
    std::fprintf(stderr, "waiting up to %d s\n", seconds);
    std::fflush(stderr);
}
CommandResult usage(const QString& text) {
    CommandResult r = CommandResult::failure(text, CommandResult::UsageError);
    // The error prints only its message, without the usage text.
    r.showHelp = false;
    return r;
}
const char* verdictName(Rfid::Verdict v) {
    return v == Rfid::Verdict::Success ? "ok" : v == Rfid::Verdict::Failure ? "ng" : "none";
}

// The outcome as a result: an error box or a failed verdict is exit 1; information is printed.
CommandResult result(const Outcome& out, QJsonObject fields = {}) {
    // out.open is both the test and the error passed on when the exchange did not open.
    if (!out.open) return CommandResult::failure(out.open);
    // Message numbers 141 and 147 count as failures even without an error box or a failed verdict.
    if (out.errorBox || out.verdict == Rfid::Verdict::Failure || out.message == 141 || out.message == 147)
        return CommandResult::failure(message(out.message));
    CommandResult r;
    // Any tag data comes first, then the message line.
    if (!out.data.isEmpty()) r.lines << out.data;
    r.lines << message(out.message);
    r.fields = fields;
    return r;
}

struct Options {
    // Shared by every rfid subcommand: read and write share length, and power and rssi share
    // value.
    int length = Rfid::kMaxTagBytes;
    std::string data;
    bool verify = false;
    std::string value;
};

CommandResult read(const Options& o) {
    // Integer division truncates, so the printed wait is the whole seconds of the settle and reply
    // times.
    waitingUpTo((RfidExchange::kReadSettleMs + RfidExchange::kReadReplyMs) / 1000);
    const Outcome out = RfidExchange::readTag(variant(), o.length);
    return result(out, {{"data", out.data}});
}

CommandResult write(const Options& o) {
    const auto data = Rfid::tagData(ArgText(o.data));
    // tagData returns nothing for data it rejects, and that is a usage error.
    if (!data) return usage(LangText(QStringLiteral("_Err_RfidTagData")));
    // Milliseconds despite the name; it becomes seconds only when divided below.
    const int seconds = RfidExchange::kWriteSettleMs + (o.verify ? RfidExchange::kWriteReadReplyMs : 0);
    waitingUpTo(seconds / 1000);
    const Outcome out = o.verify ? RfidExchange::writeAndReadTag(variant(), o.length, *data)
                                 : RfidExchange::writeTag(variant(), *data);
    CommandResult r = result(out, {{"verdict", verdictName(out.verdict)}, {"data", out.data}});
    // A verified write succeeds only when the tag gave back what was written.
    if (r.exit == CommandResult::Success && o.verify && out.verdict != Rfid::Verdict::Success) {
        // Reached when result() succeeded, with no error box and no Failure verdict, but the
        // verdict is not Success either; the lines and fields read are kept.
        CommandResult differs = CommandResult::failure(message(out.message));
        differs.lines = r.lines;
        differs.fields = r.fields;
        return differs;
    }
    // Every other failure keeps only the verdict field and drops the data.
    if (r.exit != CommandResult::Success) r.fields = {{"verdict", verdictName(out.verdict)}};
    return r;
}

CommandResult setting(RfidExchange::Setting s, const Options& o) {
    const bool power = s == RfidExchange::Setting::Power;
    // The same parser is used with the upper bound of the setting being changed, kMaxPower or
    // kMaxRssi.
    const auto value = Rfid::decimalSetting(ArgText(o.value), power ? Rfid::kMaxPower : Rfid::kMaxRssi);
    if (!value)
        return usage(power ? message(150, {"0", QString::number(Rfid::kMaxPower)})
                           : message(151, {"0", QString::number(Rfid::kMaxRssi)}));
    const Outcome out = RfidExchange::writeSetting(s, *value);
    // The field reports whether the reader's verdict was Success.
    return result(out, {{"accepted", out.verdict == Rfid::Verdict::Success}});
}

// Only values that came are printed; one that did not is named, and the command fails.
CommandResult settings() {
    // The variant is read once and decides both the exchange and whether a version is expected.
    const RfidVariant v = variant();
    const RfidExchange::Settings s = RfidExchange::readSettings(v);
    if (!s.open) return CommandResult::failure(s.open);
    CommandResult r;
    QStringList notRead;
    const auto add = [&](const QString& name, const QString& value) {
        // An empty value counts as not read, and that setting is named in the error instead of
        // being printed.
        if (value.isEmpty()) {
            notRead << name;
            return;
        }
        r.lines << name + '=' + value;
        r.fields.insert(name, value);
    };
    add(QStringLiteral("power"), s.power);
    add(QStringLiteral("rssi"), s.rssi);
    // The version is asked for only when the variant has one.
    if (v.version) add(QStringLiteral("version"), s.version);
    if (notRead.isEmpty()) return r;
    // E.g. when only power came, the message names "rssi" and, if expected, "version", and the
    // power line and field are still returned.
    CommandResult failed = CommandResult::failure(LangText(QStringLiteral("_Err_ReadData")) +
                                                  QStringLiteral(": ") + notRead.join(QStringLiteral(", ")));
    failed.lines = r.lines;
    failed.fields = r.fields;
    return failed;
}
} // namespace

void AddRfidCommands(CLI::App& cli, CommandRegistry& r) {
    // Shared with every callback, which read the parsed values when the command runs.
    auto o = std::make_shared<Options>();
    auto* rfid = cli.add_subcommand("rfid", "read and write RFID tags, set and read the reader");
    rfid->require_subcommand(1);
    auto* readCmd = rfid->add_subcommand("read", "read the tag and print its data");
    // CLI11 rejects lengths outside 1 to 12 while parsing.
    readCmd->add_option("--length", o->length, "bytes to read, 1 to 12")->check(CLI::Range(1, 12));
    r.on(readCmd, "rfid read", true, [o](CliSession&) { return read(*o); });
    auto* writeCmd = rfid->add_subcommand("write", "write DATA (hexadecimal) to the tag");
    writeCmd->add_option("DATA", o->data, "2 to 24 hexadecimal digits, an even count")->required();
    writeCmd->add_flag("--verify", o->verify, "read the tag back in the same command");
    // The same length field as read uses, here for the read-back after a write.
    writeCmd->add_option("--length", o->length, "bytes read back, 1 to 12")->check(CLI::Range(1, 12));
    r.on(writeCmd, "rfid write", true, [o](CliSession&) { return write(*o); });
    auto* power = rfid->add_subcommand("power", "set the transmit power, 0 to 150");
    // Kept as text; the 0 to 150 range is checked by decimalSetting when the command runs.
    power->add_option("VALUE", o->value, "0 to 150")->required();
    r.on(power, "rfid power", true, [o](CliSession&) { return setting(RfidExchange::Setting::Power, *o); });
    auto* rssi = rfid->add_subcommand("rssi", "set the RSSI threshold, 0 to 255");
    rssi->add_option("VALUE", o->value, "0 to 255")->required();
    r.on(rssi, "rfid rssi", true, [o](CliSession&) { return setting(RfidExchange::Setting::Rssi, *o); });
    r.on(rfid->add_subcommand("settings", "print the power, the RSSI threshold and the reader's version"),
         "rfid settings", true, [](CliSession&) { return settings(); });
    r.on(rfid->add_subcommand("calibrate", "start the reader's calibration"), "rfid calibrate", true,
         [](CliSession&) { return result(RfidExchange::calibrate()); });
}
