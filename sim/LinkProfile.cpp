/*
 * Parses a --link text: tcp, usb and bt set only the kind, and serial: followed by a rate also
 * sets baud.
 */
#include "LinkProfile.h"

std::optional<LinkProfile> parseLink(const QString& text, QString* error) {
    LinkProfile link;
    if (text == QLatin1String("tcp")) return link;
    if (text == QLatin1String("usb")) {
        link.kind = LinkProfile::Kind::Usb;
        return link;
    }
    if (text == QLatin1String("bt")) {
        link.kind = LinkProfile::Kind::Bluetooth;
        return link;
    }
    const QLatin1String serial("serial:");
    if (text.startsWith(serial)) {
        bool ok = false;
        const QString baudText = text.mid(serial.size());
        const qlonglong baud = baudText.toLongLong(&ok);
        // "serial:9600" gives baud 9600; "serial:0" or "serial:fast" fails with a message that
        // names the text.
        if (!ok || baud < 1 || baud > LinkProfile::kMaxBaud) {
            *error = QStringLiteral("link \"%1\": the baud rate \"%2\" is not a whole number from 1 to %3")
                         .arg(text, baudText)
                         .arg(LinkProfile::kMaxBaud);
            return std::nullopt;
        }
        link.kind = LinkProfile::Kind::Serial;
        link.baud = int(baud);
        return link;
    }
    *error = QStringLiteral("unknown link \"%1\" (known: tcp, usb, bt, serial:BAUD)").arg(text);
    return std::nullopt;
}
