/*
 * Runs the request-and-reply exchanges on one SDK handle. request discards pending input and then
 * writes; readReply and readNow wrap the SDK's blocking and non-waiting reads. The getkey, setkey,
 * waitBytes and getVal exchanges combine these with a pause through app().clock. The low-level
 * calls return NoPrinter when no SDK object is set, while the key exchanges fold library codes
 * into their own small results (-1, 0, 1 or a byte count).
 */
#include "device/WireExchange.h"

#include "base/AppContext.h"
#include "base/Clock.h"
#include "device/KeyProtocol.h"
#include "device/PendingInput.h"
#include "device/SdkResult.h"

#include <QtEndian>
#include <algorithm>
#include <vector>

namespace {
void pause(int ms) {
    if (ms > 0) app().clock->sleep(ms);
}

// The reply takes the byte count the SDK reported, clamped to 0..capacity so it stays within the
// buffer's filled range.
QByteArray bytesOf(const std::vector<unsigned char>& buffer, int count, int capacity) {
    return QByteArray(reinterpret_cast<const char*>(buffer.data()), std::clamp(count, 0, capacity));
}
} // namespace

int WireExchange::write(const QByteArray& bytes) {
    if (!sdk_) return ToolResult::NoPrinter;
    if (bytes.isEmpty()) return SdkResult::BadArgument;
    return sdk_->WriteData(handle_, reinterpret_cast<const unsigned char*>(bytes.constData()),
                           int(bytes.size()));
}

int WireExchange::discard() {
    if (!sdk_) return ToolResult::NoPrinter;
    int discarded = 0;
    return sdk_->DiscardInput(handle_, &discarded);
}

int WireExchange::request(const QByteArray& bytes) {
    if (!sdk_) return ToolResult::NoPrinter;
    if (bytes.isEmpty()) return SdkResult::BadArgument;
    discard(); // a failure here shows again in the write
    return write(bytes);
}

int WireExchange::readReply(int capacity, int endByte, QByteArray* reply, bool withRest) {
    reply->clear();
    if (!sdk_) return ToolResult::NoPrinter;
    // The buffer holds at least one byte, so data() points at storage even for capacity 0.
    std::vector<unsigned char> buffer(std::size_t(std::max(capacity, 1)));
    int count = 0;
    // An end byte outside 0..255 selects the plain read, which stops only on length or the quiet
    // gap.
    const int rc = endByte >= 0 && endByte <= 255 ? sdk_->ReadDataEOF(handle_, buffer.data(), 0, capacity, 0,
                                                                      std::uint8_t(endByte), &count)
                                                  : sdk_->ReadData(handle_, buffer.data(), capacity, &count);
    *reply = bytesOf(buffer, count, capacity);
    if (rc == SdkResult::Ok && withRest && !reply->isEmpty()) {
        takeRest(reply, capacity);
    }
    return rc;
}

int WireExchange::readField(int fieldLength, int capacity, QByteArray* reply) {
    // For example, fieldLength 16 and capacity 64 read up to 16 bytes or the zero byte, then
    // takeRest adds what has come, up to 64 in all. A fieldLength of 0 or less reads up to
    // capacity.
    const int first = fieldLength > 0 ? std::min(fieldLength, capacity) : capacity;
    const int rc = readReply(first, 0, reply);
    if (rc == SdkResult::Ok && !reply->isEmpty()) {
        takeRest(reply, capacity);
    }
    return rc;
}

void WireExchange::takeRest(QByteArray* reply, int capacity) {
    TakeRestOfReply(
        [this](unsigned char* b, int c, int* n) { return sdk_->ReadDataNow(handle_, b, c, -1, n); }, reply,
        capacity);
}

int WireExchange::readNow(int capacity, QByteArray* reply, int endByte) {
    reply->clear();
    if (!sdk_) return ToolResult::NoPrinter;
    std::vector<unsigned char> buffer(std::size_t(std::max(capacity, 1)));
    int count = 0;
    const int rc = sdk_->ReadDataNow(handle_, buffer.data(), capacity, endByte, &count);
    *reply = bytesOf(buffer, count, capacity);
    return rc;
}

template <typename T>
int WireExchange::getKeyNumber(std::uint8_t area, std::uint16_t key, int pauseMs, T* value) {
    if (request(KeyProtocol::getKeyFrame(area, key, sizeof(T))) != 0) return -1;
    pause(pauseMs);
    QByteArray reply;
    if (readReply(int(sizeof(T)), -1, &reply) != 0) return -1;
    if (reply.size() < qsizetype(sizeof(T))) return 0; // a short reply is no value
    *value = qFromLittleEndian<T>(reply.constData());
    return int(sizeof(T));
}
template int WireExchange::getKeyNumber(std::uint8_t, std::uint16_t, int, std::uint8_t*);
template int WireExchange::getKeyNumber(std::uint8_t, std::uint16_t, int, std::int16_t*);
template int WireExchange::getKeyNumber(std::uint8_t, std::uint16_t, int, std::int32_t*);

int WireExchange::getKeyText(std::uint8_t area, std::uint16_t key, int fieldLength, int pauseMs, int capacity,
                             QByteArray* reply) {
    reply->clear();
    // The requested length travels as one byte, so fieldLength is clamped to 0..255 in the frame
    // while readField still gets the unclamped value.
    if (request(KeyProtocol::getKeyFrame(area, key, std::uint8_t(std::clamp(fieldLength, 0, 255)))) != 0)
        return -1;
    pause(pauseMs);
    if (readField(fieldLength, capacity, reply) != 0) return -1;
    return reply->isEmpty() ? 0 : 1;
}

int WireExchange::getKeyBlock(std::uint8_t area, std::uint16_t key, int n, int pauseMs, QByteArray* reply) {
    reply->clear();
    // n must fit the frame's one length byte; when it is out of range, nothing is sent.
    if (n < 1 || n > 255) return -1;
    if (request(KeyProtocol::getKeyFrame(area, key, std::uint8_t(n))) != 0) return -1;
    pause(pauseMs);
    return readReply(n, -1, reply) == 0 && reply->size() == n ? 1 : -1;
}

bool WireExchange::setKeyAck(const QByteArray& frame, std::uint16_t key, int pauseMs, std::uint8_t* status) {
    if (request(frame) != 0) return false;
    pause(pauseMs);
    QByteArray reply;
    if (readReply(3, -1, &reply) != 0) return false;
    return KeyProtocol::ackAccepted(reply, key, status);
}

QByteArray WireExchange::waitBytes(int expected, int reads, int pauseMs, int pieceBytes) {
    QByteArray got;
    for (int n = 1;; ++n) {
        QByteArray chunk;
        // A failed read counts as one that brought nothing; the series goes on as the printer may recover.
        if (n == 1) {
            // Returns as soon as the expected bytes came; what came with them is taken without waiting,
            // so an answer longer than expected is still seen as such.
            readReply(std::min(expected, pieceBytes), -1, &chunk);
            // For example, with expected 3 and pieceBytes 64, the first read asks for 3 bytes, and
            // once they came a non-waiting read takes up to 61 more. When expected exceeds
            // pieceBytes, the first read is capped at pieceBytes and this step is skipped.
            if (chunk.size() >= expected && chunk.size() < pieceBytes) {
                QByteArray more;
                readNow(pieceBytes - int(chunk.size()), &more);
                chunk += more;
            }
        } else {
            readNow(pieceBytes, &chunk);
        }
        got += chunk;
        // The series stops once the total reaches expected or after `reads` reads; no pause
        // follows the last read.
        if (got.size() >= expected || n >= reads) break;
        pause(pauseMs);
    }
    return got;
}

QByteArray WireExchange::getVal(const QByteArray& quotedName, int pauseMs, int capacity, int retryWindowMs,
                                int retryMs, int* result) {
    int rc = SdkResult::Ok;
    // The lambda captures rc by reference, so *result gets the code in force when the function
    // returns.
    auto done = [&](QByteArray bytes) {
        if (result) *result = rc;
        return bytes;
    };
    if (!quotedName.isEmpty()) {
        rc = request(KeyProtocol::getValCommand(quotedName));
        if (rc != 0) return done({});
    }
    pause(pauseMs);
    QByteArray reply;
    rc = readReply(capacity, 0, &reply, true);
    const std::uint32_t start = app().clock->tickCount();
    // Retries run only while reads succeed and bring nothing. retryWindowMs 0 makes no retry, and
    // a failing read ends the loop with an empty result.
    while (rc == 0 && reply.isEmpty() && app().clock->tickCount() - start < std::uint32_t(retryWindowMs)) {
        pause(retryMs);
        rc = readNow(capacity, &reply, 0);
        if (rc == 0 && !reply.isEmpty()) takeRest(&reply, capacity);
    }
    return done(rc == 0 ? reply : QByteArray());
}
