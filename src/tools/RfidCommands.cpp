/*
 * Turns a model's variant flags, typed values and reader replies into the RFID form's command
 * texts and verdicts. RfidVariant::of sets each flag from the model's membership in one FixedLists
 * list. preamble and trailer build the lines that go around the rfid_wr value made by the text
 * functions. The checks refuse input with nullopt, and ReplyVerdict compares the raw reply bytes,
 * zero bytes included.
 */
#include "tools/RfidCommands.h"

#include "catalogue/FixedLists.h"
#include "catalogue/ModelList.h"

#include <QStringList>

RfidVariant RfidVariant::of(const QString& model) {
    const FixedLists& f = fixedLists();
    RfidVariant v;
    // The flags are independent, so a model in several lists gets each effect; in preamble()
    // noPreamble wins over printPreamble.
    v.noPreamble = ModelInListEnclosed(model, f.rfidNoPreamble);
    v.printPreamble = ModelInListEnclosed(model, f.rfidPrintPreamble);
    v.cpclStart = ModelInListEnclosed(model, f.rfidCpclStart);
    v.printAfter = ModelInListEnclosed(model, f.rfidPrintAfter);
    v.splitWrite = ModelInListEnclosed(model, f.rfidSplitWrite);
    v.version = ModelInListEnclosed(model, f.rfidVersion);
    return v;
}

namespace Rfid {

QString readText(int n) {
    return QStringLiteral("r,h,2,1,%1").arg(n);
}
QString writeText(const QString& data) {
    return QStringLiteral("w,h,2,1,") + data;
}
QString writeReadText(int n, const QString& data) {
    return QStringLiteral("s,h,2,1,%1,").arg(n) + data;
}

QByteArray preamble(const RfidVariant& v) {
    if (v.noPreamble) return {};
    return v.printPreamble ? QByteArray("PRINT\r\n") : QByteArray("CLS\r\n");
}

QList<QByteArray> trailer(const RfidVariant& v) {
    QList<QByteArray> lines;
    if (v.cpclStart) lines << QByteArray("! 0 200 200 240 1\r\n");
    if (v.printAfter) lines << QByteArray("PRINT\r\n");
    return lines;
}

namespace {
bool allDigits(const QString& s) {
    if (s.isEmpty()) return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}
bool isHex(QChar c) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}
} // namespace

std::optional<int> readLength(const QString& text) {
    const QString t = text.trimmed();
    // Example: " 012 " trims to "012", passes the three-digit check and gives 12, while "0" and
    // "13" fail the range check.
    if (!allDigits(t) || t.size() > 3) return std::nullopt;
    const int n = t.toInt();
    if (n < 1 || n > kMaxTagBytes) return std::nullopt;
    return n;
}

std::optional<QString> tagData(const QString& text) {
    const QString upper = text.toUpper();
    // An odd count is refused because each byte needs two digits. Upper-casing comes first, so
    // "0a1b" passes as "0A1B".
    if (upper.size() < 2 || upper.size() > 2 * kMaxTagBytes || upper.size() % 2) return std::nullopt;
    for (QChar c : upper)
        if (!isHex(c)) return std::nullopt;
    return upper;
}

std::optional<QString> decimalSetting(const QString& text, int max) {
    const QString t = text.trimmed();
    // The text is returned untrimmed of leading zeros: "007" passes with max 150 and is sent as
    // "007".
    if (!allDigits(t) || t.size() > 3 || t.toInt() > max) return std::nullopt;
    return t;
}

std::optional<int> lengthHint(const QString& data) {
    if (data.size() % 2) return std::nullopt;
    return int(data.size() / 2);
}

QString fillPlaceholders(const QString& text, const QStringList& args) {
    QString out;
    int next = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A "%s" with no argument left is copied as text: "%s-%s" with args {"A"} gives "A-%s".
        if (text.at(i) == QLatin1Char('%') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('s') &&
            next < args.size()) {
            out += args.at(next++);
            ++i;
        } else {
            out += text.at(i);
        }
    }
    return out;
}

bool ReplyVerdict::readFailed(const QByteArray& reply) {
    // The NG form needs exactly three bytes, so "ng\0" fails while "NG" alone does not; "error"
    // must match exactly.
    return (reply.size() == 3 && reply.first(2).toUpper() == "NG" && reply.at(2) == '\0') || reply == "error";
}

Verdict ReplyVerdict::write(const QByteArray& reply) {
    if (reply.size() == 6) {
        const QByteArray lower = reply.toLower();
        if (lower == QByteArray("ok\0ok\0", 6)) return Verdict::Success;
        if (lower == QByteArray("ng\0ng\0", 6)) return Verdict::Failure;
        return Verdict::None;
    }
    // Two to five bytes are matched case-sensitively: "okay" is Success, but "OK" is None.
    if (reply.size() >= 2 && reply.size() <= 5) {
        if (reply.startsWith("ok")) return Verdict::Success;
        if (reply.startsWith("NG")) return Verdict::Failure;
    }
    return Verdict::None;
}

Verdict ReplyVerdict::writeRead(const QByteArray& reply, const QString& written) {
    if (readFailed(reply)) return Verdict::Failure;
    if (!reply.isEmpty() && shownData(reply).compare(written, Qt::CaseInsensitive) == 0)
        return Verdict::Success;
    return Verdict::None;
}

bool ReplyVerdict::settingAccepted(const QByteArray& reply) {
    return shownData(reply).compare(QLatin1String("ok"), Qt::CaseInsensitive) == 0;
}

QString ReplyVerdict::shownData(const QByteArray& reply) {
    QByteArray nonZero = reply;
    // Zero bytes are dropped wherever they occur, not only at the end, and each remaining byte
    // becomes one Latin-1 character.
    nonZero.removeIf([](char c) { return c == '\0'; });
    return QString::fromLatin1(nonZero);
}

} // namespace Rfid
