#include "device/KeyProtocolShared.h"

#include "base/AppContext.h"
#include "base/Clock.h"
#include "device/KeyProtocol.h"
#include "device/PendingInput.h"
#include "device/SharedConnection.h"
#include "lang/AnsiCodec.h"

#include <algorithm>
#include <vector>

namespace {
constexpr int kPauseMs = 50;
constexpr int kTextCapacity = 128;
constexpr int kSplitCapacity = 256;
constexpr int kWaitReads = 6;

int send(const QByteArray& bytes) {
    if (bytes.isEmpty()) return -1;
    const int rc = sharedConnection().LibWrite(reinterpret_cast<const unsigned char*>(bytes.constData()),
                                               int(bytes.size()));
    return rc == 0 ? 0 : -1;
}

// One read of up to capacity bytes into *reply, up to endByte when given, without a first-byte wait: the
// pause before it is the printer's time to answer. The library's result.
int receive(int capacity, QByteArray* reply, int endByte = -1) {
    std::vector<unsigned char> buffer(std::size_t(std::max(capacity, 1)));
    int count = 0;
    const int rc = sharedConnection().LibReadNow(buffer.data(), capacity, &count, endByte);
    *reply = QByteArray(reinterpret_cast<const char*>(buffer.data()), std::clamp(count, 0, capacity));
    return rc;
}

int readNow(unsigned char* buffer, int capacity, int* count) {
    return sharedConnection().LibReadNow(buffer, capacity, count);
}

template <typename T> int getKey(std::uint8_t area, std::uint16_t key, T* value) {
    SharedConnection& shared = sharedConnection();
    if (!shared.LibOpenOrReport()) return 0;
    int result = -1;
    if (send(KeyProtocol::getKeyFrame(area, key, sizeof(T))) == 0) {
        app().clock->sleep(kPauseMs);
        QByteArray reply;
        if (receive(sizeof(T), &reply) == 0) {
            result = 0;
            if (reply.size() == qsizetype(sizeof(T))) {
                std::uint32_t v = 0;
                for (int i = 0; i < int(sizeof(T)); ++i)
                    v |= std::uint32_t(std::uint8_t(reply[i])) << (8 * i);
                *value = static_cast<T>(v);
                result = int(sizeof(T));
            }
        }
    }
    shared.LibRelease();
    return result;
}

// Runs op between LibOpenOrReport and LibRelease when asked; `failed` when the open fails.
template <typename Op> auto aroundOpen(bool openRelease, Op op, decltype(op()) failed) {
    if (openRelease && !sharedConnection().LibOpenOrReport()) return failed;
    const auto result = op();
    if (openRelease) sharedConnection().LibRelease();
    return result;
}
} // namespace

int LibSetKeyText(std::uint8_t area, std::uint16_t key, const QString& text, int fieldLength,
                  bool lowerCase) {
    const auto field = KeyProtocol::textField(text, fieldLength, KeyProtocol::TextCoding::Ansi, lowerCase);
    return field ? send(KeyProtocol::setKeyFrame(area, key, *field)) : -1;
}

int LibSetKey1(std::uint8_t area, std::uint16_t key, std::uint8_t value) {
    return send(KeyProtocol::setKeyFrame(area, key, KeyProtocol::littleEndian(value, 1)));
}

int LibSetKey2(std::uint8_t area, std::uint16_t key, std::int16_t value) {
    return send(KeyProtocol::setKeyFrame(area, key, KeyProtocol::littleEndian(std::uint16_t(value), 2)));
}

int LibSetKey4(std::uint8_t area, std::uint16_t key, std::int32_t value) {
    return send(KeyProtocol::setKeyFrame(area, key, KeyProtocol::littleEndian(std::uint32_t(value), 4)));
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
    if (send(KeyProtocol::getKeyFrame(area, key, std::uint8_t(std::clamp(length, 0, 255)))) != 0) return {};
    app().clock->sleep(kPauseMs);
    QByteArray reply;
    if (receive(kTextCapacity, &reply, 0) != 0) return {};
    if (!reply.isEmpty()) TakeRestOfReply(readNow, &reply, kTextCapacity);
    return KeyProtocol::nonZeroText(reply);
}

KeyTextReply LibGetKeyTextSplit(bool sendFrame, bool readReply, std::uint8_t area, std::uint16_t key,
                                int length, int waitMs, int max) {
    KeyTextReply r;
    if (sendFrame) {
        const QByteArray frame =
            KeyProtocol::getKeyFrame(area, key, std::uint8_t(std::clamp(length, 0, 255)));
        const int rc = sharedConnection().LibWrite(reinterpret_cast<const unsigned char*>(frame.constData()),
                                                   int(frame.size()));
        r.readResult = rc;
        if (rc != 0) return r;
    }
    if (!readReply) return r;
    app().clock->sleep(waitMs > 0 ? waitMs : kPauseMs);
    QByteArray reply;
    r.readResult = receive(kSplitCapacity, &reply);
    r.received = int(reply.size());
    r.text = KeyProtocol::nonZeroText(reply.first(std::clamp<qsizetype>(max, 0, reply.size())));
    if (r.readResult != 0 && r.received < max) r.text.clear();
    return r;
}

bool LibWaitStatus(int mode, bool openRelease, std::uint8_t* status) {
    if (mode != 2) return false;
    return aroundOpen(
        openRelease,
        [&] {
            QByteArray got;
            for (int reads = 1;; ++reads) {
                QByteArray chunk;
                receive(3, &chunk);
                got += chunk;
                if (!got.isEmpty() || reads == kWaitReads) break;
                app().clock->sleep(kPauseMs);
            }
            if (got.size() != 1) return false;
            if (status) *status = std::uint8_t(got[0]);
            return true;
        },
        false);
}

void LibDrainInput(int mode, bool openRelease) {
    if (mode != 2) return;
    aroundOpen(
        openRelease, [] { return DrainPendingInput(readNow); }, 0);
}

int LibDoCommand(int mode, const QString& quotedName, bool openRelease, bool* done) {
    if (done) *done = false;
    if (mode != 2) return -1;
    const int rc = aroundOpen(
        openRelease, [&] { return send(KeyProtocol::doCommand(AnsiCodec::toAnsi(quotedName))); }, -1);
    if (done) *done = rc == 0;
    return rc;
}
