/*
 * Runs one-shot text commands and the printed-length query over the shared connection, and builds
 * their command bytes. Every command text passes through ansi(), so a character the code page
 * cannot carry empties the command, and send() then records BadArgument instead of writing. The
 * entry points differ in whether they open and release the port themselves and in how long they
 * pause before reading. CmdDoOptional, CmdGetValBytes and the failure paths of ReadPrintLength
 * restore LastResult after releasing or closing, so the caller sees the outcome of the write or
 * read. Replies are read through WireExchange with fixed pauses and a 512-byte cap.
 */
#include "device/CommandHelpers.h"

#include "base/AppContext.h"
#include "base/Clock.h"
#include "device/KeyProtocol.h"
#include "device/SdkResult.h"
#include "device/SharedConnection.h"
#include "device/TDevNewPrt.h"
#include "device/WireExchange.h"
#include "lang/AnsiCodec.h"

#include <algorithm>
#include <optional>

namespace {
constexpr int kGetValPauseMs = 50;
constexpr int kSetValReadPauseMs = 30;
constexpr int kGetValCapacity = 512;
constexpr int kLengthPauseMs = 20;
constexpr unsigned kLengthUnit = 8000;

SharedConnection& shared() {
    return sharedConnection();
}

// Sends one command as a request (pending input discarded first); an empty one (refused by its builder)
// is not sent.
int send(const QByteArray& bytes) {
    // An empty command means its builder refused it; BadArgument tells the caller why, and the
    // port is not touched.
    if (bytes.isEmpty()) {
        shared().LastResult = SdkResult::BadArgument;
        return -1;
    }
    shared().LastResult = shared().wire().request(bytes);
    return shared().LastResult == 0 ? 0 : -1;
}

// The text in the ANSI code page; nothing when the code page cannot carry it (the command is then
// refused as a whole, never sent with characters missing).
std::optional<QByteArray> ansi(const QString& text) {
    AnsiCodec::Encoded e = AnsiCodec::encodeChecked(text, AnsiCodec::codePage());
    if (!e.ok()) return std::nullopt;
    return std::move(e.bytes);
}

QByteArray getValText(const QString& quotedName) {
    const auto name = ansi(quotedName);
    return name ? KeyProtocol::getValCommand(*name) : QByteArray();
}

// The reply a setval may bring is optional: it is read after its pauses without waiting for it, and
// what comes later is discarded by the next request.
int setVal(const QString& name, const QString& value, bool lowerCase, bool readReply) {
    // The optional read runs whether or not the write succeeded, and its result is not stored, so
    // both LastResult and the return value stay those of the write; the two pauses add up to 80
    // ms.
    const int rc = send(SetValText(name, value, lowerCase));
    if (readReply) {
        app().clock->sleep(kSetValReadPauseMs);
        app().clock->sleep(kGetValPauseMs);
        QByteArray discarded;
        shared().wire().readNow(kGetValCapacity, &discarded);
    }
    return rc;
}
} // namespace

int CmdDo(const QString& quotedName) {
    return CmdDoOptional(quotedName, true);
}

int CmdDoOptional(const QString& quotedName, bool openRelease) {
    if (openRelease && !shared().LibOpenOrReport()) return -1;
    const int rc = send(DoText(quotedName));
    if (openRelease) {
        // The write's result is saved before the release, which would otherwise overwrite
        // LastResult.
        const int writeResult = shared().LastResult;
        shared().LibRelease();
        shared().LastResult = writeResult;
    }
    return rc;
}

int CmdDoOpen(const QString& quotedName) {
    return CmdDoOptional(quotedName, false);
}

int CmdDoArgs(const QString& quotedName, const QString& arg1, const QString& arg2) {
    if (!shared().LibOpenOrReport()) return -1;
    // If any of the three texts fails to encode, the empty command is refused by send; in every
    // case the port stays open for the caller to release.
    const auto name = ansi(quotedName), a1 = ansi(arg1), a2 = ansi(arg2);
    return send(name && a1 && a2 ? KeyProtocol::doCommandArgs(*name, *a1, *a2) : QByteArray());
}

// The four setval entries differ only in the two flags: lowerCase (value lowered or not) and
// readReply (optional reply read and discarded or not).
int CmdSetVal(const QString& quotedName, const QString& value) {
    return setVal(quotedName, value, true, false);
}
int CmdSetValAsIs(const QString& quotedName, const QString& value) {
    return setVal(quotedName, value, false, false);
}
int CmdSetValRead(const QString& quotedName, const QString& value) {
    return setVal(quotedName, value, true, true);
}
int CmdSetValAsIsRead(const QString& quotedName, const QString& value) {
    return setVal(quotedName, value, false, true);
}

QString CmdGetVal(const QString& quotedName) {
    return CmdGetValPause(quotedName, kGetValPauseMs);
}

namespace {
// The reply's bytes, read up to its end byte 0 and what came behind it (WireExchange::getVal, no
// retries); empty when the name cannot be sent or nothing came.
QByteArray getValBytes(const QString& quotedName, int pauseMs) {
    QByteArray name;
    if (!quotedName.isEmpty()) {
        const auto encoded = ansi(quotedName);
        // A name that encodes but that the getval builder still rejects, and so yields an empty
        // command, is refused the same way without touching the port.
        if (!encoded || KeyProtocol::getValCommand(*encoded).isEmpty()) {
            shared().LastResult = SdkResult::BadArgument;
            return {};
        }
        name = *encoded;
    }
    return shared().wire().getVal(name, pauseMs, kGetValCapacity, 0, 0, &shared().LastResult);
}
} // namespace

QString CmdGetValPause(const QString& quotedName, int pauseMs) {
    return KeyProtocol::nonZeroText(getValBytes(quotedName, pauseMs));
}

std::optional<QString> CmdGetValReply(const QString& quotedName) {
    const QByteArray reply = getValBytes(quotedName, kGetValPauseMs);
    // An empty reply means nothing came at all, which is told apart from a reply whose bytes were
    // all zero.
    if (reply.isEmpty()) return std::nullopt;
    return KeyProtocol::nonZeroText(reply);
}

int CmdGetValBytes(const QString& quotedName, unsigned char* buffer, int count) {
    // An open failure returns 0 rather than -1, because no exchange took place.
    if (!shared().LibOpenOrReport()) return 0;
    int result = -1;
    if (send(getValText(quotedName)) == 0) {
        app().clock->sleep(kGetValPauseMs);
        QByteArray reply;
        // A negative count is clamped to a read of 0 bytes.
        shared().LastResult = shared().wire().readReply(std::max(count, 0), -1, &reply);
        if (shared().LastResult == 0) {
            std::copy(reply.cbegin(), reply.cend(), buffer);
            result = int(reply.size());
        }
    }
    const int last = shared().LastResult;
    shared().LibRelease();
    shared().LastResult = last;
    return result;
}

bool ReadPrintLength(bool openClose, QString* lengthText, QString* errorText) {
    *lengthText = QStringLiteral("0");
    SharedConnection& c = shared();
    if (openClose) {
        c.LastResult = c.LibOpen(c.Port);
        if (c.LastResult != 0) {
            *errorText = OpenFailureText(c.LastResult);
            return false;
        }
    }
    auto fail = [&](const QString& text) {
        const int last = c.LastResult;
        if (openClose) c.LibClose();
        c.LastResult = last;
        *errorText = text;
        return false;
    };
    static const QByteArray request("\x1D\x67\x32\x00\x14\x00", 6);
    c.LastResult = c.wire().request(request);
    if (c.LastResult != 0) return fail(QStringLiteral("Error Code:") + QString::number(c.LastResult));
    app().clock->sleep(kLengthPauseMs);
    QByteArray reply;
    c.LastResult = c.wire().readReply(4, -1, &reply);
    if (c.LastResult != 0) return fail(QStringLiteral("Error Code:") + QString::number(c.LastResult));
    if (reply.size() != 4) return fail(LangText(QStringLiteral("_Err_ReadData")));
    if (openClose) c.LibClose();
    std::uint32_t counter = 0;
    // The four bytes are assembled low byte first. Example: 80 3E 00 00 is 16000, so the length
    // text is 16000 / 8000 = "2"; integer division turns 15999 into "1".
    for (int i = 0; i < 4; ++i)
        counter |= std::uint32_t(std::uint8_t(reply[i])) << (8 * i);
    *lengthText = QString::number(counter / kLengthUnit);
    return true;
}

QByteArray SetValText(const QString& quotedName, const QString& value, bool lowerCase) {
    // Lowered as text, before encoding: a double-byte character's trail bytes stay as they are.
    const auto name = ansi(quotedName), v = ansi(lowerCase ? KeyProtocol::asciiLowerText(value) : value);
    // The command is empty when either the name or the value fails to encode.
    return name && v ? KeyProtocol::setValCommand(*name, *v, false) : QByteArray();
}

QByteArray DoText(const QString& quotedName) {
    const auto name = ansi(quotedName);
    return name ? KeyProtocol::doCommand(*name) : QByteArray();
}
QByteArray ClsLine() {
    return QByteArrayLiteral("CLS\r\n");
}
QByteArray PrintLine() {
    return QByteArrayLiteral("PRINT\r\n");
}
