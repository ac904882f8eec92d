#pragma once
#include "device/FdTransport.h"
#include "device/PortDescriptor.h"

// Serial port through POSIX termios: raw mode, the descriptor's baud rate, parity, data and stop bits and
// flow control; works on real adapters and pseudo-terminals. The path must name a character device.
class SerialTransport : public FdTransport {
public:
    SerialTransport(const PortDescriptor& descriptor, int writeTimeoutMs);
    int open() override;
    // The raw-mode line settings of a descriptor, applied to t (pure; pseudo-terminals keep only part).
    static void applyLineSettings(const PortDescriptor& descriptor, struct termios* t);

private:
    PortDescriptor d_;
};

// Opens path as a character device (O_RDWR, non-blocking, no controlling tty); -1 and error set on
// failure, including a path that is not a character device (a regular file is never written).
int openCharacterDevice(const QString& path, QString* error);
