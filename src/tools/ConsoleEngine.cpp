/*
 * Sends raw bytes to a printer through the shared connection's ESC library and reads the replies,
 * one exchange at a time. start creates the library object for a fixed model and, the first time,
 * remembers the model it replaces; finish closes the port and then recreates that model or
 * destroys the object. send and read open the port when it is needed, refuse to run inside each
 * other through busy_, and add every sent and received buffer to a bounded history that logText
 * formats and saveLog writes. startCycle, tick and nextDelay repeat one send at a clamped interval
 * until a write fails.
 */
#include "tools/ConsoleEngine.h"

#include "base/Clock.h"
#include "device/SdkResult.h"
#include "device/SharedConnection.h"
#include "diag/ConsoleHex.h"
#include "diag/TextHelpers.h"
#include "lang/AnsiCodec.h"

#include <QSaveFile>
#include <algorithm>

namespace {
constexpr auto kEsc = SharedConnection::Esc;
// The pause before a read is slept in steps this long, the window pumped after each.
constexpr int kPauseStepMs = 10;

// Blank or non-numeric text gives 0, and a number is clamped to -1..1,000,000,000. Example: "-50"
// gives -1, and " 300 " gives 300.
int numberOf(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return 0;
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok);
    if (!ok) return 0;
    return int(std::clamp<qlonglong>(v, -1, 1'000'000'000));
}
} // namespace

QString ConsoleEngine::escModelName() {
    return QStringLiteral("GB5-II");
}

ConsoleEngine::ConsoleEngine(SharedConnection& shared, Clock& clock, QString port)
    : shared_(shared), clock_(clock), port_(std::move(port)) {}

ConsoleEngine::~ConsoleEngine() {
    finish();
}

int ConsoleEngine::start() {
    // Only the first start after a finish records the previous model, so calling start again does
    // not record the console's own model as the one to restore.
    if (!started_) previousModel_ = shared_.lastSdkModel(kEsc);
    started_ = true;
    return shared_.LibCreate(kEsc, escModelName());
}

void ConsoleEngine::finish() {
    cycling_ = false;
    closePort();
    if (!started_) return;
    started_ = false;
    // The selection created the library's object for the printer's model; the next function expects it.
    if (!previousModel_.isEmpty())
        shared_.LibCreate(kEsc, previousModel_);
    else
        shared_.LibDestroy(kEsc);
}

ConsoleEngine::Buffer ConsoleEngine::buildBuffer(const QString& page, bool hexMode) {
    if (hexMode) {
        const HexInputResult parsed = parseConsoleHex(page);
        // On an error the buffer is empty and carries the message.
        if (!parsed.ok) return {{}, parsed.error};
        return {parsed.bytes, {}};
    }
    const PageBytes b = textPageBytes(page);
    // If any character cannot be encoded, nothing is sent; the message quotes at most the first 40
    // characters of the page.
    if (!b.unencodable.isEmpty())
        return {{}, codePageCheck(QStringLiteral("\"%1\"").arg(page.left(40)), page, AnsiCodec::codePage())};
    return {b.bytes, {}};
}

int ConsoleEngine::correctedInterval(const QString& text) {
    // Example: blank text gives 0, which is raised to kMinIntervalMs.
    return std::max(numberOf(text), kMinIntervalMs);
}

int ConsoleEngine::correctedReadLength(const QString& text) {
    const int n = numberOf(text);
    // Zero or a negative number gives 1; anything larger is capped at kMaxReadLength.
    return n <= 0 ? 1 : std::min(n, kMaxReadLength);
}

int ConsoleEngine::openIfNeeded(Exchange& ex) {
    if (open_) return 0;
    ex.openResult = shared_.LibOpen(kEsc, port_);
    // An already-open result also counts as opened.
    ex.opened = ex.openResult == 0 || ex.openResult == SdkResult::AlreadyOpen;
    open_ = ex.opened;
    return ex.openResult;
}

int ConsoleEngine::open() {
    Exchange ex;
    return openIfNeeded(ex);
}

void ConsoleEngine::pause(int ms) {
    // The pause is slept in steps of at most 10 ms. Example: 25 ms sleeps 10, 10 and 5, pumping
    // events after each step, and stops early once a pumped event closes the port.
    for (int left = ms; left > 0 && open_; left -= kPauseStepMs) {
        clock_.sleep(std::min(left, kPauseStepMs));
        clock_.pump();
    }
}

void ConsoleEngine::record(bool sent, const QByteArray& bytes) {
    log_.push_back({QDateTime::currentDateTime(), sent, bytes});
    // Once there are more than kLogEntries entries, the oldest ones are dropped.
    while (log_.size() > std::size_t(kLogEntries))
        log_.pop_front();
}

ConsoleEngine::Exchange ConsoleEngine::send(const QByteArray& bytes, int readLength) {
    Exchange ex;
    if (busy_) return ex; // a pumped event must not start an exchange inside another
    busy_ = true;
    openIfNeeded(ex);
    if (ex.opened) {
        ex.writeResult = shared_.LibWrite(kEsc, reinterpret_cast<const unsigned char*>(bytes.constData()),
                                          int(bytes.size()));
        ex.written = ex.writeResult == 0;
        if (ex.written)
            record(true, bytes);
        else
            closePort();
    }
    if (ex.written && readLength > 0) {
        pause(kReadPauseMs);
        // If the port was closed during the pause, no read is made and the exchange is marked as
        // interrupted.
        if (!open_) {
            ex.interrupted = true;
        } else {
            QByteArray reply(readLength, '\0');
            int count = 0;
            shared_.LibRead(kEsc, reinterpret_cast<unsigned char*>(reply.data()), readLength, &count);
            // The count is clamped so the reply is never negative or longer than the buffer.
            reply.truncate(std::clamp(count, 0, readLength));
            ex.read = true;
            ex.reply = reply;
            if (!reply.isEmpty()) record(false, reply);
        }
    }
    busy_ = false;
    return ex;
}

ConsoleEngine::Exchange ConsoleEngine::read(int readLength) {
    Exchange ex;
    if (busy_) return ex;
    busy_ = true;
    openIfNeeded(ex);
    if (ex.opened) {
        QByteArray reply(readLength, '\0');
        int count = 0;
        // Unlike send, read retries the read and then closes the port.
        shared_.LibReadRetry(kEsc, reinterpret_cast<unsigned char*>(reply.data()), readLength, &count,
                             kReadRetryPauseMs, kReadRetryAttempts);
        reply.truncate(std::clamp(count, 0, readLength));
        ex.read = true;
        ex.reply = reply;
        if (!reply.isEmpty()) record(false, reply);
        closePort();
    }
    busy_ = false;
    return ex;
}

void ConsoleEngine::closePort() {
    if (!open_) return;
    open_ = false;
    shared_.LibClose(kEsc);
}

void ConsoleEngine::startCycle(const QByteArray& bytes, int intervalMs, int readLength) {
    cycleBytes_ = bytes;
    cycleInterval_ = std::clamp(intervalMs, kMinIntervalMs, kMaxIntervalMs);
    cycleReadLength_ = readLength;
    cycling_ = true;
    lastTickStart_ = clock_.tickCount();
}

void ConsoleEngine::stopCycle() {
    cycling_ = false;
    closePort();
}

ConsoleEngine::Exchange ConsoleEngine::tick() {
    if (!cycling_ || busy_) return {};
    // The start of the exchange is recorded, so nextDelay measures the interval from the start,
    // not from the end.
    lastTickStart_ = clock_.tickCount();
    Exchange ex = send(cycleBytes_, cycleReadLength_);
    if (ex.written)
        ++counter_;
    else if (!ex.interrupted)
        stopCycle();
    return ex;
}

int ConsoleEngine::nextDelay() const {
    const std::uint32_t elapsed = clock_.tickCount() - lastTickStart_;
    // Example: with a 500 ms interval, 120 ms elapsed gives 380, and 600 ms elapsed gives 0.
    return elapsed >= std::uint32_t(cycleInterval_) ? 0 : cycleInterval_ - int(elapsed);
}

QByteArray ConsoleEngine::logText() const {
    QByteArray out;
    for (const LogEntry& e : log_) {
        // Each line holds the time with milliseconds, TX or RX, the bytes in hex, and CR LF.
        out += e.time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")).toLatin1();
        out += e.sent ? " TX " : " RX ";
        out += consoleHex(e.bytes).trimmed().toLatin1();
        out += "\r\n";
    }
    return out;
}

bool ConsoleEngine::saveLog(const QString& path, QString* error) const {
    QSaveFile file(path);
    // QSaveFile replaces the target only on commit, so a failed save leaves an existing file as it
    // was.
    if (!file.open(QIODevice::WriteOnly) || file.write(logText()) < 0 || !file.commit()) {
        if (error) *error = file.errorString();
        return false;
    }
    return true;
}
