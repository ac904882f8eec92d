/*
 * Runs the font, firmware and vector-font downloads as a packet job. start or startWith reads the
 * file, opens the port and does the kind's handshake to fix packetSize_ and packetCount_; each
 * step sends one packet and checks its reply; finish does the kind's closing action and closes the
 * port. Every failure goes through fail, which closes an open port and records error_ and status_,
 * after which step returns Failed. stop_ is honoured between packets, after a failed reply and
 * during the long waits, and progressHandler_ is called after each packet and each change of the
 * pause countdown.
 */
#include "downloads/PacketJob.h"

#include "base/AppContext.h"
#include "base/Clock.h"
#include "catalogue/Catalogue.h"
#include "catalogue/ModelList.h"
#include "device/CommandHelpers.h"
#include "device/PrinterSdk.h"
#include "device/SdkResult.h"
#include "device/WireExchange.h"
#include "diag/RegularFile.h"
#include "downloads/PacketFormats.h"
#include "downloads/VectorFonts.h"

#include <QFileInfo>
#include <algorithm>

namespace {
// Waits and read series of the printers, in milliseconds.
constexpr int kHandshakePauseMs = 100;  // after DC2 F and after the vector-font announcement
constexpr int kFirstDc2fWaitMs = 14000; // the printer prepares its font store after the first packet
constexpr int kPumpStepMs = 100;        // the long wait lets the window repaint this often
constexpr int kDc2fWaitMs = 30;         // after every other DC2 F packet
constexpr int kVectorWaitMs = 200;      // after each vector-font packet
constexpr int kParameterWaitMs = 50;    // after each "font_download" / "ota" packet
// Each reply read retries kReplyReads times kReplyPauseMs apart; a long wait then adds up to
// kLongReplyReads reads 500 ms apart, up to 15 s more.
constexpr int kReplyPauseMs = 150, kReplyReads = 5;
constexpr int kLongReplyPauseMs = 500, kLongReplyReads = 30;
constexpr int kVectorEndWaitMs = 1000; // the printer files the font before it lists it

// Latin-1 text printed after a DC2 F download when printAfter is set.
const char* const kPrintAfterText = "Print test text.\r\n\r\n\r\n";

// All sleeps and window pumps here go through the application's Clock.
Clock& waits() {
    return *app().clock;
}
} // namespace

// Takes kind, model, SDK model and port from the current selection; the other options keep their
// defaults.
PacketJob::Options PacketJob::Options::current(Kind kind) {
    Options o;
    o.kind = kind;
    o.model = app().g.current.model;
    o.sdkModel = app().g.current.sdkModel;
    o.port = sharedConnection().Port;
    return o;
}

PacketJob::PacketJob(Options options, SharedConnection& shared)
    : options_(std::move(options)), shared_(shared) {}

// A port the job left open is closed here.
PacketJob::~PacketJob() {
    if (open_) closePort();
}

SharedConnection::Lib PacketJob::lib() const {
    // The DC2 F download speaks through the ESC library whatever the model's language.
    return options_.kind == Kind::Dc2fFont ? SharedConnection::Esc
                                           : SharedConnection::libFor(app().g.current.language);
}

// The file size rounded up to whole KiB: the total the progress counts towards.
qint64 PacketJob::totalKib() const {
    return PacketFormats::kibCeil(file_.size());
}

// Returns the stored status so callers can return fail(...) directly.
Status PacketJob::fail(Error error, Status status) {
    if (open_) closePort();
    error_ = error;
    status_ = std::move(status);
    return status_;
}

PacketJob::Step PacketJob::failStep(Error error, Status status) {
    fail(error, std::move(status));
    return Step::Failed;
}

// The stop message uses the font dialog's text for every kind.
PacketJob::Step PacketJob::stoppedStep() {
    fail(Error::Stopped, Status::failure(QStringLiteral("FormDownloadFont_MsgStopped")));
    return Step::Stopped;
}

void PacketJob::closePort() {
    // A cancelled vector font releases the connection; the next operation re-creates it.
    if (options_.kind == Kind::VectorFont && error_ == Error::Stopped)
        shared_.LibRelease();
    else
        shared_.LibClose(lib());
    open_ = false;
}

// Empty and oversized files get their own errors; any other refusal or read failure is reported as
// a missing file. Only the file name, not the path, goes on to the vector-font name check.
Status PacketJob::start(const QString& path) {
    // The dialogs' texts, with what the file is as the detail.
    QString reason;
    RegularFile::Refusal why = RegularFile::Refusal::None;
    const auto bytes = RegularFile::readAll(path, kMaxFileSize, &reason, &why);
    if (why == RegularFile::Refusal::Empty)
        return fail(Error::FileEmpty,
                    Status::failure(QStringLiteral("FormDownloadFont_ErrEmptyFile")).withDetail(reason));
    if (why == RegularFile::Refusal::TooLarge)
        return fail(Error::FileTooBig, Status::failure(QStringLiteral("_Err_FileToBig")).withDetail(reason));
    if (!bytes)
        return fail(Error::FileMissing,
                    Status::failure(QStringLiteral("_Err_FileNotExist")).withDetail(reason));
    return startWith(*bytes, QFileInfo(path).fileName());
}

// Repeats the empty and size checks for bytes given directly, then resets the counters, error and
// status so an earlier run's values do not carry over.
Status PacketJob::startWith(const QByteArray& file, const QString& name) {
    if (file.isEmpty())
        return fail(Error::FileEmpty, Status::failure(QStringLiteral("FormDownloadFont_ErrEmptyFile")));
    if (file.size() > kMaxFileSize)
        return fail(Error::FileTooBig, Status::failure(QStringLiteral("_Err_FileToBig")));
    file_ = file;
    index_ = 0;
    packetsSent_ = 0;
    kibSent_ = 0;
    error_ = Error::None;
    status_ = Status::success();
    // Each kind's start sets packetSize_ and packetCount_ and returns status_, which is still
    // success unless it failed.
    switch (options_.kind) {
    case Kind::Dc2fFont:
        return startFilePackets();
    case Kind::Px45Font:
    case Kind::Firmware:
        return startParameterPackets();
    case Kind::VectorFont:
        return startVectorFont(name);
    }
    return status_;
}

Status PacketJob::startFilePackets() {
    const SharedConnection::Lib l = lib();
    // A failed creation is only noted; the open below decides whether the download goes on.
    if (const int rc = shared_.LibCreate(l, options_.sdkModel); rc != 0)
        notices_ << Status::failureWithCode(QStringLiteral("_Err_CreatePrinter"), rc);
    const int rc = shared_.LibOpen(l, options_.port);
    if (rc != 0 && rc != SdkResult::AlreadyOpen) return fail(Error::OpenPort, shared_.openFailure(l, rc));
    open_ = true;
    const Status io = Status::failure(QStringLiteral("FormDownloadFont_ErrIO"));
    // DC2 F (0x12 0x46) opens the download; the printer must answer "OK" within two reads 100 ms
    // apart.
    const unsigned char dc2f[] = {0x12, 0x46};
    if (shared_.LibWrite(l, dc2f, 2) != 0)
        return fail(Error::Io, Status(io).withDetail(shared_.LibLastError(l)));
    waits().sleep(kHandshakePauseMs);
    unsigned char ok[2] = {0, 0};
    int got = 0;
    shared_.LibReadRetry(l, ok, 2, &got, kHandshakePauseMs, 2);
    if (got != 2 || ok[0] != 'O' || ok[1] != 'K') return fail(Error::Io, io);
    // Models in the FontPacket1024B list take 1024-byte packets, all others 2048: a 5000-byte font
    // gives 3 packets of 2048.
    packetSize_ =
        ModelInListIgnoreCase(options_.model, CatalogueList(QStringLiteral("FontPacket1024B"))) ? 1024 : 2048;
    packetCount_ = PacketFormats::packetCount(file_.size(), packetSize_);
    return status_;
}

Status PacketJob::startParameterPackets() {
    const SharedConnection::Lib l = lib();
    if (const int rc = shared_.LibCreate(l, options_.sdkModel); rc != 0)
        notices_ << Status::failureWithCode(QStringLiteral("_Err_CreatePrinter"), rc);
    int rc = shared_.LibOpen(l, options_.port);
    if (rc != 0 && rc != SdkResult::AlreadyOpen) return fail(Error::OpenPort, shared_.openFailure(l, rc));
    open_ = true;
    // What the printer still had to say would be taken for the first packet's reply.
    if (!(options_.kind == Kind::Firmware && options_.sdkModel == QLatin1String("KV-RK25")))
        shared_.wire(l).discard();
    // For a firmware download to the model named here with its Wi-Fi module, the module is first
    // sent "wifi_enter_ota" and given 100 ms.
    if (options_.kind == Kind::Firmware && options_.wifiModule &&
        options_.model == QLatin1String("KV-RK10")) {
        CmdDoOpen(QStringLiteral("\"wifi_enter_ota\""));
        waits().sleep(kHandshakePauseMs);
    }
    // The query releases the connection; the port is then opened anew on a fresh printer object.
    unsigned char reply[kPackLengthRoom] = {};
    // The reply length is clamped to the buffer; anything but exactly four bytes gives 4096.
    const int n = CmdGetValBytes(QStringLiteral("\"pack_length\""), reply, kPackLengthRoom);
    packetSize_ = PacketFormats::packetSizeFromReply(
        QByteArrayView(reinterpret_cast<const char*>(reply), std::clamp(n, 0, kPackLengthRoom)));
    shared_.LibClose(l);
    open_ = false;
    // A failed reopen after the query is reported as an I/O error, not an open error.
    rc = shared_.LibOpen(l, options_.port);
    if (rc != 0 && rc != SdkResult::AlreadyOpen)
        return fail(
            Error::Io,
            Status::failure(QStringLiteral("FormDownloadFont_ErrIO")).withDetail(shared_.LibLastError(l)));
    open_ = true;
    packetCount_ = PacketFormats::packetCount(file_.size(), packetSize_);
    return status_;
}

Status PacketJob::startVectorFont(const QString& name) {
    // The name is checked before the port is opened, so a refused name sends nothing.
    if (const Status named = VectorFonts::checkFileName(name, options_.model); !named)
        return fail(Error::BadName, named);
    const SharedConnection::Lib l = lib();
    if (const Status opened = shared_.LibTryOpen(); !opened) return fail(Error::OpenPort, opened);
    open_ = true;
    // freeSpace below 0 means unknown; if it stays unknown after the read, the size check below is
    // skipped.
    if (options_.freeSpace < 0) {
        // No space read yet: ask now; a printer that gives none is not held to it.
        const VectorFonts::Space space = VectorFonts::readSpace(VectorFonts::Storage::E);
        if (space.known) options_.freeSpace = space.free;
    }
    // With freeSpace 100000, a 100001-byte font is refused before the download is announced.
    if (options_.freeSpace >= 0 && file_.size() > options_.freeSpace)
        return fail(Error::NoSpace, Status::failure(QStringLiteral("mNoSP")));
    const Status io = Status::failure(QStringLiteral("FormGDL_ErrIO"));
    // Announces the download under its name on storage E, then expects "OK" as in the DC2 F
    // handshake.
    if (CmdDoArgs(QStringLiteral("\"download\""), QStringLiteral("\"fonts\""),
                  VectorFonts::storedName(VectorFonts::Storage::E, name)) != 0)
        return fail(Error::Io, Status(io).withDetail(shared_.LibLastError(l)));
    waits().sleep(kHandshakePauseMs);
    unsigned char ok[2] = {0, 0};
    int got = 0;
    shared_.LibReadRetry(l, ok, 2, &got, kHandshakePauseMs, 2);
    if (got != 2 || ok[0] != 'O' || ok[1] != 'K') return fail(Error::Io, io);
    packetSize_ = VectorFonts::kPacketSize;
    packetCount_ = PacketFormats::packetCount(file_.size(), packetSize_);
    return status_;
}

PacketJob::Step PacketJob::step() {
    // A closed or failed job reports Failed before anything else, and a job with every packet sent
    // reports Done even when a stop was asked.
    if (!open_ || error_ != Error::None) return Step::Failed;
    if (index_ >= packetCount_) return Step::Done;
    if (stop_) return stoppedStep();
    return options_.kind == Kind::Dc2fFont || options_.kind == Kind::VectorFont ? stepFile()
                                                                                : stepParameter();
}

void PacketJob::progressed() {
    if (progressHandler_) progressHandler_();
}

// A short wait is one sleep. A long one sleeps in steps of up to 100 ms, updates pauseLeftMs_,
// reports progress whenever pauseSeconds() changes, and ends early when stop_ is set.
void PacketJob::wait(int ms, bool longWait) {
    if (!longWait) {
        waits().sleep(ms);
        return;
    }
    // The printer's pause, counted down in whole seconds for whoever follows the progress.
    int secondsShown = -1;
    for (int waited = 0; waited < ms && !stop_; waited += kPumpStepMs) {
        pauseLeftMs_ = ms - waited;
        if (pauseSeconds() != secondsShown) {
            secondsShown = pauseSeconds();
            progressed();
        }
        waits().sleep(std::min(kPumpStepMs, ms - waited));
        // pumpWaits lets the window handle its events during the long wait.
        if (options_.pumpWaits) waits().pump();
    }
    // Clearing the pause and reporting once more takes the countdown out of the progress, but only
    // when one was shown.
    pauseLeftMs_ = 0;
    if (secondsShown >= 0) progressed();
}

// Reads with the library's retries first; only a long wait then keeps reading the missing bytes,
// ending on a read error, on stop_ or after 30 more reads. The reply is cut to the bytes received,
// so a short reply fails the callers' length checks.
QByteArray PacketJob::readReply(int count, bool longWait) {
    QByteArray reply(count, '\0');
    auto* buffer = reinterpret_cast<unsigned char*>(reply.data());
    int got = 0;
    int rc = shared_.LibReadRetry(lib(), buffer, count, &got, kReplyPauseMs, kReplyReads);
    for (int attempt = 0; longWait && rc == 0 && got < count && attempt < kLongReplyReads && !stop_;
         ++attempt) {
        waits().sleep(kLongReplyPauseMs);
        int n = 0;
        rc = shared_.LibRead(lib(), buffer + got, count - got, &n);
        // n is clamped so got never passes count, whatever the library reports.
        got += std::clamp(n, 0, count - got);
    }
    reply.truncate(got);
    return reply;
}

PacketJob::Step PacketJob::stepFile() {
    const bool dc2f = options_.kind == Kind::Dc2fFont;
    // The packet is built for index_ before it is advanced, and the reply is checked against this
    // same packet.
    const QByteArray packet = PacketFormats::filePacket(
        file_, index_, packetSize_, dc2f ? PacketFormats::kDc2fFill : PacketFormats::kVectorFill);
    const Status io = Status::failure(QString::fromLatin1(dc2f ? "FormDownloadFont_ErrIO" : "FormGDL_ErrIO"));
    if (shared_.LibWrite(lib(), reinterpret_cast<const unsigned char*>(packet.constData()),
                         int(packet.size())) != 0)
        return failStep(Error::Io, Status(io).withDetail(shared_.LibLastError(lib())));
    const bool first = index_ == 0;
    ++index_;
    packetsSent_ = index_;
    // DC2 F counts whole packets; the last one would overshoot the file, so the count stops at the total.
    kibSent_ = std::min<qint64>(qint64(index_) * (packetSize_ / 1024), totalKib());
    progressed();
    // Only the first DC2 F packet gets the 14 s long wait with its countdown; vector-font packets
    // wait 200 ms.
    if (dc2f)
        wait(first ? kFirstDc2fWaitMs : kDc2fWaitMs, first);
    else
        wait(kVectorWaitMs, false);
    const QByteArray reply = readReply(12, false);
    // A bad reply found after a stop was asked is reported as Stopped rather than as an error.
    switch (PacketFormats::checkFileReply(packet, reply)) {
    case PacketFormats::ReplyCheck::Ok:
        break;
    case PacketFormats::ReplyCheck::Io:
        return stop_ ? stoppedStep() : failStep(Error::Io, io);
    case PacketFormats::ReplyCheck::CheckSum:
        return stop_ ? stoppedStep()
                     : failStep(Error::CheckSum, Status::failure(QStringLiteral("_Err_CheckSum")));
    }
    // The last packet ends with Done even when a stop came during it.
    if (index_ >= packetCount_) return Step::Done;
    return stop_ ? stoppedStep() : Step::More;
}

PacketJob::Step PacketJob::stepParameter() {
    // Each packet carries its byte offset; the last one is shorter and has no fill: 5000 bytes in
    // 4096-byte packets give lengths 4096 and 904 at offsets 0 and 4096.
    const qint64 offset = qint64(index_) * packetSize_;
    const qint64 length = std::min<qint64>(packetSize_, file_.size() - offset);
    const QByteArray name = options_.kind == Kind::Firmware ? QByteArrayLiteral("\"ota\"")
                                                            : QByteArrayLiteral("\"font_download\"");
    const QByteArray packet = PacketFormats::parameterPacket(
        name, QByteArrayView(file_).sliced(offset, length), std::uint32_t(offset));
    const Status io = Status::failure(QStringLiteral("FormDownloadFont_ErrIO"));
    if (shared_.LibWrite(lib(), reinterpret_cast<const unsigned char*>(packet.constData()),
                         int(packet.size())) != 0)
        return failStep(Error::Io, Status(io).withDetail(shared_.LibLastError(lib())));
    ++index_;
    packetsSent_ = index_;
    // Sent KiB grow by each packet's length rounded up and stop at the total: the 904-byte packet
    // adds 1.
    kibSent_ = std::min<qint64>(kibSent_ + PacketFormats::kibCeil(length), totalKib());
    progressed();
    wait(kParameterWaitMs, false);
    // Every firmware packet, and the last packet of a font, may take longer to answer, so the
    // reply read is extended.
    const bool longWait = options_.kind == Kind::Firmware || index_ >= packetCount_;
    if (!PacketFormats::parameterReplyOk(readReply(8, longWait)))
        return stop_ ? stoppedStep() : failStep(Error::Io, io);
    if (index_ >= packetCount_) return Step::Done;
    return stop_ ? stoppedStep() : Step::More;
}

Status PacketJob::finish() {
    // A failed job returns its recorded status and skips every closing action.
    if (error_ != Error::None) return status_;
    switch (options_.kind) {
    case Kind::Dc2fFont:
        if (options_.printAfter) {
            const int rc = shared_.sdk(SharedConnection::Esc)
                               ->PrintTextS(shared_.LibHandle(SharedConnection::Esc),
                                            QString::fromLatin1(kPrintAfterText));
            // A failed test print is only a notice; the download still succeeds.
            if (rc != 0)
                notices_ << Status::failure(QStringLiteral("_Err_WriteData"))
                                .withDetail(shared_.LibLastError(SharedConnection::Esc));
        }
        break;
    case Kind::Px45Font:
        // Models in the RK25_FontReset catalogue are sent "reset_printer" after the font.
        if (ModelInCatalogue(options_.model, QStringLiteral("RK25_FontReset")))
            CmdDoOpen(QStringLiteral("\"reset_printer\""));
        break;
    case Kind::Firmware:
        break;
    case Kind::VectorFont:
        waits().sleep(kVectorEndWaitMs);
        break;
    }
    // A port the job still holds is closed; the result is success even when notices were added.
    if (open_) closePort();
    return Status::success();
}
