/*
 * Opens a file named on the command line with POSIX calls and accepts it only if it is a regular
 * file, then reads it in pieces whose size the caller chooses. The object owns the descriptor and
 * its destructor closes it. open must succeed before read is called. Each failure is reported as
 * "PATH: reason", with the reason taken from strerror.
 */
#include "RegularFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString reason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}
} // namespace

RegularFile::~RegularFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool RegularFile::open(const QString& path, QString* error) {
    path_ = path;
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; O_CLOEXEC keeps the
    // descriptor out of child processes.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        *error = path + ": " + reason(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        // errno is saved because close may change it before the message is built.
        const int e = errno;
        ::close(fd);
        *error = S_ISREG(st.st_mode) ? path + ": " + reason(e) : path + ": not a regular file";
        return false;
    }
    // The descriptor is kept only after it passed both checks, so isOpen() stays false on any
    // failure.
    fd_ = fd;
    return true;
}

qint64 RegularFile::read(char* buffer, qint64 capacity, QString* error) {
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, static_cast<std::size_t>(capacity));
        if (n >= 0) return n;
        // A read that a signal interrupted is retried instead of being reported.
        if (errno == EINTR) continue;
        *error = path_ + ": " + reason(errno);
        return -1;
    }
}
