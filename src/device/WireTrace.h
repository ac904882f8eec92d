#pragma once
#include "device/TraceRedaction.h"

#include <QString>

// The traffic recorder behind --trace: every byte written to and read from a printer, per write and read,
// with its time and direction, into a pcapng file (Pcapng.h) that Wireshark opens and `prtsim --replay`
// answers from. Each opened connection is one interface named by its port descriptor. Secrets are written
// as '*' unless redaction is off (TraceRedaction.h); for that the bytes of one reply are held until the
// next request (or the end), so a crash loses at most the last reply. Process-wide; thread-safe.
namespace WireTrace {

// Starts recording into `path`, a new or regular file (a device, folder or symbolic link is refused).
// False and *error (English) when it cannot be written.
bool start(const QString& path, bool redact, QString* error);
// Writes what is held and closes the file.
void stop();
bool recording();

// A connection was opened: its interface number, or -1 when nothing is recorded.
int openInterface(const QString& descriptor, const QString& portKind);
void outbound(int interfaceId, const unsigned char* data, int count);
void inbound(int interfaceId, const unsigned char* data, int count);

// The secret fields of the parameter block of the form in use (offset, length); empty: none.
void setBlockFields(const QList<TraceRedaction::Field>& fields);

} // namespace WireTrace
