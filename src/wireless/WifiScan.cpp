/*
 * Asks the printer's Wi-Fi module for a network scan and turns the reply into name and
 * authentication pairs. run holds the link, drains stale input, sends the scan command, waits,
 * then polls until bytes arrive or the late-reply window ends. parseReply cuts the UTF-8 text at
 * its first zero byte and keeps the lines that hold both a name and a code.
 */
#include "wireless/WifiScan.h"

#include "base/AppContext.h"
#include "base/Clock.h"
#include "device/TDevNewPrt.h"
#include "diag/Waits.h"
#include "wireless/LinkHold.h"

#include <QStringList>

namespace {
constexpr int kScanWaitMs = 3000;
constexpr int kReplyCapacity = 2048;
constexpr int kLateReplyMs = 6000;
constexpr int kMinReply = 6; // a reply of 5 bytes or fewer holds no network

// The text between `from` and `to` when both occur in this order, else empty.
QString between(const QString& line, const QString& from, const QString& to) {
    const qsizetype a = line.indexOf(from);
    if (a < 0) return {};
    const qsizetype start = a + from.size();
    const qsizetype b = line.indexOf(to, start);
    return b < 0 ? QString() : line.mid(start, b - start);
}

QByteArray readOnce(TDevNewPrt& link) {
    QByteArray buffer(kReplyCapacity, '\0');
    int count = 0;
    link.Driver->ReadUntilIdle(reinterpret_cast<unsigned char*>(buffer.data()), kReplyCapacity, &count, 0);
    // The count is clamped, so a negative or oversized count still leaves a buffer of 0 to 2048
    // bytes.
    buffer.truncate(std::clamp(count, 0, kReplyCapacity));
    return buffer;
}
} // namespace

std::optional<QString> TObj_Ult_WifiAManage::authOf(const QString& name) const {
    // Searching from the back makes the last added result win: two "Home" entries with codes 0,
    // then 3, give 3.
    for (auto it = items_.rbegin(); it != items_.rend(); ++it)
        if (it->name == name) return it->auth;
    return std::nullopt;
}

namespace WifiScan {

std::optional<std::vector<TObj_Ult_WifiA>> parseReply(const QByteArray& reply) {
    if (reply.size() < kMinReply) return std::nullopt;
    QByteArray text = reply;
    // Everything after the first zero byte is dropped, so unused buffer space never becomes a
    // line.
    if (const qsizetype zero = text.indexOf('\0'); zero >= 0) text.truncate(zero);
    const QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.isEmpty()) return std::nullopt;
    std::vector<TObj_Ult_WifiA> found;
    for (const QString& line : lines) {
        const QString name = between(line, QStringLiteral("[SSID]:"), QStringLiteral(" [AUTH]:"));
        const QString auth = between(line, QStringLiteral(" [AUTH]:"), QStringLiteral(" [RSSI]:"));
        if (!name.isEmpty() && !auth.isEmpty()) found.push_back({name, auth});
    }
    return found;
}

Status run(TDevNewPrt& link, std::optional<std::vector<TObj_Ult_WifiA>>* found, bool* replied) {
    LinkHold hold(link);
    if (!hold.status()) return hold.status();
    link.DrainInput();
    if (link.DoCommand("\"wifi_scan\"") != 0 || !link.Driver)
        return Status::failure(QStringLiteral("_Err_WriteData"));
    waitMs(kScanWaitMs);
    QByteArray reply = readOnce(link);
    Clock& clock = *app().clock;
    const std::uint32_t start = clock.tickCount();
    // The unsigned subtraction keeps the elapsed time right even when the tick counter wraps.
    while (reply.isEmpty() && clock.tickCount() - start < std::uint32_t(kLateReplyMs)) {
        clock.sleep(10);
        clock.pump();
        reply = readOnce(link);
    }
    *found = parseReply(reply);
    if (replied) *replied = !reply.isEmpty();
    return Status::success();
}

} // namespace WifiScan
