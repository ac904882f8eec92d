/*
 * Finds the secrets in recorded traffic and hides them with the same number of '*' in copies of
 * the bytes. inspect classifies one request: the fixed block read and write requests, getkey and
 * setkey frames of the three secret keys, and getval and setval text commands with a
 * secret-looking name. A secret setkey or setval has its value starred right away; a secret get
 * only marks its reply. redactReply then applies that mark to the bytes that answered, and
 * redactBlock stars block fields and restores the block's checksum.
 */
#include "device/TraceRedaction.h"

#include "device/BlockExchange.h"
#include "device/KeyNumbers.h"
#include "device/KeyProtocol.h"

#include <QtEndian>

namespace TraceRedaction {
namespace {
// In a key frame the six-letter command word starts at byte 7 and the little-endian key at byte
// 16.
constexpr int kWordAt = 7, kKeyAt = 16;

bool secretKey(std::uint16_t key) {
    return key == ParamKey::BtPin || key == ParamKey::ApPassword || key == ParamKey::StaPassword;
}

bool secretName(const QByteArray& name) {
    const QByteArray n = name.toLower();
    // For example "wifi_pwd", "ap_password", "pin", "bt_pin" and "pin_code" count as secret, while
    // "pinned" and "spin" do not.
    return n.contains("password") || n.contains("pwd") || n == "pin" || n.endsWith("_pin") ||
           n.startsWith("pin_");
}

// Every byte but the zeros of a padded field as '*'.
void starNonZero(QByteArray* bytes, int from, int to) {
    for (int i = from; i < to && i < bytes->size(); ++i)
        if ((*bytes)[i] != '\0') (*bytes)[i] = '*';
}
} // namespace

Request inspect(const QByteArray& request) {
    Request r;
    r.shown = request;
    // Only the ESC request with 0 and the TSPL request with 1 are recognised as block requests.
    if (request == BlockExchange::readRequest(BlockExchange::Variant::Esc, 0) ||
        request == BlockExchange::readRequest(BlockExchange::Variant::Tspl, 1)) {
        r.reply = Reply::Block;
        return r;
    }
    if (request == BlockExchange::writeRequest(BlockExchange::Variant::Esc, 0) ||
        request == BlockExchange::writeRequest(BlockExchange::Variant::Tspl, 1)) {
        r.blockFollows = true;
        return r;
    }
    if (!request.startsWith(KeyProtocol::prefix())) return r;
    const QByteArray word = request.mid(kWordAt, 6);
    // The size check comes before the key is read at byte 16.
    if ((word == "getkey" || word == "setkey") && request.size() >= KeyProtocol::kHeaderSize) {
        const std::uint16_t key = qFromLittleEndian<std::uint16_t>(request.constData() + kKeyAt);
        if (!secretKey(key)) return r;
        // A getkey secret arrives in the reply; a setkey secret is the payload after the header of
        // this request.
        if (word == "getkey")
            r.reply = Reply::KeyText;
        else
            starNonZero(&r.shown, KeyProtocol::kHeaderSize, int(request.size()));
        return r;
    }
    // Text commands: getval "name" / setval "name" "value".
    const int nameStart = request.indexOf('"');
    const int nameEnd = nameStart < 0 ? -1 : request.indexOf('"', nameStart + 1);
    // The first quoted string is taken as the name. Without a closing quote, or with a name that
    // is not secret, the request is returned unchanged.
    if (nameEnd < 0 || !secretName(request.mid(nameStart + 1, nameEnd - nameStart - 1))) return r;
    if (request.mid(kWordAt).startsWith("getval ")) {
        r.reply = Reply::TextValue;
    } else if (request.mid(kWordAt).startsWith("setval ")) {
        const int valueStart = request.indexOf('"', nameEnd + 1);
        // The value runs to the last quote of the request, so setval "ap_pwd" "a"b" stars all
        // three bytes a"b.
        const int valueEnd = valueStart < 0 ? -1 : request.lastIndexOf('"');
        if (valueStart >= 0 && valueEnd > valueStart) starNonZero(&r.shown, valueStart + 1, valueEnd);
    }
    return r;
}

QByteArray redactBlock(const QByteArray& block, const QList<Field>& fields) {
    // Too short, not starting with the block's first byte, or no fields: the block is returned as
    // it came.
    if (block.size() < 3 || std::uint8_t(block[0]) != BlockExchange::kFirstByte || fields.isEmpty())
        return block;
    QByteArray shown = block;
    for (const Field& f : fields)
        if (f.first >= 0 && f.first + f.second <= shown.size() - 2)
            starNonZero(&shown, f.first, f.first + f.second);
    // The checksum is only rewritten when something was starred and the original's checksum
    // matched, so a block that arrived with a bad checksum keeps it.
    if (shown != block && BlockExchange::checksumMatches(block)) BlockExchange::storeChecksum(shown);
    return shown;
}

QByteArray redactReply(Reply kind, const QByteArray& reply, const QList<Field>& blockFields) {
    QByteArray shown = reply;
    switch (kind) {
    case Reply::Plain:
        break;
    case Reply::KeyText:
        starNonZero(&shown, 0, int(shown.size()));
        break;
    case Reply::TextValue: {
        // Only the bytes before the first zero are starred; the rest of the reply stays as it
        // came.
        const int zero = shown.indexOf('\0');
        starNonZero(&shown, 0, zero < 0 ? int(shown.size()) : zero);
        break;
    }
    case Reply::Block:
        shown = redactBlock(reply, blockFields);
        break;
    }
    return shown;
}

} // namespace TraceRedaction
