// The parameter key protocol over the printer link (TDevNewPrt's key operations).
#include "base/AppContext.h"
#include "base/Clock.h"
#include "base/CompanionLibraries.h"
#include "base/DebugMode.h"
#include "catalogue/FixedLists.h"
#include "catalogue/ModelList.h"
#include "device/KeyProtocol.h"
#include "device/TDevNewPrt.h"
#include "device/WireExchange.h"
#include "diag/HexText.h"
#include "diag/MessageOps.h"
#include "diag/TGlobalVar.h"
#include "lang/AnsiCodec.h"

#include <QtEndian>
#include <algorithm>
#include <exception>
#include <vector>

namespace {
// Pauses handed to WireExchange: number getkeys and getval wait kKeyPauseMs, while text and block
// getkeys and acknowledged setkeys wait kLongPauseMs.
constexpr int kKeyPauseMs = 50;   // getkey of a number, getval
constexpr int kLongPauseMs = 100; // getkey of a text or block, acknowledged setkey
constexpr int kWaitReads = 6;     // acknowledgement and status waits
constexpr int kWaitPauseMs = 50;
constexpr int kAckSize = 3;
constexpr int kTextCapacity = 256;
// A getval reply is read into up to 512 bytes, retried every kGetValRetryMs within a window that
// is longer in debug mode.
constexpr int kGetValCapacity = 512;
constexpr int kGetValRetryMs = 10;
constexpr int kGetValWindowMs = 2000;
constexpr int kGetValWindowDebugMs = 6000;
// Stamps that sendGuarded hands to logException: text setkeys share the first and block setkeys
// the second, so a logged failure shows which group it came from.
const char kErrnoText[] = "20190929_135801";
const char kErrnoBlock[] = "20190929_142401";

void logException(const char* what, const char* stamp) {
    // Without a global variable object nothing is logged, yet the sender still returns false.
    if (app().globalVar)
        app().globalVar->log(exceptionText(QString::fromLocal8Bit(what), QLatin1String(stamp)));
}
} // namespace

WireExchange TDevNewPrt::wire() const {
    // With no Driver, the exchange is built over null pointers rather than left out.
    return Driver ? WireExchange(Driver->Sdk(), Driver->Handle) : WireExchange(nullptr, nullptr);
}

int TDevNewPrt::write(const QByteArray& bytes) {
    // 0 only when a Driver exists and the exchange wrote every byte; otherwise -1.
    return Driver && wire().write(bytes) == 0 ? 0 : -1;
}

int TDevNewPrt::GetKey1(std::uint8_t area, std::uint16_t key, std::uint8_t* value) {
    const int rc = wire().getKeyNumber(area, key, kKeyPauseMs, value);
    // rc > 0 means a value was read. The getkey frame is rebuilt here only for the trace display.
    trace(KeyProtocol::getKeyFrame(area, key, 1), key,
          QStringLiteral("Value(FromDev):") + (rc > 0 ? QString::number(*value) : QString()));
    return rc;
}

int TDevNewPrt::GetKey2(std::uint8_t area, std::uint16_t key, std::int16_t* value) {
    return wire().getKeyNumber(area, key, kKeyPauseMs, value);
}

int TDevNewPrt::GetKey4(std::uint8_t area, std::uint16_t key, std::int32_t* value) {
    return wire().getKeyNumber(area, key, kKeyPauseMs, value);
}

int TDevNewPrt::GetKeyText(std::uint8_t area, std::uint16_t key, int fieldLength, QString* text) {
    QByteArray reply;
    const int rc = wire().getKeyText(area, key, fieldLength, kLongPauseMs, kTextCapacity, &reply);
    if (rc > 0) *text = KeyProtocol::textUpToZero(reply);
    return rc;
}

int TDevNewPrt::GetKeyTextUtf8(std::uint8_t area, std::uint16_t key, int fieldLength, QString* text) {
    QByteArray reply;
    const int rc = wire().getKeyText(area, key, fieldLength, kLongPauseMs, kTextCapacity, &reply);
    if (rc > 0) {
        // Only trailing zeros are removed, so zero bytes inside the field decode as characters,
        // unlike textUpToZero, which stops at the first zero.
        while (reply.endsWith('\0'))
            reply.chop(1);
        *text = AnsiCodec::decode(reply, KeyProtocol::codePageOf(KeyProtocol::TextCoding::Utf8));
    }
    return rc;
}

int TDevNewPrt::GetKeyBlock(std::uint8_t area, std::uint16_t key, int n, unsigned char* buffer) {
    // Returns 1 on success and -1 otherwise; n bytes of the reply are copied, so buffer must hold
    // n.
    if (!buffer) return -1;
    QByteArray reply;
    if (wire().getKeyBlock(area, key, n, kLongPauseMs, &reply) != 1) return -1;
    std::copy_n(reply.constData(), n, buffer);
    return 1;
}

int TDevNewPrt::SetKey1(std::uint8_t area, std::uint16_t key, std::uint8_t value) {
    const QByteArray frame = KeyProtocol::setKeyFrame(area, key, KeyProtocol::littleEndian(value, 1));
    const int rc = request(frame);
    // The trace follows the request, so it is shown whether or not the write succeeded.
    trace(frame, key, QStringLiteral("Value(0~19)(ToDev):") + QString::number(value));
    return rc;
}

int TDevNewPrt::SetKey2(std::uint8_t area, std::uint16_t key, std::int16_t value) {
    // The signed value is sent as its 16-bit pattern, so -1 goes out as FF FF.
    return request(KeyProtocol::setKeyFrame(area, key, KeyProtocol::littleEndian(std::uint16_t(value), 2)));
}

int TDevNewPrt::SetKey4(std::uint8_t area, std::uint16_t key, std::int32_t value) {
    return request(KeyProtocol::setKeyFrame(area, key, KeyProtocol::littleEndian(std::uint32_t(value), 4)));
}

// A setkey is a request: its acknowledgement (read at once or by WaitAck) must not meet an earlier reply.
int TDevNewPrt::request(const QByteArray& bytes) {
    return Driver && wire().request(bytes) == 0 ? 0 : -1;
}

bool TDevNewPrt::setKeyAck(const QByteArray& frame, std::uint16_t key, std::uint8_t* status) {
    // Sends the frame and reads the 3-byte acknowledgement in one exchange; false without a
    // Driver.
    return Driver && wire().setKeyAck(frame, key, kLongPauseMs, status);
}

bool TDevNewPrt::SetKey1Ack(std::uint8_t area, std::uint16_t key, std::uint8_t value, std::uint8_t* status) {
    return setKeyAck(KeyProtocol::setKeyFrame(area, key, KeyProtocol::littleEndian(value, 1)), key, status);
}

bool TDevNewPrt::SetKey2Ack(std::uint8_t area, std::uint16_t key, std::int16_t value, std::uint8_t* status) {
    return setKeyAck(KeyProtocol::setKeyFrame(area, key, KeyProtocol::littleEndian(std::uint16_t(value), 2)),
                     key, status);
}

bool TDevNewPrt::SetKey4Ack(std::uint8_t area, std::uint16_t key, std::int32_t value, std::uint8_t* status) {
    return setKeyAck(KeyProtocol::setKeyFrame(area, key, KeyProtocol::littleEndian(std::uint32_t(value), 4)),
                     key, status);
}

// Builds and sends a frame; a failure on the way is logged with the code site's stamp.
bool TDevNewPrt::sendGuarded(const char* stamp, const std::function<bool()>& send) {
    try {
        return send();
    } catch (const std::exception& e) {
        logException(e.what(), stamp);
        return false;
    }
}

bool TDevNewPrt::SetKeyText(std::uint8_t area, std::uint16_t key, const QString& text, int fieldLength,
                            bool lowerCase) {
    return sendGuarded(kErrnoText, [&] {
        // A text with a character the ANSI code page cannot carry gives no field, so nothing is
        // sent and false is returned.
        const auto field =
            KeyProtocol::textField(text, fieldLength, KeyProtocol::TextCoding::Ansi, lowerCase);
        return field && request(KeyProtocol::setKeyFrame(area, key, *field)) == 0;
    });
}

bool TDevNewPrt::SetKeyTextUtf8(std::uint8_t area, std::uint16_t key, const QString& text, int fieldLength,
                                bool lowerCase) {
    return sendGuarded(kErrnoText, [&] {
        const auto field =
            KeyProtocol::textField(text, fieldLength, KeyProtocol::TextCoding::Utf8, lowerCase);
        return field && request(KeyProtocol::setKeyFrame(area, key, *field)) == 0;
    });
}

bool TDevNewPrt::SetKeyTextAck(std::uint8_t area, std::uint16_t key, const QString& text, int fieldLength,
                               bool lowerCase, std::uint8_t* status) {
    return sendGuarded(kErrnoText, [&] {
        const auto field =
            KeyProtocol::textField(text, fieldLength, KeyProtocol::TextCoding::Ansi, lowerCase);
        // Accepted only when ackAccepted passes: exactly 3 bytes, the same key, status 0 or 4.
        return field && setKeyAck(KeyProtocol::setKeyFrame(area, key, *field), key, status);
    });
}

bool TDevNewPrt::SetKeyBlock(std::uint8_t area, std::uint16_t key, const QByteArray& block) {
    return sendGuarded(kErrnoBlock, [&] { return request(KeyProtocol::setKeyFrame(area, key, block)) == 0; });
}

bool TDevNewPrt::SetKeyBlockAck(std::uint8_t area, std::uint16_t key, const QByteArray& block,
                                std::uint8_t* status) {
    return sendGuarded(kErrnoBlock,
                       [&] { return setKeyAck(KeyProtocol::setKeyFrame(area, key, block), key, status); });
}

// Up to six reads of up to 3 bytes, 50 ms apart, until `expected` bytes came; the first waits for its
// first byte, so a prompt answer costs no pause.
QByteArray TDevNewPrt::waitBytes(int expected) {
    // Without a Driver the result is empty, so WaitAck and WaitStatus both fail.
    return Driver ? wire().waitBytes(expected, kWaitReads, kWaitPauseMs, kAckSize) : QByteArray();
}

bool TDevNewPrt::WaitAck(std::uint16_t key, std::uint8_t* status) {
    return KeyProtocol::ackAccepted(waitBytes(kAckSize), key, status);
}

bool TDevNewPrt::WaitStatus(std::uint8_t* status) {
    const QByteArray got = waitBytes(1);
    // Anything but exactly one byte fails and leaves *status untouched.
    if (got.size() != 1) return false;
    if (status) *status = std::uint8_t(got[0]);
    return true;
}

template <typename Op> auto TDevNewPrt::aroundOpen(bool openClose, Op op, decltype(op()) failed) {
    // The port is opened only when openClose is set. A failed Open returns `failed` without
    // running op, and Close follows op whatever op returned.
    if (openClose && !Open(true)) return failed;
    const auto result = op();
    if (openClose) Close();
    return result;
}

int TDevNewPrt::DoCommand(const QByteArray& quotedName, bool openClose) {
    // Returns request's 0 or -1, or -1 when opening the port fails.
    return aroundOpen(
        openClose, [&] { return request(KeyProtocol::doCommand(quotedName)); }, -1);
}

QString TDevNewPrt::GetVal(const QByteArray& quotedName) {
    if (!Driver) return {};
    // The command shown in the log is built here only for display; wire().getVal builds and sends
    // its own.
    if (!quotedName.isEmpty() && IsDebugMode() && app().globalVar)
        app().globalVar->log(QStringLiteral("Test - GetVal:") +
                             hexDumpSpacedAfter(KeyProtocol::getValCommand(quotedName)));
    const int window = IsDebugMode() ? kGetValWindowDebugMs : kGetValWindowMs;
    return KeyProtocol::nonZeroText(
        wire().getVal(quotedName, kKeyPauseMs, kGetValCapacity, window, kGetValRetryMs));
}

int TDevNewPrt::SetVal(const QByteArray& quotedName, const QByteArray& value, bool lowerCase) {
    return request(KeyProtocol::setValCommand(quotedName, value, lowerCase));
}

QString TDevNewPrt::ReadNow(int capacity) {
    QByteArray reply;
    return Driver && wire().readNow(capacity, &reply) == 0 ? KeyProtocol::nonZeroText(reply) : QString();
}

int TDevNewPrt::ResetPrinter(bool openClose) {
    // Without a Driver an empty name is passed, which doCommand refuses by returning an empty
    // array.
    return DoCommand(Driver ? Driver->CmdResetPrinter : QByteArray(), openClose);
}
int TDevNewPrt::UnlockParams(bool openClose) {
    return DoCommand(Driver ? Driver->CmdUnlockPara : QByteArray(), openClose);
}
int TDevNewPrt::SaveParams(bool openClose) {
    return DoCommand(Driver ? Driver->CmdSaveParamZone : QByteArray(), openClose);
}

bool TDevNewPrt::ResetBluetooth(bool openClose) {
    if (!Driver) return false;
    const QString permission = QStringLiteral("0102090001");
    // The permission value comes from permissionSource_ when set, else from the companion
    // libraries, else it is 0.
    const int value = permissionSource_ ? permissionSource_(permission)
                      : app().companion ? app().companion->getPermissionByNo(permission)
                                        : 0;
    // A value of 2 or ProtocolType 1 selects the do text command; otherwise a CPCL utility block
    // is sent.
    const QByteArray bytes = value == 2 || Driver->ProtocolType == 1
                                 ? KeyProtocol::doCommand(Driver->CmdBtParaReset)
                                 : Driver->UtilityBlock(Driver->UtilResetBt);
    return aroundOpen(
        openClose, [&] { return write(bytes) == 0; }, false);
}

bool TDevNewPrt::ResetWifi(bool openClose) {
    if (!Driver) return false;
    // Models in wifiResetByText, or ProtocolType 1, get the do command; the others get a utility
    // block.
    const bool byText =
        ModelInListEnclosed(Driver->ModelName, fixedLists().wifiResetByText) || Driver->ProtocolType == 1;
    const QByteArray bytes =
        byText ? KeyProtocol::doCommand(Driver->CmdResetWifi) : Driver->UtilityBlock(Driver->UtilResetWifi);
    return aroundOpen(
        openClose, [&] { return write(bytes) == 0; }, false);
}

bool TDevNewPrt::ResetWifiCommand(bool openClose) {
    // Always the do command, whatever the model; true only when request returned 0.
    return DoCommand(Driver ? Driver->CmdResetWifi : QByteArray(), openClose) == 0;
}

bool TDevNewPrt::SelfTest(bool openClose) {
    if (!Driver) return false;
    const QByteArray bytes =
        Driver->ProtocolType == 1 ? Driver->SelfTestBytes() : Driver->UtilityBlock(Driver->UtilSelfPrint);
    return aroundOpen(
        openClose,
        [&] {
            if (write(bytes) != 0) return false;
            // After the self-test is sent, input still waiting from the printer is drained before
            // returning.
            DrainInput();
            return true;
        },
        false);
}

void TDevNewPrt::trace(const QByteArray& frame, std::uint16_t key, const QString& value) {
    // Shown only with KeyTrace set and in debug mode. Frames shorter than the header are skipped
    // because mid(16, 2) reads the key bytes at offsets 16 and 17.
    if (!KeyTrace || !IsDebugMode() || frame.size() < KeyProtocol::kHeaderSize) return;
    ShowInfo(QStringLiteral("Test - CmdHexStr____x:") + hexDumpSpacedAfter(frame) + QStringLiteral(" ,,") +
             QStringLiteral("IKey(FromPara):") + QString::number(key) + QStringLiteral(",Hex(0~16~17):") +
             hexDumpSpacedAfter(frame.mid(16, 2)).remove(QLatin1Char(' ')) + QStringLiteral(" ,,") + value);
}
