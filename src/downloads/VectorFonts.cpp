/*
 * Implements the vector-font helpers in two groups. Pure text functions build stored names, parse
 * the font list, check names, fill the space text and assemble test-print blocks. Exchanges over
 * the open port read the space and the list through CmdGetVal and CmdGetValReply, while deleteFont
 * writes its command raw with LibWrite and then polls for the answer. readList feeds its reply
 * through parseList, and deleteFont refuses any name that nameProblem rejects before it builds a
 * command.
 */
#include "downloads/VectorFonts.h"

#include "base/AppContext.h"
#include "base/Clock.h"
#include "catalogue/Catalogue.h"
#include "device/CommandHelpers.h"
#include "device/KeyProtocol.h"
#include "device/SharedConnection.h"
#include "lang/AnsiCodec.h"
#include "tools/LabelFieldText.h"

#include <QLocale>

namespace VectorFonts {
namespace {
// A delete waits at most 11 × 50 ms = 550 ms of sleeping for its "OK", plus the time the reads
// themselves take.
constexpr int kDeleteReads = 11;
constexpr int kDeletePauseMs = 50;
// This is the vertical step in dots between text lines in both the ZPL and the TSPL test blocks.
constexpr int kZplLineHeight = 54;

// Surrounding blanks are trimmed first, so " 1024 " reads as 1024. Any other stray character makes
// *ok false and returns 0.
qint64 number(const QString& text, bool* ok) {
    return text.trimmed().toLongLong(ok);
}
} // namespace

// For example, (E, "Sans") gives "E_Sans". An empty name gives the bare prefix, which
// testPrintText uses.
QString storedName(Storage storage, const QString& name) {
    return (storage == Storage::R ? QStringLiteral("R_") : QStringLiteral("E_")) + name;
}

QList<Font> parseList(const QString& reply) {
    QList<Font> fonts;
    if (reply.isEmpty()) return fonts;
    // split keeps empty parts. For example, "R_Big,E_Small," gives R/Big and E/Small, and the
    // empty last piece is dropped below.
    for (const QString& piece : reply.split(QLatin1Char(','))) {
        // An empty piece (a trailing comma, say) would make a row whose delete removes "E_".
        if (piece.size() < 3) continue;
        // Any first letter other than 'R' counts as E. mid(2) drops two characters without
        // checking them, so "RxAb" becomes R/"Ab".
        fonts.append({piece.startsWith(QLatin1Char('R')) ? Storage::R : Storage::E, piece.mid(2)});
    }
    return fonts;
}

Status checkFileName(const QString& name, const QString& model) {
    // The catalogue flag is read for the model passed in, not for the current printer.
    const bool shortNames = ModelInCatalogue(model, QStringLiteral("VectorFontLength"));
    const int limit = shortNames ? 13 : 32;
    if (name.size() > limit)
        return Status::failure(QStringLiteral("_Err_FileNameLength"), {QString::number(limit + 1)});
    // The checks run in order: length, then blank or above U+00FF, then quote or comma. A name
    // that breaks several rules gets only the first message.
    for (const QChar c : name)
        if (c == QLatin1Char(' ') || c.unicode() > 255)
            return Status::failure(QStringLiteral("msgASCIIFileName"));
    if (name.contains(QLatin1Char('"')) || name.contains(QLatin1Char(',')))
        return Status::failure(QStringLiteral("FormDLF_MsgNameChars"));
    return Status::success();
}

Space readSpace(Storage storage) {
    const QString suffix = storage == Storage::R ? QStringLiteral("_ram") : QString();
    // Both queries are sent even when the first reply is empty.
    const QString used = CmdGetVal(QStringLiteral("\"use_capacity%1\"").arg(suffix));
    const QString free = CmdGetVal(QStringLiteral("\"remain_capacity%1\"").arg(suffix));
    Space space;
    // A missing reply leaves known false with both values 0. A reply that fails to parse sets that
    // value to 0 and also leaves known false.
    if (used.isEmpty() || free.isEmpty()) return space;
    bool usedOk = false, freeOk = false;
    space.used = number(used, &usedOk);
    space.free = number(free, &freeOk);
    space.known = usedOk && freeOk;
    return space;
}

// Only the first "{0}" and the first "{1}" are replaced, and a missing marker is left alone. For
// example, free 1234567 reads "1,234,567" under an English default locale.
QString spaceText(const QString& pattern, const Space& space) {
    QString text = pattern;
    const QLocale locale;
    const auto replaceFirst = [&text](QLatin1StringView marker, const QString& value) {
        const qsizetype at = text.indexOf(marker);
        if (at >= 0) text.replace(at, marker.size(), value);
    };
    replaceFirst(QLatin1StringView("{0}"), locale.toString(space.free));
    replaceFirst(QLatin1StringView("{1}"), locale.toString(space.used));
    return text;
}

QString nameProblem(const QString& name) {
    // The result is a plain English reason, not a language key. The first rule that fails wins.
    constexpr int kLongest = 255;
    if (name.isEmpty()) return QStringLiteral("no name");
    if (name.size() > kLongest) return QStringLiteral("longer than %1 characters").arg(kLongest);
    for (const QChar c : name) {
        // This rejects both the C0 range (below U+0020) and DEL with the C1 range (U+007F to
        // U+009F).
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F))
            return QStringLiteral("a control character");
        // The message names the first forbidden character found, for example "the character ^".
        if (QStringLiteral("\",^~/\\").contains(c)) return QStringLiteral("the character %1").arg(c);
    }
    // ".." is rejected anywhere in the name, so "a..b" fails too.
    if (name.contains(QLatin1String(".."))) return QStringLiteral("\"..\"");
    return {};
}

std::optional<QList<Font>> readList() {
    // No reply gives nullopt, while an empty reply becomes an empty list through parseList.
    const std::optional<QString> reply = CmdGetValReply(QStringLiteral("\"fonts\""));
    if (!reply) return std::nullopt;
    return parseList(*reply);
}

bool deleteFont(const Font& font, bool* confirmed) {
    // *confirmed is cleared first, so every early return leaves it false.
    if (confirmed) *confirmed = false;
    if (!nameProblem(font.name).isEmpty()) return false;
    const QByteArray name = AnsiCodec::encode(storedName(font.storage, font.name), AnsiCodec::codePage());
    const QByteArray command = KeyProtocol::doCommandArgs("\"delete\"", "\"fonts\"", name);
    // An empty command means nothing is written, and the call returns false.
    if (command.isEmpty()) return false;
    SharedConnection& shared = sharedConnection();
    // The write's result stays in the shared connection's LastResult, and any non-zero value
    // counts as failure.
    shared.LastResult =
        shared.LibWrite(reinterpret_cast<const unsigned char*>(command.constData()), int(command.size()));
    if (shared.LastResult != 0) return false;
    // Each read uses an empty key and stops at the first "OK". The function returns true even when
    // none comes.
    for (int i = 0; i < kDeleteReads; ++i) {
        app().clock->sleep(kDeletePauseMs);
        if (CmdGetVal(QString()) == QLatin1String("OK")) {
            if (confirmed) *confirmed = true;
            break;
        }
    }
    return true;
}

QString testPrintText(const QString& model, int language, const Font& font, const QString& text, int widthMm,
                      int heightMm) {
    const QString crlf = QStringLiteral("\r\n");
    const QString prefix = storedName(font.storage, QString());
    // CRLF is first turned into LF, so "a\r\nb\n" splits into "a", "b" and "", and the trailing
    // empty line still becomes a line of its own.
    const QStringList lines = QString(text).replace(crlf, QStringLiteral("\n")).split(QLatin1Char('\n'));
    // The catalogue flag takes precedence over the printer's command language.
    if (ModelInCatalogue(model, QStringLiteral("RK25_FontPrint"))) {
        // ZPL with drive letters: one field per line of the text (empty ones too), 54 dots apart.
        const QString drive = font.storage == Storage::R ? QStringLiteral("R:") : QStringLiteral("E:");
        // The label length is the lines times 54 plus 100, so three lines give 262.
        QString out = QStringLiteral("^XA") + crlf + QStringLiteral("^LL") +
                      QString::number(lines.size() * kZplLineHeight + 100);
        // Lines start at y = 10, and the following ones sit at 64, 118 and so on.
        int y = 10;
        for (const QString& line : lines) {
            out += QStringLiteral("^FO0,%1^A@N,50,50,%2%3%4^FS")
                       .arg(y)
                       .arg(drive, font.name, LabelFieldText::zplData(line)) +
                   crlf;
            y += kZplLineHeight;
        }
        return out + QStringLiteral("^XZ") + crlf;
    }
    switch (language) {
    case 3:
        // The CPCL text command ends at the line end: the lines go on one line, blank-separated.
        return QStringLiteral("! 0 20 20 60 1") + crlf + QStringLiteral("T 9 0 8 8 ") +
               lines.join(QLatin1Char(' ')) + crlf + QStringLiteral("FORM") + crlf + QStringLiteral("PRINT") +
               crlf;
    case 1: {
        // A TSPL command ends at the line end: one TEXT command per line, 54 dots apart.
        QString out = QStringLiteral("SIZE %1 mm,%2 mm").arg(widthMm).arg(heightMm) + crlf +
                      QStringLiteral("CLS") + crlf;
        int y = 10;
        for (const QString& line : lines) {
            out += QStringLiteral("TEXT 10,%1,\"%2\",0,48,48,\"%3\"")
                       .arg(y)
                       .arg(font.name, LabelFieldText::tsplString(line)) +
                   crlf;
            y += kZplLineHeight;
        }
        return out + QStringLiteral("PRINT 1,1") + crlf;
    }
    case 4:
        // Without drive letters, the font goes in with its prefix (for example "E_Sans"). The
        // whole text becomes one field at 100,100.
        return QStringLiteral("^XA") + crlf + QStringLiteral("^A@N,50,50,") + prefix + font.name + crlf +
               QStringLiteral("^FO100,100") + crlf + LabelFieldText::zplData(text) + QStringLiteral("^FS") +
               crlf + QStringLiteral("^XZ") + crlf;
    default:
        // ESC and any other language get the raw text plus CRLF.
        return text + crlf;
    }
}

bool testPrintOffered(const QString& model, int language) {
    // The model is compared by its exact name here, while testPrintText chooses its ZPL form by
    // the catalogue flag.
    return model == QLatin1String("KV-RK25") || language == 1 || language == 4;
}

} // namespace VectorFonts
