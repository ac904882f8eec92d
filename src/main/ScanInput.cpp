/*
 * Turns the text of the "Find printers" dialog into range and port lists, and a found printer into
 * the address the list stores. Both parsers split on runs of commas and white space, drop
 * duplicates while keeping first order, and stop at the first bad part with an empty list.
 */
#include "main/ScanInput.h"

#include <QRegularExpression>

namespace {
QStringList parts(const QString& text) {
    // Compiled once; "a, b  c" gives three parts, and empty pieces are skipped.
    static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
    return text.split(separators, Qt::SkipEmptyParts);
}
} // namespace

namespace ScanInput {

QList<Ipv4Range> ranges(const QString& text, QString* bad) {
    QList<Ipv4Range> all;
    for (const QString& part : parts(text)) {
        const std::optional<Ipv4Range> range = Ipv4Ranges::parseCidr(part);
        if (!range) {
            if (bad) *bad = part;
            return {};
        }
        if (!all.contains(*range)) all << *range;
    }
    return all;
}

QString rangesText(const QList<Ipv4Range>& ranges) {
    QStringList texts;
    for (const Ipv4Range& range : ranges)
        texts << range.text();
    return texts.join(QStringLiteral(", "));
}

QList<std::uint16_t> ports(const QString& text, QString* bad) {
    QList<std::uint16_t> all;
    for (const QString& part : parts(text)) {
        bool ok = false;
        const int port = part.toInt(&ok);
        // Checking the first character rejects a signed part such as "+80" even though toInt reads
        // it as 80. Skipping empty parts means part[0] always exists.
        if (!ok || !part[0].isDigit() || port < 1 || port > 65535) {
            if (bad) *bad = part;
            return {};
        }
        if (!all.contains(std::uint16_t(port))) all << std::uint16_t(port);
    }
    return all;
}

QString addressFor(const ScanHit& hit) {
    return hit.port == 9100 ? Ipv4Ranges::addressText(hit.address) : hit.endpoint();
}

} // namespace ScanInput
