/*
 * Parses the parameter key traffic a host sends the simulated printer and answers it as the model
 * would, changing SimState as it goes. handle picks a parser by the first byte. ESC leads to the
 * key prefix, then to a binary getkey/setkey frame or a do/getval/setval text line. GS leads to
 * the counter query or the test print, and '!' to the RFID trailer or a CPCL utility block. Each
 * parser returns NeedMore until its whole frame is in `in`, Done with the frame's byte count and a
 * label, or an empty Result when the bytes are not its own. Answers go to state.replies (or to
 * state.laterReplies when delayed), and each request is also logged in state.keyZone.
 */
#include "KeyHandler.h"

#include "PaperRecord.h"
#include "RfidReader.h"

#include <QtEndian>
#include <algorithm>

namespace {
using Result = ProtocolHandler::Result;
using Match = ProtocolHandler::Match;

// Every getkey, setkey, do, getval and setval starts with these seven bytes, so the word after
// them begins at offset 7.
const QByteArrayView kPrefix("\x1B\x1C\x26\x20\x56\x31\x20", 7);
const QByteArrayView kUtilities("! UTILITIES\r\n");
const QByteArrayView kPrint("PRINT\r\n");
const QByteArrayView kRfidTrailer("! 0 200 200 240 1\r\nPRINT\r\n");
constexpr qsizetype kMaxLine = 1024; // a text line longer than this is not one of ours

unsigned at(QByteArrayView in, qsizetype i) {
    return static_cast<unsigned char>(in[i]);
}
// Two bytes, low first: CF 00 gives 207.
unsigned u16At(QByteArrayView in, qsizetype i) {
    return qFromLittleEndian<quint16>(in.data() + i);
}
Result need() {
    return {Match::NeedMore, 0, {}};
}
Result done(qsizetype n, const QString& kind) {
    return {Match::Done, n, kind};
}
// A page the printer prints by itself (its self-test, its configuration) goes on the paper.
void printOwnPage(SimState& state, const QString& kind) {
    state.paper.push_back({kind, {}});
    appendPaperText(state.paperDir, state.paper.back());
}

// How `in` (from offset) relates to the fixed text `word`: No when it differs, NeedMore when it is a
// true beginning of it, Done when it holds all of it.
Match startsWith(QByteArrayView in, qsizetype offset, QByteArrayView word) {
    // An offset past the end is clamped, so it compares an empty rest and yields NeedMore.
    // Example: "! UT" against "! UTILITIES\r\n" agrees on 4 of 13 bytes and gives NeedMore, while
    // "! 0 " differs at the third byte and gives No.
    const QByteArrayView rest = in.sliced(std::min(offset, in.size()));
    const qsizetype n = std::min(rest.size(), word.size());
    if (rest.first(n) != word.first(n)) return Match::No;
    return n < word.size() ? Match::NeedMore : Match::Done;
}

// Keeps the lowest `width` bytes of v, low first, with width from 1 to 4: 207 with width 2 gives
// CF 00.
QByteArray littleEndian(std::uint32_t v, int width) {
    char le[4];
    qToLittleEndian(v, le);
    return QByteArray(le, width);
}

// A getkey frame is always 19 bytes: the 7-byte prefix, "getkey\r\n" (8 bytes), one byte at 15 not
// read here, the key at 16-17 and the asked length at 18.
Result getKey(QByteArrayView in, SimState& state) {
    constexpr qsizetype size = 19;
    if (in.size() < size) return need();
    const int key = int(u16At(in, 16));
    const int length = int(at(in, 18));
    const auto stored = state.keys.find(key);
    const auto factory = state.keyZone.defaults.find(key);
    const KeyZone& zone = state.keyZone;
    // A written value in state.keys wins over the factory default. A key found in neither, or
    // listed in silentKeys, gets no reply, yet its frame is still consumed.
    if ((stored != state.keys.end() || factory != zone.defaults.end()) && !zone.silentKeys.count(key)) {
        QByteArray value = stored != state.keys.end() ? stored->second : factory->second;
        // Example: "Printer_BT" (10 bytes) asked with length 16 gets six zero bytes, and le(600,
        // 4) = 58 02 00 00 asked with length 2 keeps 58 02.
        value.resize(length, '\0'); // text keys come zero-padded, numbers cut to the asked width
        // Applied after the resize, so the reply is length - 1 bytes.
        if (zone.shortKeys.count(key)) value.chop(1);
        state.replies += value;
    }
    return done(size, QStringLiteral("getkey %1").arg(key));
}

// The value starts at offset 19 and its length is the byte at 18, so a 2-byte value makes a
// 21-byte frame; the first check lets byte 18 be read.
Result setKey(QByteArrayView in, SimState& state) {
    if (in.size() < 19) return need();
    const int area = int(at(in, 15));
    const int key = int(u16At(in, 16));
    const qsizetype size = 19 + qsizetype(at(in, 18));
    if (in.size() < size) return need();
    const QByteArray value = in.sliced(19, size - 19).toByteArray();
    KeyZone& zone = state.keyZone;
    // Every write is logged, accepted or not, before the status decides whether state.keys
    // changes.
    zone.writes.push_back({area, key, value});
    const bool accepted = zone.ackStatus == 0 || zone.ackStatus == 4;
    if (accepted) state.keys[key] = value;
    if (zone.ackSetKey) {
        // The echo is the key plus echoOffset as two bytes low first, then the status byte: key
        // 207 with offset 0 and status 0 answers CF 00 00.
        state.replies += littleEndian(std::uint32_t(key + zone.echoOffset), 2);
        state.replies += char(zone.ackStatus);
    }
    // The per-connection count only moves while a limit is set, since && skips the increment when
    // the limit is 0. With a limit of 2, the second setkey sets hangUp.
    if (zone.hangUpAfterSetKeys > 0 && ++zone.setKeysOnConnection >= zone.hangUpAfterSetKeys)
        state.hangUp = true;
    return done(size, QStringLiteral("setkey %1").arg(key));
}

// `"name"` at the start of text: the name without quotes and what follows the closing quote.
bool quoted(QByteArrayView text, QByteArray* name, QByteArrayView* rest) {
    if (text.isEmpty() || text.front() != '"') return false;
    // close is counted in the view after the opening quote, so the closing quote sits at close + 1
    // and the rest starts at close + 2: "\"abc\" x" gives name abc and rest " x".
    const qsizetype close = text.sliced(1).indexOf('"');
    if (close < 0) return false;
    *name = text.sliced(1, close).toByteArray();
    *rest = text.sliced(close + 2);
    return true;
}

// The module's factory settings: every "wifi_" value as the model started with it.
void restoreWifiFactoryValues(SimState& state) {
    // Copies from a fresh keyZoneFor(state.profile), so only "wifi_" getval values are restored;
    // state.keys and the log stay as they are.
    for (const auto& [name, value] : keyZoneFor(state.profile).values)
        if (name.startsWith("wifi_")) state.keyZone.values[name] = value;
}

// The Wi-Fi module back to its factory values: the keys written since are forgotten.
void resetWifi(SimState& state) {
    ++state.keyZone.wifiResets;
    // Dropping the written Wi-Fi keys lets getkey fall back to `defaults` for them.
    std::erase_if(state.keys, [](const auto& entry) { return isWifiKey(entry.first); });
}

// The Bluetooth module back to its factory values.
void resetBluetooth(SimState& state) {
    ++state.keyZone.btResets;
    std::erase_if(state.keys, [](const auto& entry) { return isBluetoothKey(entry.first); });
}

void scan(SimState& state) {
    const KeyZone& zone = state.keyZone;
    if (zone.scanReply.isEmpty()) return;
    // scanCut 10 sends the first 10 bytes; -1 sends the whole reply with its closing zero byte.
    const QByteArray reply = zone.scanCut >= 0 ? zone.scanReply.left(zone.scanCut) : zone.scanReply;
    if (zone.scanDelayMs > 0)
        state.laterReplies.push_back({zone.scanDelayMs, reply});
    else
        state.replies += reply;
}

void doCommand(const QByteArray& name, QByteArrayView args, SimState& state) {
    KeyZone& zone = state.keyZone;
    // Logged before acting, so names with no effect are recorded too; the arguments are appended
    // as sent, keeping their leading blank.
    zone.doCommands << QString::fromLatin1(args.isEmpty() ? name : name + args.toByteArray());
    if (name == "unlock_para")
        zone.unlocked = true;
    else if (name == "save_param_zone" && zone.saveStatus)
        state.replies += char(zone.saveStatusByte);
    else if ((name == "wifi_read_params" || name == "wifi_update_params") && !zone.confirmSilent)
        state.replies += zone.confirmNg ? "NG" : "OK";
    else if (name == "wifi_default")
        restoreWifiFactoryValues(state);
    else if (name == "reset_wifi")
        resetWifi(state);
    else if (name == "wifi_scan")
        scan(state);
    else if (name == "bt_para_reset")
        resetBluetooth(state);
    else if (name == "wifi_enter_ota")
        state.downloads.otaToWifiNext = true;
    else if (name == "configguration_page") // the printer's own spelling
        printOwnPage(state, QStringLiteral("configuration page"));
}

// do / getval / setval: the line up to CR LF after the word.
Result textLine(QByteArrayView in, qsizetype wordEnd, const QByteArray& word, SimState& state) {
    const qsizetype end = in.indexOf("\r\n", wordEnd);
    // With no CR LF yet, it waits while fewer than kMaxLine bytes follow the word, then gives up
    // with an empty Result.
    if (end < 0) return in.size() < wordEnd + kMaxLine ? need() : Result{};
    const qsizetype size = end + 2;
    QByteArray name;
    QByteArrayView rest;
    // A line whose first argument is not a quoted name is still consumed and labelled "bad do",
    // "bad getval" or "bad setval", without touching state.
    if (!quoted(in.sliced(wordEnd, end - wordEnd), &name, &rest))
        return done(size, QStringLiteral("bad ") + word);
    KeyZone& zone = state.keyZone;
    if (word == "do") {
        doCommand(name, rest, state);
    } else if (word == "getval") {
        // Every asked name is logged, even one with no value, which gets no reply.
        zone.getVals << QString::fromLatin1(name);
        const auto it = zone.values.find(name);
        // Eight bytes: the seven letters plus the literal's terminating zero, the same zero-ended
        // shape as a stored value.
        if (zone.numbersAsWords && (name == "wifi_mode" || name == "wifi_dhcp"))
            state.replies += QByteArray("station", 8);
        else if (it != zone.values.end())
            state.replies += it->second + '\0';
    } else {
        QByteArray value;
        QByteArrayView after;
        // setval needs one blank and then a quoted value; without these the line is consumed, but
        // nothing is stored or logged.
        if (rest.startsWith(' ') && quoted(rest.sliced(1), &value, &after)) {
            // The module takes DHCP as a word and reports it as a number (0 on, 1 off).
            if (name == "wifi_dhcp" && (value == "enable" || value == "disable"))
                zone.values[name] = value == "enable" ? "0" : "1";
            else
                zone.values[name] = value;
            zone.setVals << QString::fromLatin1(name + '=' + value);
            // The RFID calls come after the value is stored and logged.
            if (name == "rfid_wr") rfidCommand(value, state);
            if (name == "rfid_power_level" || name == "rfid_rssi_level") rfidSetting(state);
        }
    }
    return done(size, QString::fromLatin1(word + ' ' + name));
}

Result keyCommand(QByteArrayView in, SimState& state) {
    // A prefix that differs gives No and a partial one gives NeedMore, both with size 0.
    const Match prefix = startsWith(in, 0, kPrefix);
    if (prefix != Match::Done) return {prefix, 0, {}};
    const qsizetype p = kPrefix.size();
    bool more = false;
    // Example: "get" after the prefix begins both "getkey\r\n" and "getval ", so `more` turns the
    // result into NeedMore, while "xyz" matches no word and gives an empty Result.
    for (const char* word : {"getkey\r\n", "setkey\r\n", "do ", "getval ", "setval "}) {
        const Match m = startsWith(in, p, word);
        if (m == Match::NeedMore) more = true;
        if (m != Match::Done) continue;
        const QByteArray w(word);
        if (w == "getkey\r\n") return getKey(in, state);
        if (w == "setkey\r\n") return setKey(in, state);
        return textLine(in, p + w.size(), w.trimmed(), state);
    }
    return more ? need() : Result{};
}

Result gsCommand(QByteArrayView in, SimState& state) {
    // Byte 0 is GS, and bytes 1 and 2 tell the two commands apart.
    if (in.size() < 3) return need();
    if (at(in, 1) == 0x67 && at(in, 2) == 0x32) { // GS g 2 m nL nH: one maintenance counter
        if (in.size() < 6) return need();
        // Four bytes, low first: keyZoneFor's start value 12 * 8000 + 345 = 96345 is answered 59
        // 78 01 00.
        state.replies += littleEndian(state.keyZone.maintenanceCounter, 4);
        return done(6, QStringLiteral("GS g 2"));
    }
    if (at(in, 1) == 0x28 && at(in, 2) == 0x41) { // GS ( A pL pH n m: execute test print
        if (in.size() < 5) return need();
        // pL and pH count the bytes after them: pL 2, pH 0 make a 7-byte frame.
        const qsizetype size = 5 + qsizetype(u16At(in, 3));
        if (in.size() < size) return need();
        ++state.keyZone.selfTests;
        printOwnPage(state, QStringLiteral("self-test"));
        return done(size, QStringLiteral("GS ( A self-test"));
    }
    return {};
}

Result utility(QByteArrayView in, SimState& state) {
    // The CPCL trailer that sets the reader's kept commands going.
    if (!state.rfid.pending.isEmpty()) {
        // Checked only while the reader holds pending commands. A partial trailer makes the
        // handler wait instead of reading it as a utility block.
        const Match trailer = startsWith(in, 0, kRfidTrailer);
        if (trailer == Match::NeedMore) return need();
        if (trailer == Match::Done) {
            rfidTrailer(state);
            return done(kRfidTrailer.size(), QStringLiteral("RFID trailer"));
        }
    }
    const Match header = startsWith(in, 0, kUtilities);
    if (header != Match::Done) return {header, 0, {}};
    const qsizetype nameEnd = in.indexOf("\r\n", kUtilities.size());
    if (nameEnd < 0) return in.size() < kMaxLine ? need() : Result{};
    const Match print = startsWith(in, nameEnd + 2, kPrint);
    // "PRINT\r\n" must follow the name line directly. Anything else gives No, and a partial PRINT
    // gives NeedMore.
    if (print != Match::Done) return {print, 0, {}};
    const QString name = QString::fromLatin1(in.sliced(kUtilities.size(), nameEnd - kUtilities.size()));
    state.keyZone.utilities << name;
    if (name == QLatin1String("R-SELFPRINT")) {
        ++state.keyZone.selfTests;
        printOwnPage(state, QStringLiteral("self-test"));
    }
    if (name == QLatin1String("R-REST_WIFI")) resetWifi(state);
    if (name == QLatin1String("R-REST_BT")) resetBluetooth(state);
    // Example: the block with name R-SELFPRINT is 13 + 11 + 2 + 7 = 33 bytes. Every name is
    // logged, even one that sets nothing off.
    return done(nameEnd + 2 + kPrint.size(), QStringLiteral("UTILITIES ") + name);
}
} // namespace

ProtocolHandler::Result KeyHandler::handle(QByteArrayView in, qint64, SimState& state) {
    // in[0] is read unchecked, so `in` must hold at least one byte.
    switch (at(in, 0)) {
    case 0x1B:
        return keyCommand(in, state);
    case 0x1D:
        return gsCommand(in, state);
    case '!':
        return utility(in, state);
    default:
        return {};
    }
}
