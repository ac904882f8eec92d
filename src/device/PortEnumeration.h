#pragma once
#include <QString>
#include <QStringList>
#include <functional>

// Port lists for the printer manager: EnumeratePorts("COM") gives the serial ports, EnumeratePorts("LPT")
// the parallel ports, each name with a trailing ":" as the manager expects (it removes every ":" when
// it builds the descriptor): "/dev/ttyUSB0:", "/dev/lp0:". Any other kind, or no port present, gives an
// empty list. Sorted by name.
QStringList EnumeratePorts(const QString& kind);

// Where the lists come from, replaceable in tests: the serial device paths (QSerialPortInfo by
// default) and the folder searched for lp<N> devices ("/dev/" by default).
struct PortSources {
    std::function<QStringList()> serialPorts;
    QString deviceFolder = QStringLiteral("/dev/");
};
QStringList EnumeratePorts(const QString& kind, const PortSources& sources);
