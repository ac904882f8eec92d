#include "device/CommandHelpers.h"

#include "base/AppContext.h"
#include "base/Clock.h"
#include "device/KeyProtocol.h"
#include "device/PendingInput.h"
#include "device/SdkResult.h"
#include "device/SharedConnection.h"
#include "device/TDevNewPrt.h"
#include "lang/AnsiCodec.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace {
constexpr int kGetValPauseMs = 50;
constexpr int kSetValReadPauseMs = 30;
constexpr int kGetValCapacity = 512;
constexpr int kLengthPauseMs = 20;
constexpr unsigned kLengthUnit = 8000;

SharedConnection& shared() {
    return sharedConnection();
}

// Writes one command; an empty one (refused by its builder) is not sent.
int send(const QByteArray& bytes) {
    if (bytes.isEmpty()) {
        shared().LastResult = SdkResult::BadArgument;
        return -1;
    }
    shared().LastResult =
        shared().LibWrite(reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size()));
    return shared().LastResult == 0 ? 0 : -1;
}

// Every read here follows the operation's own pause, which is the printer's time to answer: it takes
// what has come (up to endByte when given) without waiting again.
int receive(int capacity, QByteArray* reply, int endByte = -1) {
    std::vector<unsigned char> buffer(std::size_t(std::max(capacity, 1)));
    int count = 0;
    shared().LastResult = shared().LibReadNow(buffer.data(), capacity, &count, endByte);
    *reply = QByteArray(reinterpret_cast<const char*>(buffer.data()), std::clamp(count, 0, capacity));
    return shared().LastResult;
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

int setVal(const QString& name, const QString& value, bool lowerCase, bool readReply) {
    const int rc = send(SetValText(name, value, lowerCase));
    if (readReply) {
        const int writeResult = shared().LastResult;
        app().clock->sleep(kSetValReadPauseMs);
        CmdGetVal(QString());
        if (rc != 0) shared().LastResult = writeResult;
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
    const auto name = ansi(quotedName), a1 = ansi(arg1), a2 = ansi(arg2);
    return send(name && a1 && a2 ? KeyProtocol::doCommandArgs(*name, *a1, *a2) : QByteArray());
}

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

// The reply is read up to its end byte 0; what came behind it is taken without waiting (and without
// touching LastResult), so its padding is not taken as the answer to the next request.
QString CmdGetValPause(const QString& quotedName, int pauseMs) {
    if (!quotedName.isEmpty() && send(getValText(quotedName)) != 0) return {};
    app().clock->sleep(pauseMs);
    QByteArray reply;
    if (receive(kGetValCapacity, &reply, 0) != 0) return {};
    if (!reply.isEmpty()) {
        TakeRestOfReply([](unsigned char* buffer, int capacity,
                           int* count) { return shared().LibReadNow(buffer, capacity, count); },
                        &reply, kGetValCapacity);
    }
    return KeyProtocol::nonZeroText(reply);
}

int CmdGetValBytes(const QString& quotedName, unsigned char* buffer, int count) {
    if (!shared().LibOpenOrReport()) return 0;
    int result = -1;
    if (send(getValText(quotedName)) == 0) {
        app().clock->sleep(kGetValPauseMs);
        QByteArray reply;
        if (receive(std::max(count, 0), &reply) == 0) {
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
        c.LastResult = c.LibOpen(app().g.current.port);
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
    static const unsigned char request[] = {0x1D, 0x67, 0x32, 0x00, 0x14, 0x00};
    c.LastResult = c.LibWrite(request, int(sizeof request));
    if (c.LastResult != 0) return fail(QStringLiteral("Error Code:") + QString::number(c.LastResult));
    app().clock->sleep(kLengthPauseMs);
    QByteArray reply;
    if (receive(4, &reply) != 0) return fail(QStringLiteral("Error Code:") + QString::number(c.LastResult));
    if (reply.size() != 4) return fail(LangText(QStringLiteral("_Err_ReadData")));
    if (openClose) c.LibClose();
    std::uint32_t counter = 0;
    for (int i = 0; i < 4; ++i)
        counter |= std::uint32_t(std::uint8_t(reply[i])) << (8 * i);
    *lengthText = QString::number(counter / kLengthUnit);
    return true;
}

QByteArray SetValText(const QString& quotedName, const QString& value, bool lowerCase) {
    const auto name = ansi(quotedName), v = ansi(value);
    return name && v ? KeyProtocol::setValCommand(*name, *v, lowerCase) : QByteArray();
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
