/*
 * Turns `--fault NAME[=VALUE]` text into a table position plus value, and later applies that
 * entry's change to a VirtualPrinter or its BlockHandler. kFaults holds one Entry per fault.
 * parseFault finds the entry by name, checks whether a value is present and in range, and returns
 * the entry's index. applyFault looks that index up again and calls the entry's apply function,
 * and faultHelp walks the same table for the help text. Most apply functions either add a printer
 * or block fault directly or change one part of SimState through the zone, rfid, files or
 * downloads helpers, which wrap VirtualPrinter::update.
 */
#include "FaultOptions.h"

#include "BlockHandler.h"
#include "VirtualPrinter.h"

#include <QStringList>
#include <array>
#include <climits>

namespace {
using VF = VirtualPrinter::Fault;
using BF = BlockHandler::Fault;

// One fault. `name` is compared exactly with the text before '='. A non-null `valueName` both
// requires a value and names it in usage(). `min` and `max` are inclusive bounds checked at parse
// time. `apply` receives the parsed value, which is 0 for faults without one.
struct Entry {
    const char* name;
    const char* valueName; // nullptr: the fault takes no value
    // Both bounds are int, and the parsed value is checked against them as a 64-bit number before
    // it is narrowed. With a bound of INT_MAX, any accepted value therefore fits in int.
    int min, max;
    const char* help;
    void (*apply)(VirtualPrinter&, BlockHandler&, int);
};

// Runs `change` on the key zone inside VirtualPrinter::update. The three helpers below do the same
// for the RFID reader, the stored files and the download store.
void zone(VirtualPrinter& p, const std::function<void(KeyZone&)>& change) {
    p.update([&](SimState& s) { change(s.keyZone); });
}
void rfid(VirtualPrinter& p, const std::function<void(RfidReader&)>& change) {
    p.update([&](SimState& s) { change(s.rfid); });
}
void files(VirtualPrinter& p, const std::function<void(StoredFileMemory&)>& change) {
    p.update([&](SimState& s) { change(s.files); });
}
void downloads(VirtualPrinter& p, const std::function<void(DownloadStore&)>& change) {
    p.update([&](SimState& s) { change(s.downloads); });
}
// The reply to the k-th packet of a font or firmware download goes wrong as `fault` says.
void packetFault(VirtualPrinter& p, DownloadStore::PacketFault fault, int k) {
    // Both fields are set in one update, so the kind of packet fault and the packet number it hits
    // change together. A second packet-* fault overwrites both fields, so only the last one given
    // stays in force.
    downloads(p, [fault, k](DownloadStore& d) {
        d.packetFault = fault;
        d.faultPacket = k;
    });
}
using PF = DownloadStore::PacketFault;

// The count 44 must match the number of initialisers: adding an entry means raising it, and more
// entries than the count do not compile. FaultChoice::entry is a position in this array, and
// faultHelp lists the faults in this order.
const std::array<Entry, 44> kFaults{{
    {"no-reply", nullptr, 0, 0, "every reply is dropped",
     [](VirtualPrinter& p, BlockHandler&, int) { p.addFault(VF::NoReply); }},
    {"short", "N", 1, 65535, "every reply is cut to its first N bytes",
     [](VirtualPrinter& p, BlockHandler&, int v) { p.addFault(VF::PartialReply, v); }},
    {"late", "MS", 0, 600000, "every reply becomes readable MS milliseconds after it was made",
     [](VirtualPrinter& p, BlockHandler&, int v) { p.addFault(VF::LateReply, v); }},
    {"drop-after", "BYTES", 0, INT_MAX,
     "the printer hangs up once a connection has sent BYTES bytes (0: at the first bytes), answering none",
     [](VirtualPrinter& p, BlockHandler&, int v) { p.addFault(VF::DropConnection, v); }},
    {"busy", nullptr, 0, 0, "connections are refused (on a pseudo-terminal nothing is taken)",
     [](VirtualPrinter& p, BlockHandler&, int) { p.addFault(VF::BusyPort); }},
    {"ack-status", "S", 0, 255, "setkey acknowledgements carry status S (0 and 4 accept, others reject)",
     [](VirtualPrinter& p, BlockHandler&, int v) { zone(p, [v](KeyZone& z) { z.ackStatus = v; }); }},
    {"ack-echo", "D", -65535, 65535, "setkey acknowledgements echo the key plus D",
     [](VirtualPrinter& p, BlockHandler&, int v) { zone(p, [v](KeyZone& z) { z.echoOffset = v; }); }},
    {"no-ack", nullptr, 0, 0, "a model that acknowledges setkey and the save answers neither",
     [](VirtualPrinter& p, BlockHandler&, int) {
         // The chained assignment clears both flags, so the setkey acknowledgement and the save
         // answer are silenced together.
         zone(p, [](KeyZone& z) { z.ackSetKey = z.saveStatus = false; });
     }},
    {"no-save-status", nullptr, 0, 0, "the save of the parameter zone is not answered (setkeys still are)",
     [](VirtualPrinter& p, BlockHandler&, int) { zone(p, [](KeyZone& z) { z.saveStatus = false; }); }},
    {"key-no-reply", "KEY", 0, 65535, "getkey of KEY is not answered (repeatable)",
     [](VirtualPrinter& p, BlockHandler&, int v) { zone(p, [v](KeyZone& z) { z.silentKeys.insert(v); }); }},
    {"key-short", "KEY", 0, 65535, "getkey of KEY is answered one byte short (repeatable)",
     [](VirtualPrinter& p, BlockHandler&, int v) { zone(p, [v](KeyZone& z) { z.shortKeys.insert(v); }); }},
    {"save-status", "B", 0, 255, "the save of the parameter zone is answered with status byte B",
     [](VirtualPrinter& p, BlockHandler&, int v) { zone(p, [v](KeyZone& z) { z.saveStatusByte = v; }); }},
    {"ng", nullptr, 0, 0, "Wi-Fi parameter reads and updates are confirmed \"NG\"",
     [](VirtualPrinter& p, BlockHandler&, int) { zone(p, [](KeyZone& z) { z.confirmNg = true; }); }},
    {"no-confirm", nullptr, 0, 0, "Wi-Fi parameter reads and updates are not confirmed at all",
     [](VirtualPrinter& p, BlockHandler&, int) { zone(p, [](KeyZone& z) { z.confirmSilent = true; }); }},
    {"getval-word", nullptr, 0, 0,
     "getval \"wifi_mode\" and \"wifi_dhcp\" are answered with a word, not a number",
     [](VirtualPrinter& p, BlockHandler&, int) { zone(p, [](KeyZone& z) { z.numbersAsWords = true; }); }},
    {"scan-late", "MS", 0, 600000, "the Wi-Fi scan's answer comes MS milliseconds after the scan command",
     [](VirtualPrinter& p, BlockHandler&, int v) { zone(p, [v](KeyZone& z) { z.scanDelayMs = v; }); }},
    {"scan-short", nullptr, 0, 0, "the Wi-Fi scan's answer is cut to its first 5 bytes",
     [](VirtualPrinter& p, BlockHandler&, int) { zone(p, [](KeyZone& z) { z.scanCut = 5; }); }},
    {"drop-after-setkey", "N", 1, 65535, "the printer hangs up after the N-th setkey of a connection",
     [](VirtualPrinter& p, BlockHandler&, int v) { zone(p, [v](KeyZone& z) { z.hangUpAfterSetKeys = v; }); }},
    {"mileage-word", nullptr, 0, 0, "getval \"mileage\" is answered \"abc\"",
     [](VirtualPrinter& p, BlockHandler&, int) { zone(p, [](KeyZone& z) { z.values["mileage"] = "abc"; }); }},
    {"mileage-no-reply", nullptr, 0, 0, "getval \"mileage\" is not answered",
     [](VirtualPrinter& p, BlockHandler&, int) { zone(p, [](KeyZone& z) { z.values.erase("mileage"); }); }},
    {"block-first-byte", nullptr, 0, 0,
     "the parameter block is sent with byte 0 = 0x00 (checksum made to match)",
     [](VirtualPrinter&, BlockHandler& b, int) { b.addFault(BF::WrongFirstByte); }},
    {"block-checksum", nullptr, 0, 0, "the parameter block's checksum is off by one",
     [](VirtualPrinter&, BlockHandler& b, int) { b.addFault(BF::WrongChecksum); }},
    {"block-short", "N", 1, 65535, "only the first N bytes of the parameter block are sent",
     [](VirtualPrinter&, BlockHandler& b, int v) { b.addFault(BF::ShortBlock, v); }},
    {"block-pieces", "N", 1, 65535, "the parameter block comes as its first N bytes, the rest 100 ms later",
     [](VirtualPrinter&, BlockHandler& b, int v) { b.addFault(BF::TwoPieces, v); }},
    {"rfid-no-tag", nullptr, 0, 0,
     "RFID reads answer \"NG\" and writes \"NG\",0,\"NG\" (no tag in the field)",
     [](VirtualPrinter& p, BlockHandler&, int) { rfid(p, [](RfidReader& r) { r.noTag = true; }); }},
    {"rfid-error", nullptr, 0, 0, "RFID tag commands answer \"error\"",
     [](VirtualPrinter& p, BlockHandler&, int) { rfid(p, [](RfidReader& r) { r.error = true; }); }},
    {"rfid-mismatch", nullptr, 0, 0, "an RFID write and read answers other data than was written",
     [](VirtualPrinter& p, BlockHandler&, int) { rfid(p, [](RfidReader& r) { r.mismatch = true; }); }},
    {"rfid-delay", "MS", 0, 600000, "the RFID reader answers MS milliseconds after the command",
     [](VirtualPrinter& p, BlockHandler&, int v) { rfid(p, [v](RfidReader& r) { r.delayMs = v; }); }},
    {"files-short-space", nullptr, 0, 0, "the stored files' space reply is 12 bytes instead of 16",
     [](VirtualPrinter& p, BlockHandler&, int) {
         // This flag truncates the space reply; spaceReply in FilesHandler keeps 12 of its 16
         // bytes when it is set.
         files(p, [](StoredFileMemory& f) { f.shortSpace = true; });
     }},
    {"files-no-cr", nullptr, 0, 0, "the stored files' list reply lacks its CR",
     [](VirtualPrinter& p, BlockHandler&, int) { files(p, [](StoredFileMemory& f) { f.noCr = true; }); }},
    {"files-hostile-names", nullptr, 0, 0, "the stored files' list also names * and A\"B",
     [](VirtualPrinter& p, BlockHandler&, int) {
         // With this flag, listReply in FilesHandler appends the names `*` and `A"B` after the
         // real ones.
         files(p, [](StoredFileMemory& f) { f.hostileNames = true; });
     }},
    {"files-drop-mid-file", nullptr, 0, 0, "the printer hangs up once half of a file download's data came",
     [](VirtualPrinter& p, BlockHandler&, int) {
         // With this flag, a sized DOWNLOAD sets hangUp once at least half of its data has
         // arrived.
         files(p, [](StoredFileMemory& f) { f.dropMidFile = true; });
     }},
    {"download-no-ok", nullptr, 0, 0, "DC2 F and the vector-font announcement are not answered \"OK\"",
     [](VirtualPrinter& p, BlockHandler&, int) { downloads(p, [](DownloadStore& d) { d.noOk = true; }); }},
    {"packet-echo", "K", 1, INT_MAX, "the reply to download packet K repeats the wrong packet",
     [](VirtualPrinter& p, BlockHandler&, int v) { packetFault(p, PF::Echo, v); }},
    {"packet-sum", "K", 1, INT_MAX, "the reply to DC2 F / vector-font packet K carries a wrong sum",
     [](VirtualPrinter& p, BlockHandler&, int v) { packetFault(p, PF::Sum, v); }},
    {"packet-status", "K", 1, INT_MAX, "download packet K is answered with a failure status",
     [](VirtualPrinter& p, BlockHandler&, int v) { packetFault(p, PF::Status, v); }},
    {"packet-short", "K", 1, INT_MAX, "the reply to download packet K is cut to half",
     [](VirtualPrinter& p, BlockHandler&, int v) { packetFault(p, PF::Short, v); }},
    {"packet-no-reply", "K", 1, INT_MAX, "download packet K is not answered",
     [](VirtualPrinter& p, BlockHandler&, int v) { packetFault(p, PF::Silent, v); }},
    {"packet-late", "K", 1, INT_MAX, "the reply to download packet K comes a minute late",
     [](VirtualPrinter& p, BlockHandler&, int v) { packetFault(p, PF::Late, v); }},
    {"packet-drop", "K", 1, INT_MAX, "the printer hangs up on download packet K instead of answering it",
     [](VirtualPrinter& p, BlockHandler&, int v) { packetFault(p, PF::Drop, v); }},
    {"dfu-verify", nullptr, 0, 0,
     "with --usb: the firmware loader's check of a downloaded image fails (errVERIFY)",
     [](VirtualPrinter& p, BlockHandler&, int) {
         // This sets a DownloadStore flag and nothing else; the flag takes effect only where the
         // download store reads it.
         downloads(p, [](DownloadStore& d) { d.dfuVerifyFails = true; });
     }},
    {"dfu-stall", "BLOCK", 0, 65535, "with --usb: the firmware loader stalls DFU download block BLOCK",
     [](VirtualPrinter& p, BlockHandler&, int v) {
         // Block numbers may start at 0 here, unlike packet numbers, whose range starts at 1.
         downloads(p, [v](DownloadStore& d) { d.dfuStallAtBlock = v; });
     }},
    {"delete-no-ok", nullptr, 0, 0, "vector-font deletes are done but not answered \"OK\"",
     [](VirtualPrinter& p, BlockHandler&, int) {
         downloads(p, [](DownloadStore& d) { d.deleteWithoutOk = true; });
     }},
    {"store-full", nullptr, 0, 0, "the vector-font storages report no free space",
     [](VirtualPrinter& p, BlockHandler&, int) { downloads(p, [](DownloadStore& d) { d.full = true; }); }},
}};

// Gives "name=VALUENAME" for faults that take a value (for example "short=N") and the bare name
// otherwise. The same string is used in the "needs a value" message and in the first column of the
// help text.
QString usage(const Entry& e) {
    return e.valueName ? QStringLiteral("%1=%2").arg(QLatin1String(e.name), QLatin1String(e.valueName))
                       : QString::fromLatin1(e.name);
}
} // namespace

// The text is split at the first '=', so "late=5=6" yields the name "late" and the value text
// "5=6", which the number parse rejects. Names are matched case-sensitively by a linear scan.
// Every failure path writes `*error`, so `error` must not be null.
std::optional<FaultChoice> parseFault(const QString& text, QString* error) {
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    const QString name = eq < 0 ? text : text.left(eq);
    for (std::size_t i = 0; i < kFaults.size(); ++i) {
        const Entry& e = kFaults[i];
        if (name != QLatin1String(e.name)) continue;
        // For a fault without a value, any '=' is rejected, even an empty one such as "ng=".
        if (!e.valueName) {
            if (eq >= 0) {
                *error = QStringLiteral("fault \"%1\" takes no value").arg(name);
                return std::nullopt;
            }
            return FaultChoice{int(i), 0};
        }
        // For a fault with a value, a missing '=' is reported together with the expected usage.
        // "short=" passes this check, but its empty value then fails the number parse below.
        if (eq < 0) {
            *error = QStringLiteral("fault \"%1\" needs a value: %2").arg(name, usage(e));
            return std::nullopt;
        }
        bool ok = false;
        const QString valueText = text.mid(eq + 1);
        // Parsing into qlonglong means an oversized value such as 99999999999 fails the range
        // check instead of wrapping around in int.
        const qlonglong value = valueText.toLongLong(&ok);
        // For example, "short=0" is refused because its minimum is 1. "ack-echo=-3" is accepted
        // because that range starts at -65535.
        if (!ok || value < e.min || value > e.max) {
            *error = QStringLiteral("fault \"%1\": \"%2\" is not a whole number from %3 to %4")
                         .arg(name, valueText)
                         .arg(e.min)
                         .arg(e.max);
            return std::nullopt;
        }
        // The index of the matching entry is returned. This is the only valid source of
        // FaultChoice::entry.
        return FaultChoice{int(i), int(value)};
    }
    // Reaching this point means no entry matched. The message lists every known name in table
    // order.
    QStringList names;
    for (const Entry& e : kFaults)
        names << QLatin1String(e.name);
    *error = QStringLiteral("unknown fault \"%1\" (known: %2)").arg(name, names.join(QStringLiteral(", ")));
    return std::nullopt;
}

void applyFault(const FaultChoice& choice, VirtualPrinter& printer, BlockHandler& block) {
    // at() throws std::out_of_range for a bad index. A default FaultChoice (entry -1) converts to
    // a huge size_t and throws, so only choices returned by parseFault belong here.
    const Entry& e = kFaults.at(std::size_t(choice.entry));
    e.apply(printer, block, choice.value);
}

QString faultHelp() {
    QString text;
    for (const Entry& e : kFaults)
        text += QStringLiteral("  %1%2\n").arg(usage(e), -20).arg(QLatin1String(e.help));
    return text;
}
