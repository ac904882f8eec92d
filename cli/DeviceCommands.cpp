/*
 * Carries out the command line's device commands: it checks the arguments, opens the printer link
 * or the shared connection library, makes one exchange and closes again. Bad input returns a usage
 * failure before any port is opened; device errors return a plain failure, usually a language
 * text. Named values and do commands go through the Cmd* calls on quoted names. Keys go through
 * the TDevNewPrt link held open by LinkScope. Raw bytes and parameter blocks go through
 * SharedConnection and BlockExchange. Results carry a display line and JSON fields built by done.
 */
#include "DeviceCommands.h"

#include "CliSession.h"
#include "ConsoleCommands.h"

#include "app/PrinterActions.h"
#include "app/PrinterSelection.h"
#include "app/TOrvaVar.h"
#include "base/AppContext.h"
#include "base/Clock.h"
#include "base/CompanionLibraries.h"
#include "device/BlockExchange.h"
#include "device/CommandHelpers.h"
#include "device/KeyProtocol.h"
#include "device/SdkResult.h"
#include "device/SharedConnection.h"
#include "device/TDevNewPrt.h"
#include "diag/AtomicFile.h"
#include "diag/ConsoleHex.h"
#include "diag/Echoed.h"
#include "diag/HexText.h"
#include "diag/RegularFile.h"
#include "diag/TextHelpers.h"
#include "lang/Codepages.h"
#include "tools/CodepageCommand.h"
#include "tools/ConsoleEngine.h"

#include <limits>

namespace DeviceCommands {
namespace {
// Pause between the last write and the reply read in send, giving the printer time to answer.
constexpr int kConsoleReadPauseMs = 100;
// Largest --read count for send.
constexpr int kConsoleReadMax = 256;
// send --file writes the file in pieces of this size: large enough that the port, not the loop, sets the
// pace, small enough to stay in the processor cache between the read and the write.
constexpr int kFilePieceBytes = 128 << 10;
// The hex text of a block file takes at most this many characters per block byte ("0x1B, " and line breaks).
constexpr int kBlockTextPerByte = 8;
// The Arabic mode's value name, already quoted as the Cmd* calls expect.
const QString kArabicName = QStringLiteral("\"arabic_mode\"");

CommandResult usage(const QString& text) {
    return CommandResult::failure(text, CommandResult::UsageError);
}
QString text(const char* key) {
    return LangText(QLatin1String(key));
}
// Spaced hex dump with the trailing blank trimmed, used for replies, key blocks and block rows.
QString hex(const QByteArray& bytes) {
    return hexDumpSpacedAfter(bytes).trimmed();
}
// The key area from the global settings, narrowed to a byte for every key call.
std::uint8_t area() {
    return std::uint8_t(app().g.area);
}

// An empty line adds no output line, so a command can succeed with only JSON fields.
CommandResult done(const QString& line, QJsonObject fields = {}) {
    CommandResult r;
    if (!line.isEmpty()) r.lines << line;
    r.fields = std::move(fields);
    return r;
}

// The failure a core call reported, else `fallback`.
CommandResult failedWith(CliSession& session, const QString& fallback) {
    const Status reported = session.takeReportedFailure();
    return reported ? CommandResult::failure(fallback) : CommandResult::failure(reported);
}

QString quoted(const QString& name) {
    return '"' + name + '"';
}

// A text the printer's code page cannot carry is refused before anything is sent (exit 2).
std::optional<CommandResult> checkCodePage(const QString& text,
                                           KeyProtocol::TextCoding coding = KeyProtocol::TextCoding::Ansi) {
    // The text is checked against the code page that the given coding maps to; an empty error
    // means it can be sent.
    const QString error = codePageCheck(quoted(text), text, KeyProtocol::codePageOf(coding));
    if (error.isEmpty()) return std::nullopt;
    CommandResult refused = usage(error);
    refused.showHelp = false; // the command line was right; the text is what cannot go
    return refused;
}

// Names travel in double quotes: one that holds a quote or a line break cannot.
std::optional<CommandResult> checkName(const QString& name) {
    // The shape is checked before the code page, so a name holding a quote is refused before any
    // conversion check.
    if (name.isEmpty() || name.contains('"') || name.contains('\r') || name.contains('\n'))
        return usage(
            QStringLiteral("\"%1\": a name must not be empty nor hold a double quote or a line break")
                .arg(name));
    return checkCodePage(name);
}

// Opens the printer link without reporting; closes it when the scope ends.
class LinkScope {
public:
    // TryOpen runs during construction and its Status is kept; the destructor closes the link even
    // when the open failed.
    explicit LinkScope(TDevNewPrt& link) : link_(link), opened_(link_.TryOpen()) {}
    ~LinkScope() { link_.Close(); }
    // Not copyable, so each open is matched by exactly one close.
    LinkScope(const LinkScope&) = delete;
    LinkScope& operator=(const LinkScope&) = delete;
    bool open() const { return opened_.ok; }
    const Status& failure() const { return opened_; }

private:
    TDevNewPrt& link_;
    Status opened_;
};

// Maps the current language's library to a block variant; Tspl, and any value not listed, falls
// through to the Tspl variant.
BlockExchange::Variant blockVariant() {
    switch (SharedConnection::libFor(app().g.current.language)) {
    case SharedConnection::Esc:
        return BlockExchange::Variant::Esc;
    case SharedConnection::Cpcl:
        return BlockExchange::Variant::Cpcl;
    case SharedConnection::Tspl:
        break;
    }
    return BlockExchange::Variant::Tspl;
}

// Accepts both the signed and the unsigned range of the width. For 1 byte that is -128 to 255, so
// 200 and -1 fit but 256 does not. Lengths other than 1, 2 and 4 never fit.
bool numberFits(qint64 v, int length) {
    switch (length) {
    case 1:
        return v >= -128 && v <= 255;
    case 2:
        return v >= -32768 && v <= 65535;
    case 4:
        return v >= std::numeric_limits<std::int32_t>::min() &&
               v <= std::numeric_limits<std::uint32_t>::max();
    }
    return false;
}
} // namespace

// Tests the shared connection's port using the link's port kind; on success the fields report the
// port.
CommandResult connectionTest(CliSession& session) {
    const Status tested =
        TryConnectionTest(sharedConnection(), sharedConnection().Port, session.link().PortKind, true);
    if (!tested) return CommandResult::failure(tested);
    return done(text("_ConnectOK"), {{"port", sharedConnection().Port}});
}

// Keys 0 to 65535 fit the 16-bit cast below; the Number coding allows only lengths 1, 2 and 4, and
// the other codings allow 1 to 255.
CommandResult keyGet(CliSession& session, int key, int length, KeyCoding coding) {
    if (key < 0 || key > 0xFFFF) return usage("KEY: 0 to 65535");
    if (coding == KeyCoding::Number && length != 1 && length != 2 && length != 4)
        return usage("LENGTH: 1, 2 or 4");
    if (length < 1 || length > 255) return usage("LENGTH: 1 to 255");
    TDevNewPrt& link = session.link();
    // The scope keeps the link open for the read and closes it on every return below.
    LinkScope scope(link);
    if (!scope.open()) return CommandResult::failure(scope.failure());
    const auto k = std::uint16_t(key);
    QJsonObject fields{{"key", key}, {"length", length}};
    switch (coding) {
    case KeyCoding::Number: {
        qint64 value = 0;
        int rc = 0;
        // The length picks the call. Length 1 reads unsigned, while 2 and 4 read signed, so a
        // 2-byte key holding 0xFFFF shows as -1.
        if (length == 1) {
            std::uint8_t v = 0;
            rc = link.GetKey1(area(), k, &v);
            value = v;
        } else if (length == 2) {
            std::int16_t v = 0;
            rc = link.GetKey2(area(), k, &v);
            value = v;
        } else {
            std::int32_t v = 0;
            rc = link.GetKey4(area(), k, &v);
            value = v;
        }
        // A read counts as failed when the call returns zero or less.
        if (rc <= 0) return CommandResult::failure(text("_Err_ReadData"));
        fields.insert("value", value);
        return done(QString::number(value), fields);
    }
    case KeyCoding::Text:
    case KeyCoding::Utf8: {
        QString value;
        const int rc = coding == KeyCoding::Text ? link.GetKeyText(area(), k, length, &value)
                                                 : link.GetKeyTextUtf8(area(), k, length, &value);
        if (rc <= 0) return CommandResult::failure(text("_Err_ReadData"));
        fields.insert("value", value);
        return done(value, fields);
    }
    case KeyCoding::Block:
    case KeyCoding::Hex: {
        // Block and Hex read the same raw bytes into a zero-filled buffer of LENGTH bytes, and
        // GetKeyBlock must return exactly 1.
        QByteArray buffer(length, '\0');
        if (link.GetKeyBlock(area(), k, length, reinterpret_cast<unsigned char*>(buffer.data())) != 1)
            return CommandResult::failure(text("_Err_ReadData"));
        fields.insert("hex", hex(buffer));
        return done(hex(buffer), fields);
    }
    }
    return usage("unknown coding");
}

// All input is parsed and checked before the link opens, so a bad value never reaches the printer.
CommandResult keySet(CliSession& session, int key, int length, const QString& value, KeyCoding coding,
                     bool ack) {
    if (key < 0 || key > 0xFFFF) return usage("KEY: 0 to 65535");
    if (length < 1 || length > 255) return usage("LENGTH: 1 to 255");
    const auto k = std::uint16_t(key);
    qint64 number = 0;
    QByteArray block;
    if (coding == KeyCoding::Number) {
        if (length != 1 && length != 2 && length != 4) return usage("LENGTH: 1, 2 or 4");
        bool ok = false;
        // Base 0 accepts decimal, 0x hex and octal with a leading 0, so "0x1F" is 31; the value
        // must then fit the byte length.
        number = value.trimmed().toLongLong(&ok, 0);
        if (!ok || !numberFits(number, length))
            return usage(
                QStringLiteral("VALUE \"%1\" is not a number of %2 byte(s)").arg(echoed(value)).arg(length));
    } else if (coding == KeyCoding::Hex || coding == KeyCoding::Block) {
        const HexInputResult parsed = parseConsoleHex(value);
        if (!parsed.ok) return usage(parsed.error);
        // Hex and block values must give exactly LENGTH bytes, e.g. "1B 40" needs LENGTH 2.
        if (parsed.bytes.size() != length)
            return usage(QStringLiteral("VALUE holds %1 byte(s), LENGTH says %2")
                             .arg(parsed.bytes.size())
                             .arg(length));
        block = parsed.bytes;
    } else if (auto refused =
                   checkCodePage(value, coding == KeyCoding::Utf8 ? KeyProtocol::TextCoding::Utf8
                                                                  : KeyProtocol::TextCoding::Ansi)) {
        // A Text or Utf8 value that its code page cannot carry ends the command here.
        return *refused;
    }
    TDevNewPrt& link = session.link();
    LinkScope scope(link);
    if (!scope.open()) return CommandResult::failure(scope.failure());
    bool written = false;
    bool acknowledged = false;
    std::uint8_t status = 0;
    // With ack, the *Ack calls report whether the write was acknowledged and fill in status.
    // Without it, number writes succeed on a return of 0, while text and block writes return their
    // success directly.
    switch (coding) {
    case KeyCoding::Number:
        if (ack) {
            acknowledged = length == 1   ? link.SetKey1Ack(area(), k, std::uint8_t(number), &status)
                           : length == 2 ? link.SetKey2Ack(area(), k, std::int16_t(number), &status)
                                         : link.SetKey4Ack(area(), k, std::int32_t(number), &status);
        } else {
            written = (length == 1   ? link.SetKey1(area(), k, std::uint8_t(number))
                       : length == 2 ? link.SetKey2(area(), k, std::int16_t(number))
                                     : link.SetKey4(area(), k, std::int32_t(number))) == 0;
        }
        break;
    case KeyCoding::Text:
        if (ack)
            acknowledged = link.SetKeyTextAck(area(), k, value, length, false, &status);
        else
            written = link.SetKeyText(area(), k, value, length);
        break;
    case KeyCoding::Utf8:
        // Utf8 has no acknowledged write: the plain write goes first, and WaitAck waits for the
        // key's acknowledgement only if that write succeeded.
        written = link.SetKeyTextUtf8(area(), k, value, length);
        if (ack && written) acknowledged = link.WaitAck(k, &status);
        break;
    case KeyCoding::Hex:
    case KeyCoding::Block:
        if (ack)
            acknowledged = link.SetKeyBlockAck(area(), k, block, &status);
        else
            written = link.SetKeyBlock(area(), k, block);
        break;
    }
    QJsonObject fields{{"key", key}, {"length", length}};
    // With ack, the outcome is the acknowledgement and the printer's status byte is reported;
    // without it, only the write result counts.
    if (ack) {
        if (!acknowledged) return CommandResult::failure(text("_ParaSet_Fail"));
        fields.insert("status", status);
    } else if (!written) {
        return CommandResult::failure(text("_Err_WriteData"));
    }
    return done(ack ? text("_ParaSet_OK") : QString(), fields);
}

// Releases the library before judging the value, so it is released on both outcomes; an empty
// value counts as a read failure.
CommandResult getVal(CliSession& session, const QString& name) {
    Q_UNUSED(session);
    if (auto bad = checkName(name)) return *bad;
    SharedConnection& shared = sharedConnection();
    if (const Status opened = shared.LibTryOpen(); !opened) return CommandResult::failure(opened);
    const QString value = CmdGetVal(quoted(name));
    shared.LibRelease();
    if (value.isEmpty()) return CommandResult::failure(text("_Err_ReadData"));
    return done(value, {{"name", name}, {"value", value}});
}

CommandResult setVal(CliSession& session, const QString& name, const QString& value, bool asIs) {
    Q_UNUSED(session);
    if (auto bad = checkName(name)) return *bad;
    // The value also travels in quotes, so it has the same limits as a name, except that it may be
    // empty.
    if (value.contains('"') || value.contains('\r') || value.contains('\n'))
        return usage("VALUE must not hold a double quote or a line break");
    if (auto refused = checkCodePage(value)) return *refused;
    SharedConnection& shared = sharedConnection();
    if (const Status opened = shared.LibTryOpen(); !opened) return CommandResult::failure(opened);
    // asIs picks CmdSetValAsIs over CmdSetVal; both get the quoted name and the bare value.
    const int rc = asIs ? CmdSetValAsIs(quoted(name), value) : CmdSetVal(quoted(name), value);
    shared.LibRelease();
    if (rc != 0) return CommandResult::failure(text("_Err_WriteData"));
    return done(QString(), {{"name", name}, {"value", value}});
}

CommandResult doCommand(CliSession& session, const QString& name, const QStringList& args) {
    if (auto bad = checkName(name)) return *bad;
    // A do command takes either no arguments or exactly two, which are passed to CmdDoArgs.
    if (!args.isEmpty() && args.size() != 2) return usage("do takes no argument or two");
    // Every argument is checked for blanks, quotes and line breaks before any argument's code page
    // is checked.
    for (const QString& arg : args)
        if (arg.contains('"') || arg.contains('\r') || arg.contains('\n') || arg.contains(' '))
            return usage("an argument must not hold a blank, a double quote or a line break");
    for (const QString& arg : args)
        if (auto refused = checkCodePage(arg)) return *refused;
    int rc = 0;
    if (args.isEmpty()) {
        rc = CmdDo(quoted(name));
    } else {
        rc = CmdDoArgs(quoted(name), args[0], args[1]);
        sharedConnection().LibRelease();
    }
    if (rc != 0) return failedWith(session, text("_Err_WriteData"));
    return done(QString(), {{"name", name}});
}

CommandResult send(CliSession& session, const SendArgs& args) {
    // isNull tells an option given empty from one not given, so --text "" still counts as a source
    // and is then judged by the checks below.
    const int sources = int(!args.hex.isNull()) + int(!args.text.isNull()) + int(!args.file.isNull());
    if (sources != 1) return usage("give exactly one of --hex, --text and --file");
    if (args.readCount < 0 || args.readCount > kConsoleReadMax) return usage("--read: 0 to 256 bytes");
    // The bytes of the next write: everything given inline, or the next piece of the file.
    QByteArray piece;
    RegularFile file;
    QString fileError;
    if (!args.hex.isNull()) {
        const HexInputResult parsed = parseConsoleHex(args.hex);
        // Nothing is sent after a conversion error: the bytes from the bad piece on mean nothing.
        if (!parsed.ok) return usage(parsed.error);
        piece = parsed.bytes;
    } else if (!args.text.isNull()) {
        if (auto refused = checkCodePage(args.text)) return *refused;
        // Line breaks as CR LF: TSPL and CPCL printers end their command lines so.
        piece = textPageBytes(args.text).bytes;
    } else {
        // Streamed: no bound on its size.
        if (!file.open(args.file, RegularFile::kUnbounded, &fileError)) return usage(fileError);
        // Only the first piece is read here, so an empty or unreadable file is refused before the
        // library is touched.
        piece.resize(kFilePieceBytes);
        const qint64 n = file.read(piece.data(), piece.size(), &fileError);
        if (n < 0) return usage(fileError);
        piece.truncate(n);
    }
    // This holds for every source: empty hex, empty text or an empty first piece of a file.
    if (piece.isEmpty()) return usage("nothing to send");
    // A repeat count hands the bytes to the console engine; for a file, only its first piece is
    // repeated.
    if (args.repeat > 0)
        return ConsoleCommands::sendRepeat(session, piece, args.readCount, args.repeat, args.intervalMs);
    SharedConnection& shared = sharedConnection();
    const auto esc = SharedConnection::Esc;
    // Raw sends always use the ESC library, whatever the printer's language.
    int rc = shared.LibCreate(esc, ConsoleEngine::escModelName());
    if (rc != 0) return CommandResult::failure(text("_Err_CreatePrinter") + ":" + QString::number(rc));
    rc = shared.LibOpen(esc, shared.Port);
    // A port that is already open counts as success.
    if (rc != 0 && rc != SdkResult::AlreadyOpen) return CommandResult::failure(shared.openFailure(esc, rc));
    // Counts, not copies: a file of any size costs one piece of memory.
    qint64 sent = 0;
    // Writes the inline bytes once, or the file piece by piece. After each write the next piece is
    // read, and a read of zero bytes empties piece and ends the loop. Each error path closes the
    // library before returning.
    while (!piece.isEmpty()) {
        rc = shared.LibWrite(esc, reinterpret_cast<const unsigned char*>(piece.constData()),
                             int(piece.size()));
        if (rc != 0) {
            shared.LibClose(esc);
            return CommandResult::failure(text("_Err_WriteData") + ":" + QString::number(rc));
        }
        sent += piece.size();
        // Inline bytes were all sent by the one write above.
        if (!file.isOpen()) break;
        piece.resize(kFilePieceBytes);
        const qint64 n = file.read(piece.data(), piece.size(), &fileError);
        if (n < 0) {
            shared.LibClose(esc);
            return CommandResult::failure(fileError);
        }
        piece.truncate(n);
    }
    QJsonObject fields{{"sent", sent}};
    QStringList lines;
    // The reply is read only after every byte is written and a 100 ms pause; a read error or a
    // reply of zero bytes fails the command after closing.
    if (args.readCount > 0) {
        app().clock->sleep(kConsoleReadPauseMs);
        QByteArray reply(args.readCount, '\0');
        int count = 0;
        rc = shared.LibRead(esc, reinterpret_cast<unsigned char*>(reply.data()), args.readCount, &count);
        if (rc != 0 || count <= 0) {
            shared.LibClose(esc);
            return CommandResult::failure(text("_Err_ReadData"));
        }
        // Cut to the bytes actually received, e.g. 3 of a requested 256.
        reply.truncate(count);
        fields.insert("reply", hex(reply));
        lines << hex(reply);
    }
    shared.LibClose(esc);
    CommandResult r = done(QString(), fields);
    r.lines = lines;
    return r;
}

// On failure the result carries the self test's message. On success the fields report the driver's
// protocol type, or 0 when there is no driver.
CommandResult selfTest(CliSession& session) {
    QString error;
    bool openFailed = false;
    if (!KeyProtocolSelfTest(session.link(), &error, &openFailed)) {
        CommandResult r = CommandResult::failure(error);
        // The port's own reason, as the connection test gives it.
        if (openFailed && session.link().Driver) r.detail = session.link().Driver->LastError();
        return r;
    }
    return done(QString(),
                {{"protocolType", session.link().Driver ? session.link().Driver->ProtocolType : 0}});
}

// Reads basic info first, then prints the configuration; the fields say whether any bytes were
// sent and show them in hex.
CommandResult configPrint(CliSession& session) {
    ReadPrtBasicInfo(session.link());
    const ActionResult r = PrintConfigInfo(session.link(), sharedConnection());
    if (!r.ok()) return CommandResult::failure(r.status);
    return done(QString(), {{"sent", !r.sent.isEmpty()}, {"bytes", hex(r.sent)}});
}

CommandResult printLength(CliSession& session) {
    ReadPrtBasicInfo(session.link());
    QString length, error;
    // An empty error text falls back to the read-failure text.
    if (!ReadPrintLength(true, &length, &error))
        return failedWith(session, error.isEmpty() ? text("_Err_ReadData") : error);
    // The length goes into the language text at its {1} marker.
    return done(text("FormMain_Mobile_Button1MSG").replace("{1}", length), {{"length", length}});
}

CommandResult labelLearn(CliSession& session) {
    // Sends the paper_learn do command through the library and reports only that it was sent.
    if (CmdDo(QStringLiteral("\"paper_learn\"")) != 0) return failedWith(session, text("_Err_WriteData"));
    return done(QString(), {{"sent", true}});
}

CommandResult blockRead(CliSession& session, const QString& outFile) {
    Q_UNUSED(session);
    BlockExchange::ReadOptions options;
    // The read size is the current printer's parameter length.
    options.size = app().g.current.paraLength;
    QByteArray block;
    Status openFailure;
    const auto status =
        BlockExchange::readBlock(sharedConnection(), blockVariant(), options, &block, &openFailure);
    // An open failure keeps the open status; any other non-Ok status becomes the exchange's own
    // result text.
    if (status == BlockExchange::ReadStatus::OpenFailed) return CommandResult::failure(openFailure);
    if (status != BlockExchange::ReadStatus::Ok)
        return CommandResult::failure(BlockExchange::resultText(status));
    QStringList rows;
    // Rows of 16 bytes each, with a shorter last row; a 40-byte block gives rows of 16, 16 and 8.
    for (int i = 0; i < block.size(); i += 16)
        rows << hex(block.mid(i, 16));
    QJsonObject fields{{"size", int(block.size())}};
    if (outFile.isEmpty()) {
        fields.insert("hex", hex(block));
        CommandResult r = done(QString(), fields);
        r.lines = rows;
        return r;
    }
    QString error;
    // Rows are joined with CR LF and end with one, then written as Latin-1. A Refused outcome is a
    // usage error, and any other outcome except Written is a plain failure.
    const auto written =
        AtomicFile::write(outFile, (rows.join("\r\n") + "\r\n").toLatin1(), AtomicFile::kUsualMode, &error);
    if (written == AtomicFile::Outcome::Refused) return usage(error);
    if (written != AtomicFile::Outcome::Written) return CommandResult::failure(error);
    fields.insert("file", outFile);
    return done(QString(), fields);
}

CommandResult blockWrite(CliSession& session, const QString& inFile) {
    Q_UNUSED(session);
    const int size = app().g.current.paraLength;
    QString error;
    RegularFile::Refusal why = RegularFile::Refusal::None;
    // Allows at most 8 characters per block byte, e.g. 1024 for a 128-byte block; a larger file is
    // refused before parsing.
    const auto content = RegularFile::readAll(inFile, qint64(size) * kBlockTextPerByte, &error, &why);
    if (why == RegularFile::Refusal::TooLarge)
        return usage(QStringLiteral("%1: larger than the hex text of a %2-byte block").arg(inFile).arg(size));
    if (!content) return usage(error);
    const HexInputResult parsed =
        parseConsoleHex(QString::fromLatin1(*content).replace('\n', ' ').replace('\r', ' '));
    if (!parsed.ok) return usage(inFile + ": " + parsed.error);
    QByteArray block = parsed.bytes;
    // The parsed size must equal the printer's block size exactly.
    if (block.size() != size)
        return usage(QStringLiteral("%1: %2 bytes, the printer's block has %3")
                         .arg(inFile)
                         .arg(block.size())
                         .arg(size));
    // The first byte must match BlockExchange::kFirstByte before anything is written.
    if (static_cast<unsigned char>(block.at(0)) != BlockExchange::kFirstByte)
        return usage(QStringLiteral("%1: the first byte must be 78 (hex)").arg(inFile));
    // The command line states the open failure as the readers do: text, ":", code.
    Status openFailure;
    const auto status =
        BlockExchange::writeBlock(sharedConnection(), blockVariant(), &block, false, &openFailure);
    openFailure.form = Status::Form::TextColonCode;
    if (status == BlockExchange::WriteStatus::OpenFailed) return CommandResult::failure(openFailure);
    if (status != BlockExchange::WriteStatus::Ok) return CommandResult::failure(text("_Err_WriteData"));
    return done(text("_ParaSet_OK"), {{"size", size}});
}

CommandResult arabicGet(CliSession& session) {
    // Reads at most 2 reply bytes. The value is the text up to the first zero byte, and when that
    // is empty the hex bytes are shown instead.
    unsigned char reply[2] = {};
    const int count = CmdGetValBytes(kArabicName, reply, 2);
    if (count <= 0) return failedWith(session, text("_Err_ReadData"));
    const QByteArray bytes(reinterpret_cast<const char*>(reply), count);
    const QString value = KeyProtocol::textUpToZero(bytes);
    return done(value.isEmpty() ? hex(bytes) : value, {{"value", value}, {"hex", hex(bytes)}});
}

CommandResult arabicSet(CliSession& session, int mode) {
    Q_UNUSED(session);
    // Only modes 0 to 3 are sent; on success the message adds the restart-printer text.
    if (mode < 0 || mode > 3) return usage("N: 0 (off) to 3");
    SharedConnection& shared = sharedConnection();
    if (const Status opened = shared.LibTryOpen(); !opened) return CommandResult::failure(opened);
    const int rc = CmdSetVal(kArabicName, QString::number(mode));
    shared.LibRelease();
    if (rc != 0) return CommandResult::failure(text("_Err_WriteData"));
    return done(text("_ParaSet_OK") + " " + text("_Msg_RestarPrinter"), {{"mode", mode}});
}

CommandResult codepageSet(CliSession& session, const QString& name) {
    // Maps the given name to an item of the code page lists; an unknown name gives an empty item
    // and a usage error.
    const QString item = Codepages::ItemForName(name);
    if (item.isEmpty())
        return usage("NAME: a code page of the printers' lists, e.g. PC437 or WPC1252 (see prtutil codepage "
                     "set --help)");
    // Builds the code page command for the current model and writes it through the current port;
    // the bytes sent are reported in hex.
    const ActionResult r =
        WriteToCurrentPort(CodepageCommand(item, app().g.current.model), session.link(), sharedConnection());
    if (!r.ok()) return CommandResult::failure(r.status);
    return done(text("_ParaSet_OK"), {{"codepage", item}, {"bytes", hex(r.sent)}});
}

} // namespace DeviceCommands
