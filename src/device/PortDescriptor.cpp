/*
 * Turns port descriptor text into a PortDescriptor, choosing the kind by the text's shape and
 * validating every field. Parsing goes into a local copy, and the output is written only on
 * success, so a failed parse leaves *out unchanged. Both out and error may be null; fail writes
 * the reason only when error is given. Serial and parallel ports share devicePath, which maps COMn
 * or LPTn to a Linux device or accepts an absolute path.
 */
#include "device/PortDescriptor.h"

#include <QRegularExpression>
#include <QStringList>
#include <arpa/inet.h>

namespace {

// Sets the reason only when the caller gave somewhere to put it, and always returns false so
// callers can return it directly.
bool fail(QString* error, const QString& why) {
    if (error) *error = why;
    return false;
}

// "COMn" / "LPTn" stand for the first ports of their kind on Linux; otherwise an absolute path.
bool devicePath(const QString& name, const QString& winPrefix, const QString& linuxBase, QString* path,
                QString* error) {
    // Three letters and a number 1..999 without a leading zero. "COM3" with prefix COM gives
    // /dev/ttyS2, and "LPT1" with prefix LPT gives /dev/lp0.
    static const QRegularExpression numbered(QStringLiteral("^([A-Za-z]{3})([1-9][0-9]{0,2})$"));
    const auto m = numbered.match(name);
    if (m.hasMatch() && m.captured(1).compare(winPrefix, Qt::CaseInsensitive) == 0) {
        *path = linuxBase + QString::number(m.captured(2).toInt() - 1);
        return true;
    }
    // Names whose letters do not match the prefix (such as "LPT1" given as a serial port) fall
    // through to here and fail unless absolute. Paths with a ".." component in the middle or at
    // the end are rejected.
    if (name.startsWith(QLatin1Char('/')) && !name.contains(QLatin1String("/../")) &&
        !name.endsWith(QLatin1String("/.."))) {
        *path = name;
        return true;
    }
    return fail(
        error, QStringLiteral("port \"%1\" is neither %2n nor an absolute device path").arg(name, winPrefix));
}

bool parseNet(const QString& rest, PortDescriptor* d, QString* error) {
    QString address = rest.trimmed();
    QString port;
    const int colon = address.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        port = address.mid(colon + 1);
        address = address.left(colon);
    }
    if (address.isEmpty()) return fail(error, QStringLiteral("network descriptor without an address"));
    in_addr parsed{};
    // Exactly three dots and a successful inet_pton. Without the dot count, inet_pton alone would
    // accept the address; the count rejects any extra text around it.
    if (address.count(QLatin1Char('.')) != 3 ||
        inet_pton(AF_INET, address.toLatin1().constData(), &parsed) != 1)
        return fail(error, QStringLiteral("\"%1\" is not a dotted IPv4 address").arg(address));
    d->host = address;
    // Without a colon the port keeps PortDescriptor's default of 9100.
    if (colon >= 0) {
        bool ok = false;
        const int n = port.toInt(&ok);
        if (!ok || n < 1 || n > 65535)
            return fail(error, QStringLiteral("TCP port \"%1\" is not a number from 1 to 65535").arg(port));
        d->tcpPort = static_cast<std::uint16_t>(n);
    }
    return true;
}

bool parseSerial(const QStringList& f, PortDescriptor* d, QString* error) {
    // "COM1,9600,n,8,1,n" gives /dev/ttyS0, 9600 baud, no parity, 8 data bits, 1 stop bit and no
    // flow control. Any other field count is rejected.
    if (f.size() != 6)
        return fail(error, QStringLiteral("serial descriptor needs 6 fields "
                                          "(port,baud,parity,data,stop,flow), found %1")
                               .arg(f.size()));
    if (!devicePath(f[0].trimmed(), QStringLiteral("COM"), QStringLiteral("/dev/ttyS"), &d->device, error))
        return false;
    bool ok = false;
    d->baud = f[1].trimmed().toInt(&ok);
    if (!ok || !isSupportedBaud(d->baud))
        return fail(error, QStringLiteral("unsupported baud rate \"%1\"").arg(f[1]));
    const QString parity = f[2].trimmed().toLower();
    if (parity == QLatin1String("n"))
        d->parity = PortDescriptor::Parity::None;
    else if (parity == QLatin1String("o"))
        d->parity = PortDescriptor::Parity::Odd;
    else if (parity == QLatin1String("e"))
        d->parity = PortDescriptor::Parity::Even;
    else
        return fail(error, QStringLiteral("parity \"%1\" is not n, o or e").arg(f[2]));
    const QString data = f[3].trimmed();
    // Compares the trimmed text exactly, so "08" or "8.0" is rejected even though it would convert
    // to 8.
    if (data != QLatin1String("7") && data != QLatin1String("8"))
        return fail(error, QStringLiteral("data bits \"%1\" is not 7 or 8").arg(f[3]));
    d->dataBits = data.toInt();
    const QString stop = f[4].trimmed();
    if (stop != QLatin1String("1") && stop != QLatin1String("2"))
        return fail(error, QStringLiteral("stop bits \"%1\" is not 1 or 2").arg(f[4]));
    d->stopBits = stop.toInt();
    const QString flow = f[5].trimmed().toLower();
    if (flow == QLatin1String("n"))
        d->flow = PortDescriptor::Flow::None;
    else if (flow == QLatin1String("p"))
        d->flow = PortDescriptor::Flow::RtsCts;
    else if (flow == QLatin1String("x"))
        d->flow = PortDescriptor::Flow::XonXoff;
    else
        return fail(error, QStringLiteral("flow control \"%1\" is not n, p or x").arg(f[5]));
    return true;
}

} // namespace

// Any rate not listed here, such as 14400, makes the serial descriptor fail.
bool isSupportedBaud(int baud) {
    switch (baud) {
    case 1200:
    case 2400:
    case 4800:
    case 9600:
    case 19200:
    case 38400:
    case 57600:
    case 115200:
    case 230400:
    case 460800:
    case 921600:
        return true;
    default:
        return false;
    }
}

bool parsePortDescriptor(const QString& text, PortDescriptor* out, QString* error) {
    PortDescriptor d;
    const QString t = text.trimmed();
    if (t.isEmpty()) return fail(error, QStringLiteral("empty port descriptor"));
    if (t.compare(QLatin1String("Invalid"), Qt::CaseInsensitive) == 0)
        return fail(error, QStringLiteral("the port is marked \"Invalid\""));
    if (t.compare(QLatin1String("USB"), Qt::CaseInsensitive) == 0) {
        d.kind = PortDescriptor::Kind::Usb;
    } else if (t.startsWith(QLatin1String("NET,"), Qt::CaseInsensitive)) {
        d.kind = PortDescriptor::Kind::Net;
        // Skips the four characters of "NET," so parseNet sees only the address and optional port.
        if (!parseNet(t.mid(4), &d, error)) return false;
    } else if (t.contains(QLatin1Char(','))) {
        d.kind = PortDescriptor::Kind::Serial;
        if (!parseSerial(t.split(QLatin1Char(',')), &d, error)) return false;
    } else {
        d.kind = PortDescriptor::Kind::Parallel;
        if (!devicePath(t, QStringLiteral("LPT"), QStringLiteral("/dev/lp"), &d.device, error)) return false;
    }
    if (out) *out = d;
    return true;
}
