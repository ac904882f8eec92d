/*
 * Lists serial ports from a replaceable source function and parallel ports by scanning a device
 * folder for lp<N> entries. The result is sorted and each name ends with ":".
 */
#include "device/PortEnumeration.h"

#include <QDir>
#include <QRegularExpression>
#include <QSerialPortInfo>

namespace {
QStringList systemSerialPorts() {
    QStringList paths;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        paths << info.systemLocation();
    return paths;
}
} // namespace

QStringList EnumeratePorts(const QString& kind) {
    // The production sources: QSerialPortInfo's system locations and /dev/.
    return EnumeratePorts(kind, PortSources{systemSerialPorts, QStringLiteral("/dev/")});
}

QStringList EnumeratePorts(const QString& kind, const PortSources& sources) {
    QStringList names;
    if (kind == QLatin1String("COM")) {
        // A PortSources without a serial function yields an empty list rather than a call on an
        // empty std::function.
        if (sources.serialPorts) names = sources.serialPorts();
    } else if (kind == QLatin1String("LPT")) {
        // Matches only names like "lp0" or "lp12". Names such as "lpx" or "lp0a" are skipped.
        static const QRegularExpression lp(QStringLiteral("^lp[0-9]+$"));
        QDir folder(sources.deviceFolder);
        // Device nodes are not regular files, so QDir::System is needed for them to be listed.
        for (const QString& entry : folder.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot))
            if (lp.match(entry).hasMatch()) names << folder.absoluteFilePath(entry);
    }
    // Plain string sort, so "/dev/lp10" comes before "/dev/lp2". The colon is appended after
    // sorting, so it does not affect the order.
    names.sort();
    for (QString& name : names)
        name += QLatin1Char(':');
    return names;
}
