/*
 * Builds key-protocol frames with KeyProtocol and hands them to the WireExchange of
 * sharedConnection(). The setkey calls and the text getkeys run over whatever port is already
 * open. The numeric getkeys always open and release around themselves. The wait, drain and do
 * calls open and release only when asked, through aroundOpen. Write results are folded to 0 or -1
 * by sent, while read results pass through as the wire reports them.
 */
#include "device/KeyProtocolShared.h"

#include "base/AppContext.h"
#include "base/Clock.h"
#include "device/KeyProtocol.h"
#include "device/SharedConnection.h"
#include "device/WireExchange.h"
#include "lang/AnsiCodec.h"

#include <algorithm>

// The exchanges themselves are WireExchange's, shared with the printer link; here are the pauses and
// sizes of these forms and their open/release around each exchange.
namespace {
// Default pause before a reply is read; the split read also falls back to it when waitMs is not
// positive.
constexpr int kPauseMs = 50;
constexpr int kTextCapacity = 128;
constexpr int kSplitCapacity = 256;
// Six reads of up to three bytes, 50 ms apart, bound LibWaitStatus to roughly 300 ms of waiting.
constexpr int kWaitReads = 6;
constexpr int kWaitPieceBytes = 3;

// Any non-zero library result becomes -1, so callers only ever see 0 or -1.
int sent(int rc) {
    return rc == 0 ? 0 : -1;
}

template <typename T> int getKey(std::uint8_t area, std::uint16_t key, T* value) {
    SharedConnection& shared = sharedConnection();
    // A failed open returns 0, the same as no data, and skips LibRelease since nothing was opened.
    if (!shared.LibOpenOrReport()) return 0;
    const int result = shared.wire().getKeyNumber(area, key, kPauseMs, value);
    shared.LibRelease();
    return result;
}

// Runs op between LibOpenOrReport and LibRelease when asked; `failed` when the open fails.
template <typename Op> auto aroundOpen(bool openRelease, Op op, decltype(op()) failed) {
    // When the open fails, op never runs and no release follows.
    if (openRelease && !sharedConnection().LibOpenOrReport()) return failed;
    const auto result = op();
    if (openRelease) sharedConnection().LibRelease();
    return result;
}
} // namespace

int LibSetKeyText(std::uint8_t area, std::uint16_t key, const QString& text, int fieldLength,
                  bool lowerCase) {
    // textField yields no value when the code page cannot carry the text, and then nothing is
    // sent.
    const auto field = KeyProtocol::textField(text, fieldLength, KeyProtocol::TextCoding::Ansi, lowerCase);
    return field ? sent(sharedConnection().wire().request(KeyProtocol::setKeyFrame(area, key, *field))) : -1;
}

int LibSetKey1(std::uint8_t area, std::uint16_t key, std::uint8_t value) {
    return sent(sharedConnection().wire().request(
        KeyProtocol::setKeyFrame(area, key, KeyProtocol::littleEndian(value, 1))));
}

int LibSetKey2(std::uint8_t area, std::uint16_t key, std::int16_t value) {
    return sent(sharedConnection().wire().request(
        KeyProtocol::setKeyFrame(area, key, KeyProtocol::littleEndian(std::uint16_t(value), 2))));
}

int LibSetKey4(std::uint8_t area, std::uint16_t key, std::int32_t value) {
    return sent(sharedConnection().wire().request(
        KeyProtocol::setKeyFrame(area, key, KeyProtocol::littleEndian(std::uint32_t(value), 4))));
}

int LibGetKey1(std::uint8_t area, std::uint16_t key, std::uint8_t* value) {
    return getKey(area, key, value);
}
int LibGetKey2(std::uint8_t area, std::uint16_t key, std::int16_t* value) {
    return getKey(area, key, value);
}
int LibGetKey4(std::uint8_t area, std::uint16_t key, std::int32_t* value) {
    return getKey(area, key, value);
}

QString LibGetKeyText(std::uint8_t area, std::uint16_t key, int length) {
    QByteArray reply;
    // Any negative wire result gives an empty string; otherwise the zero bytes are stripped from
    // the reply.
    if (sharedConnection().wire().getKeyText(area, key, length, kPauseMs, kTextCapacity, &reply) < 0)
        return {};
    return KeyProtocol::nonZeroText(reply);
}

KeyTextReply LibGetKeyTextSplit(bool sendFrame, bool readReply, std::uint8_t area, std::uint16_t key,
                                int length, int waitMs, int max) {
    KeyTextReply r;
    WireExchange wire = sharedConnection().wire();
    if (sendFrame) {
        // The frame carries the length in one byte: a length of 300 asks for 255, while readField
        // below is still given 300.
        r.readResult =
            wire.request(KeyProtocol::getKeyFrame(area, key, std::uint8_t(std::clamp(length, 0, 255))));
        // A failed write returns with readResult holding the write's result, and no read is made.
        if (r.readResult != 0) return r;
    }
    if (!readReply) return r;
    app().clock->sleep(waitMs > 0 ? waitMs : kPauseMs);
    QByteArray reply;
    r.readResult = wire.readField(length, kSplitCapacity, &reply);
    r.received = int(reply.size());
    // Only the first max bytes count: with max 10 and 14 received, the last four are dropped; a
    // negative max gives empty text.
    r.text = KeyProtocol::nonZeroText(reply.first(std::clamp<qsizetype>(max, 0, reply.size())));
    // After a failed read the text survives only if at least max bytes arrived.
    if (r.readResult != 0 && r.received < max) r.text.clear();
    return r;
}

bool LibWaitStatus(int mode, bool openRelease, std::uint8_t* status) {
    if (mode != 2) return false;
    return aroundOpen(
        openRelease,
        [&] {
            const QByteArray got =
                sharedConnection().wire().waitBytes(1, kWaitReads, kPauseMs, kWaitPieceBytes);
            // No byte, or more than one, is failure and leaves *status untouched.
            if (got.size() != 1) return false;
            if (status) *status = std::uint8_t(got[0]);
            return true;
        },
        false);
}

void LibDrainInput(int mode, bool openRelease) {
    if (mode != 2) return;
    aroundOpen(
        openRelease, [] { return sharedConnection().wire().discard(); }, 0);
}

int LibDoCommand(int mode, const QString& quotedName, bool openRelease, bool* done) {
    // done starts false, so each early return, including a wrong mode, reports not done.
    if (done) *done = false;
    if (mode != 2) return -1;
    const int rc = aroundOpen(
        openRelease,
        [&] {
            return sent(
                sharedConnection().wire().request(KeyProtocol::doCommand(AnsiCodec::toAnsi(quotedName))));
        },
        -1);
    if (done) *done = rc == 0;
    return rc;
}
