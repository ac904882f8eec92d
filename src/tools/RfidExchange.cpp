/*
 * Runs each RFID operation as one framed exchange on the shared connection. framed opens with
 * LibTryOpen, drains stale input, runs the operation's lambda and releases the port, and the
 * lambda fills the Outcome with a message, verdict and data. Tag operations send rfid_print, the
 * preamble, the rfid_wr value and the trailer, then wait and poll for a reply while asking the
 * StopCheck. Settings and calibration skip the preamble and the stop check.
 */
#include "tools/RfidExchange.h"

#include "base/AppContext.h"
#include "base/Clock.h"
#include "device/CommandHelpers.h"
#include "device/SharedConnection.h"
#include "device/WireExchange.h"

namespace {
using Rfid::Verdict;
using RfidExchange::Outcome;

constexpr int kBufferBytes = 512;
constexpr int kWriteVerdictBytes = 6;
constexpr int kSettingPauseMs = 50;
constexpr int kGetValPauseMs = 200;

const QString kRfidPrint = QStringLiteral("\"rfid_print\"");
const QString kRfidWr = QStringLiteral("\"rfid_wr\"");

void drain() {
    sharedConnection().wire().discard();
}

// An empty line counts as written, so a variant without a preamble passes this step; LastResult
// keeps the library's code from each write.
bool write(const QByteArray& bytes) {
    if (bytes.isEmpty()) return true;
    SharedConnection& c = sharedConnection();
    c.LastResult = c.LibWrite(reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size()));
    return c.LastResult == 0;
}

bool writeTrailer(const RfidVariant& v) {
    for (const QByteArray& line : Rfid::trailer(v))
        if (!write(line)) return false;
    return true;
}

// The subtraction is unsigned, so the elapsed time stays right when the tick count wraps around.
std::uint32_t elapsedSince(std::uint32_t start) {
    return app().clock->tickCount() - start;
}

bool isStopped(const RfidExchange::StopCheck& stopped) {
    return stopped && stopped();
}

// Waits ms on the tick count in 50-ms sleeps, less when stopped.
void wait(int ms, const RfidExchange::StopCheck& stopped) {
    const std::uint32_t start = app().clock->tickCount();
    // The stop check is asked before each 50-ms sleep, so a stop ends the wait within about one
    // step. The pump keeps the window working during the wait.
    while (elapsedSince(start) < std::uint32_t(ms) && !isStopped(stopped)) {
        app().clock->sleep(RfidExchange::kPollMs);
        app().clock->pump();
    }
}

// Reads up to the end byte 0 until a read brings something or limitMs have passed since the first
// read (the reads' own blocking time included); nothing when stopped.
QByteArray pollReply(int limitMs, const RfidExchange::StopCheck& stopped) {
    const std::uint32_t start = app().clock->tickCount();
    for (;;) {
        if (isStopped(stopped)) return {};
        unsigned char buffer[kBufferBytes] = {};
        int count = 0;
        // The limit is checked only after a read, so a read that blocks past limitMs still returns
        // its bytes.
        sharedConnection().LibReadUntilIdle(buffer, kBufferBytes, &count, 0);
        if (count > 0)
            return QByteArray(reinterpret_cast<const char*>(buffer), std::min(count, kBufferBytes));
        if (elapsedSince(start) >= std::uint32_t(limitMs)) return {};
        app().clock->sleep(RfidExchange::kPollMs);
        app().clock->pump();
    }
}

// The common frame: open, drain, the operation, release.
template <typename Op> Outcome framed(Op op) {
    SharedConnection& c = sharedConnection();
    Outcome out;
    // After a failed open the operation never runs and LibRelease is not called; the Outcome then
    // carries only the open status.
    out.open = c.LibTryOpen();
    if (!out.open) return out;
    drain();
    // Every path in op comes back here, including fail and stop, so the release is reached on
    // every path once the open succeeded.
    op(out);
    c.LibRelease();
    return out;
}

void fail(Outcome& out, int message, bool errorBox = true) {
    out.message = message;
    out.errorBox = errorBox;
}

// Ends a stopped operation: a late reply is discarded, no verdict.
void stop(Outcome& out) {
    out.stopped = true;
    out.message = 0;
    // Discards whatever reply has arrived by now, so the next operation cannot read it.
    drain();
}

// rfid_print and the preamble.
bool start(const RfidVariant& v) {
    return CmdDoOptional(kRfidPrint, false) == 0 && write(Rfid::preamble(v));
}
} // namespace

namespace RfidExchange {

QString messageKey(int n) {
    return QStringLiteral("Lang_All_00210%1_11").arg(n);
}

Outcome readTag(const RfidVariant& v, int n, const StopCheck& stopped) {
    return framed([&](Outcome& out) {
        // Any send failure gives message 141 in an error box. The trailer is written only after
        // the rfid_wr value was accepted.
        if (!start(v) || CmdSetValAsIs(kRfidWr, Rfid::readText(n)) != 0) return fail(out, 141);
        if (!writeTrailer(v)) return fail(out, 141);
        // About 1 s to settle, then up to 5 s of polling for the reply.
        wait(kReadSettleMs, stopped);
        const QByteArray reply = pollReply(kReadReplyMs, stopped);
        // A stop during either wait outweighs a reply that was already read.
        if (isStopped(stopped)) return stop(out);
        if (reply.isEmpty() || Rfid::ReplyVerdict::readFailed(reply)) return fail(out, 141);
        out.data = Rfid::ReplyVerdict::shownData(reply);
        out.verdict = Verdict::Success;
        out.message = 142;
        drain();
    });
}

Outcome writeTag(const RfidVariant& v, const QString& data, const StopCheck& stopped) {
    return framed([&](Outcome& out) {
        if (!start(v) || CmdSetValAsIs(kRfidWr, Rfid::writeText(data)) != 0 || !writeTrailer(v))
            return fail(out, 143);
        wait(kWriteSettleMs, stopped);
        if (isStopped(stopped)) return stop(out);
        // One read without an end byte: the verdict holds zero bytes.
        unsigned char buffer[kWriteVerdictBytes] = {};
        int count = 0;
        // This is a single read without an end byte. The clamp makes a negative count give an
        // empty reply.
        sharedConnection().LibRead(buffer, kWriteVerdictBytes, &count);
        out.verdict = Rfid::ReplyVerdict::write(
            QByteArray(reinterpret_cast<const char*>(buffer), std::clamp(count, 0, kWriteVerdictBytes)));
        drain();
        // Success gives 144, Failure gives 143, and an unrecognised reply gives 145.
        out.message = out.verdict == Verdict::Success ? 144 : out.verdict == Verdict::Failure ? 143 : 145;
    });
}

Outcome writeAndReadTag(const RfidVariant& v, int n, const QString& data, const StopCheck& stopped) {
    return framed([&](Outcome& out) {
        if (!start(v)) return fail(out, 143);
        // With splitWrite, the write and the read go as two rfid_wr values, and the read is sent
        // only if the write was accepted.
        const bool sent = v.splitWrite ? CmdSetValAsIs(kRfidWr, Rfid::writeText(data)) == 0 &&
                                             CmdSetValAsIs(kRfidWr, Rfid::readText(n)) == 0
                                       : CmdSetValAsIs(kRfidWr, Rfid::writeReadText(n, data)) == 0;
        if (!sent) return fail(out, 143);
        wait(kWriteSettleMs, stopped);
        // Here the trailer comes after the settle wait; in readTag it comes before.
        if (!writeTrailer(v)) return fail(out, 143);
        const QByteArray reply = pollReply(kWriteReadReplyMs, stopped);
        if (isStopped(stopped)) return stop(out);
        out.verdict = Rfid::ReplyVerdict::writeRead(reply, data);
        // A failed reply leaves data empty, while a None verdict still shows what came back.
        if (out.verdict != Verdict::Failure) out.data = Rfid::ReplyVerdict::shownData(reply);
        drain();
        out.message = out.verdict == Verdict::Success ? 144 : out.verdict == Verdict::Failure ? 143 : 145;
    });
}

Outcome writeSetting(Setting s, const QString& value) {
    return framed([&](Outcome& out) {
        const QString name = s == Setting::Power ? QStringLiteral("\"rfid_power_level\"")
                                                 : QStringLiteral("\"rfid_rssi_level\"");
        // An empty line from SetValText is treated like a failed write, with message 147.
        const QByteArray line = SetValText(name, value, false);
        if (line.isEmpty() || !write(line)) return fail(out, 147);
        // This is a plain sleep rather than the polling wait, so there is no stop check and no
        // pump.
        app().clock->sleep(kSettingPauseMs);
        unsigned char buffer[kBufferBytes] = {};
        int count = 0;
        sharedConnection().LibReadUntilIdle(buffer, kBufferBytes, &count, 0);
        const QByteArray reply(reinterpret_cast<const char*>(buffer), std::clamp(count, 0, kBufferBytes));
        const bool ok = Rfid::ReplyVerdict::settingAccepted(reply);
        out.verdict = ok ? Verdict::Success : Verdict::None;
        out.message = ok ? 144 : 148;
    });
}

Settings readSettings(const RfidVariant& v) {
    Settings s;
    // The frame's Outcome is used only for its open status. Each value comes from its own get with
    // a 200-ms pause.
    const Outcome framedOut = framed([&](Outcome&) {
        s.power = CmdGetValPause(QStringLiteral("\"rfid_power_level\""), kGetValPauseMs);
        s.rssi = CmdGetValPause(QStringLiteral("\"rfid_rssi_level\""), kGetValPauseMs);
        if (v.version) s.version = CmdGetValPause(QStringLiteral("\"rfid_version\""), kGetValPauseMs);
    });
    s.open = framedOut.open;
    return s;
}

Outcome calibrate() {
    return framed([](Outcome& out) {
        // 149 says only that the do command returned 0; no reply is read.
        if (CmdDoOptional(QStringLiteral("\"rfid_calibrate\""), false) != 0) return fail(out, 147);
        out.message = 149;
    });
}

} // namespace RfidExchange
