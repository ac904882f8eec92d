/*
 * Turns labels and text that reach the printer into entries of the paper record. handle tries ESC
 * S first, then a ZPL label up to ^XZ, then a CPCL label up to its PRINT line, and last a plain
 * line ending in LF. Under language 1, a plain line is first offered to tsplLine. The TSPL size
 * and the TEXT lines since CLS stay in the handler between calls and become an entry only on
 * PRINT. The StreamSearch members are built once and searched with the stream offset, so a hit
 * minus offset is an index into `in`.
 */
#include "LabelHandler.h"

#include "PaperRecord.h"
#include "lang/AnsiCodec.h"

namespace {
using Result = ProtocolHandler::Result;
using Match = ProtocolHandler::Match;

constexpr qsizetype kMaxLine = 4096;       // a longer "line" is data, not one of ours
constexpr qsizetype kMaxLabel = 64 * 1024; // a CPCL or ZPL label without its end is given up

Result need() {
    return {Match::NeedMore, 0, {}};
}
Result done(qsizetype n, const QString& kind) {
    return {Match::Done, n, kind};
}

QString decode(QByteArrayView bytes, bool utf8) {
    return utf8 ? QString::fromUtf8(bytes)
                : AnsiCodec::displayText(AnsiCodec::decode(bytes.toByteArray(), AnsiCodec::codePage()));
}

// Only a "viet_mode" of "2" selects UTF-8; a missing name means the ANSI code page.
bool utf8Mode(const SimState& s) {
    const auto it = s.keyZone.values.find("viet_mode");
    return it != s.keyZone.values.end() && it->second == "2";
}

// A line without its CR LF.
QByteArrayView chomp(QByteArrayView line) {
    // Strips any run of CR and LF at the end: "A\r\r\n" gives "A".
    while (!line.isEmpty() && (line.back() == '\n' || line.back() == '\r'))
        line.chop(1);
    return line;
}

// The text of a TSPL TEXT command: the last quoted field, \["] read as a quote.
QByteArray tsplText(QByteArrayView line, QByteArray* font) {
    // parts[2] is the font with its quotes: TEXT 10,10,"Z",0,1,1,"Hi" gives "Z" with its quotes,
    // which tsplLine compares as is.
    const QList<QByteArray> parts = line.toByteArray().split(',');
    if (parts.size() >= 3) *font = parts[2];
    // The font field holds the first two quotes, so the third opens the text. The line must end in
    // a quote, else there is no text; in the example the text is Hi.
    const qsizetype open = [&] {
        qsizetype quotes = 0;
        for (qsizetype i = 0; i < line.size(); ++i)
            if (line[i] == '"' && ++quotes == 3) return i;
        return qsizetype(-1);
    }();
    if (open < 0 || line.back() != '"') return {};
    QByteArray text = line.sliced(open + 1, line.size() - open - 2).toByteArray();
    // a\["]b becomes a"b.
    return text.replace("\\[\"]", "\"");
}

// ^FD fields of a ZPL label, ^FH escapes (_XX) decoded.
QStringList zplFields(QByteArrayView label, bool utf8) {
    QStringList out;
    qsizetype pos = 0;
    // Each ^FD runs to the next ^FS, and a ^FD without a ^FS ends the search.
    while ((pos = label.indexOf("^FD", pos)) >= 0) {
        const qsizetype end = label.indexOf("^FS", pos);
        if (end < 0) break;
        QByteArray field = label.sliced(pos + 3, end - pos - 3).toByteArray();
        const qsizetype fo = label.first(pos).lastIndexOf("^FO");
        // Escapes are decoded only when ^FH stands between the last ^FO before this ^FD and the
        // ^FD itself.
        if (fo >= 0 && label.sliced(fo, pos - fo).contains("^FH")) {
            QByteArray decoded;
            for (qsizetype i = 0; i < field.size(); ++i) {
                // _41 becomes the byte 0x41, while an underscore not followed by two hex digits
                // stays.
                if (field[i] == '_' && i + 2 < field.size()) {
                    bool ok = false;
                    const int v = field.mid(i + 1, 2).toInt(&ok, 16);
                    if (ok) {
                        decoded += char(v);
                        i += 2;
                        continue;
                    }
                }
                decoded += field[i];
            }
            field = decoded;
        }
        out << decode(field, utf8);
        pos = end + 3;
    }
    return out;
}

// The text field of a CPCL TEXT line: "TEXT font size x y text".
QByteArray cpclText(QByteArrayView line) {
    int blanks = 0;
    for (qsizetype i = 0; i < line.size(); ++i)
        if (line[i] == ' ' && ++blanks == 5) return line.sliced(i + 1).toByteArray();
    return {};
}

bool plainByte(unsigned char b) {
    // Bytes from 0x20 up, including 0x80-0xFF, count as plain; among the control bytes only CR, LF
    // and TAB do.
    return b >= 0x20 || b == '\r' || b == '\n' || b == '\t';
}
StreamSearch::ByteSet nonPlainBytes() {
    StreamSearch::ByteSet set;
    for (int b = 0; b < 256; ++b)
        set[std::size_t(b)] = !plainByte(static_cast<unsigned char>(b));
    return set;
}
} // namespace

LabelHandler::LabelHandler(QString paperDir)
    : paperDir_(std::move(paperDir)), lineEnd_(QByteArray("\n")), nonPlain_(nonPlainBytes()),
      zplEnd_(QByteArray("^XZ")), cpclEnd_(QByteArray("\r\nPRINT\r\n")) {}

bool LabelHandler::mayStart(unsigned char b) const {
    return b == 0x1B || plainByte(b);
}

void LabelHandler::addEntry(SimState& state, const QString& kind, const QStringList& lines) {
    state.paper.push_back({kind, lines});
    appendPaperText(paperDir_, state.paper.back());
}

Result LabelHandler::tsplLine(QByteArrayView line, qsizetype size, SimState& state) {
    if (line == "CLS") {
        tsplLines_.clear();
        tsplSize_.clear();
        return done(size, QStringLiteral("TSPL CLS"));
    }
    if (line.startsWith("SIZE ")) {
        tsplSize_ = QString::fromLatin1(line.sliced(5)).trimmed();
        return done(size, QStringLiteral("TSPL SIZE"));
    }
    if (line.startsWith("TEXT ") && line.contains(',')) {
        QByteArray font;
        const QByteArray text = tsplText(line, &font);
        tsplLines_ << decode(text, font == "\"Z\"" || utf8Mode(state));
        return done(size, QStringLiteral("TSPL TEXT"));
    }
    if (line.startsWith("PRINT ")) {
        // std::exchange hands over the gathered lines and leaves the list empty; the size stays
        // until the next CLS or SIZE.
        addEntry(state, QStringLiteral("TSPL label %1").arg(tsplSize_), std::exchange(tsplLines_, {}));
        return done(size, QStringLiteral("TSPL PRINT"));
    }
    if (line == "SELFTEST") {
        addEntry(state, QStringLiteral("self-test"), {});
        return done(size, QStringLiteral("TSPL SELFTEST"));
    }
    // An unknown TSPL line is printed as text by handle.
    return {};
}

ProtocolHandler::Result LabelHandler::handle(QByteArrayView in, qint64 offset, SimState& state) {
    const auto first = static_cast<unsigned char>(in[0]);
    if (first == 0x1B) {
        if (in.size() < 2) return need();
        // Only ESC S is taken; any other ESC sequence is left to other handlers.
        return static_cast<unsigned char>(in[1]) == 0x53 ? done(2, QStringLiteral("ESC S")) : Result{};
    }
    if (!plainByte(first)) return {};
    // ZPL label: everything up to ^XZ.
    if (in.startsWith("^XA") || (in.size() < 3 && QByteArrayView("^XA").startsWith(in))) {
        const qint64 found = zplEnd_.find(in, offset, offset);
        if (found < 0) return in.size() < kMaxLabel ? need() : Result{};
        const qsizetype end = qsizetype(found - offset);
        const QByteArrayView label = in.first(end);
        qsizetype size = end + 3;
        // A CR LF after ^XZ is swallowed only when both bytes are already there.
        if (in.sliced(size).startsWith("\r\n")) size += 2;
        const QString length = [&] {
            const qsizetype ll = label.indexOf("^LL");
            qsizetype e = ll + 3;
            // "^LL400" gives 400; with no ^LL the kind reads "ZPL label ^LL".
            while (ll >= 0 && e < label.size() && label[e] >= '0' && label[e] <= '9')
                ++e;
            return ll < 0 ? QString() : QString::fromLatin1(label.sliced(ll + 3, e - ll - 3));
        }();
        addEntry(state, QStringLiteral("ZPL label ^LL%1").arg(length),
                 zplFields(label, label.contains("^CI32") || utf8Mode(state)));
        return done(size, QStringLiteral("ZPL label"));
    }
    // CPCL label: its header line to PRINT.
    if (in.startsWith("! 0 ") || (in.size() < 4 && QByteArrayView("! 0 ").startsWith(in))) {
        const qint64 found = cpclEnd_.find(in, offset, offset);
        if (found < 0) return in.size() < kMaxLabel ? need() : Result{};
        const qsizetype end = qsizetype(found - offset);
        QStringList lines;
        // Only TEXT lines reach the entry; the header line and other commands are dropped.
        for (const QByteArray& l : in.first(end).toByteArray().split('\n')) {
            const QByteArray line = chomp(l).toByteArray();
            if (line.startsWith("TEXT ")) lines << decode(cpclText(line), utf8Mode(state));
        }
        addEntry(state, QStringLiteral("CPCL label"), lines);
        // 9 is the length of the CR LF PRINT CR LF end, so the frame takes it too.
        return done(end + 9, QStringLiteral("CPCL label"));
    }
    // A plain line: plain bytes up to its LF.
    const qint64 lf = lineEnd_.find(in, offset, offset);
    const qint64 bad = nonPlain_.find(in, offset, offset);
    // Without an LF it keeps waiting only while every byte so far is plain and fewer than kMaxLine
    // are held.
    if (lf < 0) return bad < 0 && in.size() < kMaxLine ? need() : Result{};
    // A non-plain byte before the LF marks binary data for another handler.
    if (bad >= 0 && bad < lf) return {};
    const qsizetype size = qsizetype(lf - offset) + 1;
    const QByteArrayView line = chomp(in.first(size));
    if (state.profile.language == 1)
        if (Result r = tsplLine(line, size, state); r.match == Match::Done) return r;
    // An empty line, such as CR LF alone, is a paper feed.
    if (line.isEmpty()) {
        addEntry(state, QStringLiteral("feed"), {});
        return done(size, QStringLiteral("line feed"));
    }
    addEntry(state, QStringLiteral("text"), {decode(line, utf8Mode(state))});
    return done(size, QStringLiteral("text line"));
}
