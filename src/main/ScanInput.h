#pragma once
#include "device/NetworkScan.h"

#include <QList>
#include <QString>
#include <optional>

// The "Find printers" dialog's fields as scan settings, and a found printer as the address the printer
// manager stores after "NET,".
namespace ScanInput {
// Ranges separated by commas or spaces ("192.168.1.0/24, 10.0.0.7"). Empty when the text holds none;
// *bad (optional) receives the first part that is not a range.
QList<Ipv4Range> ranges(const QString& text, QString* bad = nullptr);
QString rangesText(const QList<Ipv4Range>& ranges);
// TCP ports 1-65535 separated by commas or spaces, each once. Empty as for ranges().
QList<std::uint16_t> ports(const QString& text, QString* bad = nullptr);
// "A.B.C.D" on the printer port 9100, else "A.B.C.D:PORT".
QString addressFor(const ScanHit& hit);
} // namespace ScanInput
