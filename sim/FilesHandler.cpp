/*
 * Simulates the stored-file commands of a TSPL printer on SimState::files. FilesHandler::handle
 * recognises the leading word, waits until it is complete, and passes DOWNLOAD to download() and
 * every other command to lineCommand(), which needs a CRLF-ended line. Replies are appended to
 * state.replies. File contents go into the flash or DRAM map, chosen by an "F," prefix. RUN
 * replays a stored program through a fresh LabelHandler. The only state kept across calls is
 * programEnd_, the EOP search for .BAS downloads.
 */
#include "FilesHandler.h"

#include "LabelHandler.h"

#include <QtEndian>

namespace {
using Result = ProtocolHandler::Result;
using Match = ProtocolHandler::Match;

// kMaxLine bounds how long an unfinished line or quoted name may grow before the input is declined
// instead of waited for. kMaxFile caps both a sized download and how long an EOP is waited for.
constexpr qsizetype kMaxLine = 1024;
constexpr qsizetype kMaxFile = 64 * 1024 * 1024;

Result need() {
    return {Match::NeedMore, 0, {}};
}
Result done(qsizetype n, const QString& kind) {
    return {Match::Done, n, kind};
}

// Writes the value as four little-endian bytes; for example, 1024 becomes 00 04 00 00.
QByteArray littleEndian(qint32 v) {
    char le[4];
    qToLittleEndian(v, le);
    return QByteArray(le, 4);
}

std::map<QByteArray, QByteArray>& memoryOf(SimState& s, bool flash) {
    return flash ? s.files.flash : s.files.dram;
}

// [F,]"NAME" at the start of text: whether it names flash, the name and the size up to the closing
// quote; 0 when the quote is not closed yet.
qsizetype quotedName(QByteArrayView text, bool* flash, QByteArray* name) {
    *flash = text.startsWith("F,");
    // Returns 0 both when the opening quote is missing and when the closing quote has not arrived.
    // Each caller decides which case applies: lineCommand has a complete line, download may still
    // wait. For example, `F,"A.BAS"` sets flash and the name A.BAS and returns 9.
    const qsizetype open = *flash ? 2 : 0;
    if (text.size() <= open || text[open] != '"') return 0;
    const qsizetype close = text.indexOf('"', open + 1);
    if (close < 0) return 0;
    *name = text.sliced(open + 1, close - open - 1).toByteArray();
    return close + 1;
}

QByteArray listReply(const SimState& s, bool flash) {
    QList<QByteArray> names;
    for (const auto& [name, data] : flash ? s.files.flash : s.files.dram)
        names << name;
    if (s.files.hostileNames)
        names << "*"
              << "A\"B";
    // Names come out in the std::map's sorted key order, with the extra names after them. An empty
    // memory replies with just "\r", or with nothing when noCr is set.
    return names.join(',') + (s.files.noCr ? "" : "\r");
}

QByteArray spaceReply(const SimState& s) {
    const StoredFileMemory& f = s.files;
    QByteArray r = littleEndian(f.flashTotal) + littleEndian(f.freeOf(f.flash, f.flashTotal)) +
                   littleEndian(f.dramTotal) + littleEndian(f.freeOf(f.dram, f.dramTotal));
    // The reply is the flash total, flash free, DRAM total and DRAM free. Cutting it to 12 bytes
    // drops the DRAM free field.
    return f.shortSpace ? r.left(12) : r;
}

// A stored program prints as the label commands it holds.
void runProgram(const QByteArray& program, SimState& state) {
    // A new LabelHandler is made for each RUN, so nothing carries over from earlier runs. Each
    // offset it receives is a position within the program.
    LabelHandler label(state.paperDir);
    QByteArrayView rest(program);
    while (!rest.isEmpty()) {
        const Result r = label.handle(rest, program.size() - rest.size(), state);
        // A result that is not Done, or that consumed nothing, skips past the next LF; otherwise
        // an unreadable line would be retried forever. With no LF left, the rest of the program,
        // including an incomplete last command, is dropped.
        if (r.match != Match::Done || r.consumed <= 0) {
            const qsizetype lf = rest.indexOf('\n'); // a line the label handler does not read
            if (lf < 0) break;
            rest = rest.sliced(lf + 1);
            continue;
        }
        rest = rest.sliced(r.consumed);
    }
}

Result lineCommand(QByteArrayView in, SimState& state) {
    const qsizetype end = in.indexOf("\r\n");
    // Without a CRLF the handler waits while the input is under kMaxLine bytes, then declines it.
    if (end < 0) return in.size() < kMaxLine ? need() : Result{};
    const QByteArrayView line = in.first(end);
    const qsizetype size = end + 2;
    if (line == "ZZZFILES F" || line == "ZZZFILES N") {
        // The line's last character picks the memory: 'F' for flash, 'N' for DRAM.
        state.replies += listReply(state, line.back() == 'F');
        return done(size, QString::fromLatin1(line));
    }
    if (line == "ZZZFILESSIZE") {
        state.replies += spaceReply(state);
        return done(size, QStringLiteral("ZZZFILESSIZE"));
    }
    bool flash = false;
    QByteArray name;
    if (line.startsWith("KILL ")) {
        // A KILL without a properly quoted name is still consumed, so the same line is not offered
        // again.
        if (!quotedName(line.sliced(5), &flash, &name)) return done(size, QStringLiteral("bad KILL"));
        auto& memory = memoryOf(state, flash);
        // "*" empties only the memory chosen by the prefix.
        if (name == "*")
            memory.clear();
        else
            memory.erase(name);
        return done(size, QStringLiteral("KILL"));
    }
    if (line.startsWith("RUN ")) {
        // RUN with an F, prefix is refused. The name is recorded in `runs` before the lookup, so a
        // run of an unknown name is logged too.
        if (!quotedName(line.sliced(4), &flash, &name) || flash) return done(size, QStringLiteral("bad RUN"));
        state.files.runs << QString::fromLatin1(name);
        const auto& dram = state.files.dram;
        // DRAM is searched first; flash is used only when DRAM lacks the name.
        const auto& stored = dram.count(name) ? dram : state.files.flash;
        if (const auto it = stored.find(name); it != stored.end()) runProgram(it->second, state);
        return done(size, QStringLiteral("RUN"));
    }
    return {};
}

// The program end is searched with `programEnd`, which remembers across calls how far it looked: a long
// program arriving in pieces is searched once, not once per piece.
Result download(QByteArrayView in, qint64 offset, StreamSearch& programEnd, SimState& state) {
    constexpr qsizetype word = 9; // "DOWNLOAD "
    bool flash = false;
    QByteArray name;
    const qsizetype nameEnd = quotedName(in.sliced(word), &flash, &name);
    // While the quoted name is unfinished, the handler waits up to kMaxLine bytes past "DOWNLOAD
    // ".
    if (!nameEnd) return in.size() < word + kMaxLine ? need() : Result{};
    const qsizetype at = word + nameEnd;
    if (in.size() <= at) return need();
    QByteArray content;
    qsizetype size = 0;
    if (in[at] == ',') {
        const qsizetype comma = in.indexOf(',', at + 1);
        // The size field must close with a comma within 16 bytes of its start, or the input is
        // declined.
        if (comma < 0) return in.size() < at + 16 ? need() : Result{};
        bool ok = false;
        const qsizetype length = in.sliced(at + 1, comma - at - 1).toByteArray().toLongLong(&ok);
        // A bad size consumes only up to its comma; the bytes after it are not taken as file data.
        if (!ok || length < 0 || length > kMaxFile) return done(comma + 1, QStringLiteral("bad DOWNLOAD"));
        const qsizetype have = in.size() - comma - 1;
        if (have < length) {
            // With dropMidFile set, a hang-up is requested once half the data is present; for a
            // length of 100, that happens at 50 bytes.
            if (state.files.dropMidFile && have * 2 >= length) state.hangUp = true;
            return need();
        }
        content = in.sliced(comma + 1, length).toByteArray();
        size = comma + 1 + length;
    } else if (name.toUpper().endsWith(".BAS")) {
        // The search starts at the absolute stream position just after the name and returns an
        // absolute position, so it is converted back relative to `in`.
        const qint64 found = programEnd.find(in, offset, offset + at);
        if (found < 0) return in.size() < kMaxFile ? need() : Result{};
        const qsizetype eop = qsizetype(found - offset);
        content = in.sliced(at, eop - at).toByteArray();
        // The CRLF pairs that end the DOWNLOAD line are stripped. The size eop + 5 then consumes
        // the "EOP\r\n" marker itself.
        while (content.startsWith("\r\n"))
            content.remove(0, 2);
        size = eop + 5;
    } else {
        // A name that is neither sized nor .BAS is consumed through the name and reported as bad.
        return done(at, QStringLiteral("bad DOWNLOAD"));
    }
    // A file of the same name in that memory is replaced.
    memoryOf(state, flash)[name] = content;
    return done(size, QStringLiteral("DOWNLOAD"));
}
} // namespace

ProtocolHandler::Result FilesHandler::handle(QByteArrayView in, qint64 offset, SimState& state) {
    // Only command language 1 is handled here; any other language passes the input on.
    if (state.profile.language != 1) return {};
    for (const QByteArrayView word : {QByteArrayView("ZZZFILES"), QByteArrayView("KILL "),
                                      QByteArrayView("RUN "), QByteArrayView("DOWNLOAD ")}) {
        // Comparing only the bytes present lets a partial word such as "DOWN" wait for more input.
        // "ZZZFILES" also matches "ZZZFILESSIZE", which lineCommand then tells apart.
        const qsizetype n = std::min(in.size(), word.size());
        if (in.first(n) != word.first(n)) continue;
        if (n < word.size()) return need();
        return word == QByteArrayView("DOWNLOAD ") ? download(in, offset, programEnd_, state)
                                                   : lineCommand(in, state);
    }
    return {};
}
