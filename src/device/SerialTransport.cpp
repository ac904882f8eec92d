/*
 * Opens a serial port as a raw, non-blocking character device and configures it from a
 * PortDescriptor. open checks that the path names a character device, reads the current termios,
 * overwrites it with applyLineSettings, applies it at once and flushes pending input. Only after
 * all of that succeeds is the descriptor stored in fd_ for the FdTransport base, so a failed open
 * leaves the transport closed, with its reason in lastError_.
 */
#include "device/SerialTransport.h"

#include "device/SdkResult.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {
// Any rate not listed, including 115200 itself and invalid values, becomes 115200: 14400 gives
// B115200.
speed_t speedOf(int baud) {
    switch (baud) {
    case 1200:
        return B1200;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 230400:
        return B230400;
    case 460800:
        return B460800;
    case 921600:
        return B921600;
    default:
        return B115200;
    }
}
} // namespace

int openCharacterDevice(const QString& path, QString* error) {
    const QByteArray native = path.toLocal8Bit();
    int fd = ::open(native.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == EACCES) // some printer devices are write-only for their group
        fd = ::open(native.constData(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // The error is the path followed by the system's message for errno.
    if (fd < 0) {
        *error = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return -1;
    }
    struct stat st {};
    // The type is checked on the opened descriptor itself; anything else, such as a regular file,
    // is closed again and refused.
    if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) {
        ::close(fd);
        *error = QStringLiteral("%1 is not a character device").arg(path);
        return -1;
    }
    return fd;
}

SerialTransport::SerialTransport(const PortDescriptor& descriptor, int writeTimeoutMs)
    : FdTransport(false, writeTimeoutMs), d_(descriptor) {}

void SerialTransport::applyLineSettings(const PortDescriptor& d, termios* t) {
    ::cfmakeraw(t);
    t->c_cflag |= CLOCAL | CREAD;
    t->c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    // Only 7 gives seven data bits; every other value gives eight.
    t->c_cflag |= d.dataBits == 7 ? CS7 : CS8;
    // Even parity sets PARENB alone, and Odd adds PARODD.
    if (d.parity != PortDescriptor::Parity::None) t->c_cflag |= PARENB;
    if (d.parity == PortDescriptor::Parity::Odd) t->c_cflag |= PARODD;
    if (d.stopBits == 2) t->c_cflag |= CSTOPB;
    // The software flow bits are cleared first, so the descriptor's flow setting alone decides
    // them.
    t->c_iflag &= ~(IXON | IXOFF | IXANY);
    if (d.flow == PortDescriptor::Flow::RtsCts) t->c_cflag |= CRTSCTS;
    if (d.flow == PortDescriptor::Flow::XonXoff) t->c_iflag |= IXON | IXOFF;
    // With VMIN and VTIME both 0, a read returns at once with whatever is buffered, possibly
    // nothing.
    t->c_cc[VMIN] = 0;
    t->c_cc[VTIME] = 0;
    ::cfsetispeed(t, speedOf(d.baud));
    ::cfsetospeed(t, speedOf(d.baud));
}

int SerialTransport::open() {
    // An open transport is refused rather than reopened, so the existing descriptor is never
    // leaked.
    if (fd_ >= 0) return SdkResult::AlreadyOpen;
    const int fd = openCharacterDevice(d_.device, &lastError_);
    if (fd < 0) return SdkResult::OpenFailed;
    termios t{};
    if (::tcgetattr(fd, &t) != 0) {
        lastError_ = QStringLiteral("%1 is not a serial port").arg(d_.device);
        ::close(fd);
        return SdkResult::OpenFailed;
    }
    applyLineSettings(d_, &t);
    if (::tcsetattr(fd, TCSANOW, &t) != 0) {
        lastError_ = QStringLiteral("%1: cannot apply the line settings: %2")
                         .arg(d_.device, QString::fromLocal8Bit(std::strerror(errno)));
        ::close(fd);
        return SdkResult::OpenFailed;
    }
    ::tcflush(fd, TCIFLUSH);
    fd_ = fd;
    return SdkResult::Ok;
}
