/*
 * Opens a path read-only and non-blocking, judges what fstat reports about the opened descriptor,
 * and keeps the descriptor only for an accepted file. readAll wraps open and read into a bounded
 * whole-file read. Every refusal records its kind in refusal_ and fills *error with the path and
 * reason, so callers must pass a non-null error.
 */
#include "diag/RegularFile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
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

bool RegularFile::refuse(Refusal why, const QString& text, QString* error) {
    refusal_ = why;
    *error = path_ + QStringLiteral(": ") + text;
    return false;
}

bool RegularFile::open(const QString& path, qint64 maxBytes, QString* error) {
    path_ = path;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // A socket cannot be opened at all: say what it is rather than the system's puzzle.
        const int e = errno;
        // errno is saved before stat can overwrite it. stat by name only picks a clearer message;
        // a directory that cannot be opened keeps the system's reason.
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode) &&
            !S_ISDIR(st.st_mode))
            return refuse(Refusal::NotRegular, QStringLiteral("is not a regular file"), error);
        return refuse(Refusal::CannotOpen, reason(e), error);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int e = errno;
        ::close(fd);
        return refuse(Refusal::CannotOpen, reason(e), error);
    }
    Refusal why = Refusal::None;
    QString text;
    // The checks run in this order, so a directory is never reported as empty or too large; only
    // the first that applies is given.
    if (S_ISDIR(st.st_mode)) {
        why = Refusal::Directory;
        text = QStringLiteral("is a directory");
    } else if (!S_ISREG(st.st_mode)) {
        why = Refusal::NotRegular;
        text = QStringLiteral("is not a regular file");
    } else if (st.st_size == 0) {
        why = Refusal::Empty;
        text = QStringLiteral("is empty");
    } else if (maxBytes != kUnbounded && st.st_size > maxBytes) {
        why = Refusal::TooLarge;
        text = QStringLiteral("is larger than ") + sizeText(maxBytes);
    }
    if (why != Refusal::None) {
        ::close(fd);
        return refuse(why, text, error);
    }
    fd_ = fd;
    size_ = st.st_size;
    refusal_ = Refusal::None;
    return true;
}

qint64 RegularFile::read(char* buffer, qint64 capacity, QString* error) {
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, static_cast<std::size_t>(capacity));
        if (n >= 0) return n;
        // A read interrupted by a signal is retried; any other error marks the file ReadFailed.
        if (errno == EINTR) continue;
        refusal_ = Refusal::ReadFailed;
        *error = path_ + QStringLiteral(": ") + reason(errno);
        return -1;
    }
}

std::optional<QByteArray> RegularFile::readAll(const QString& path, qint64 maxBytes, QString* error,
                                               Refusal* why) {
    RegularFile file;
    const auto refused = [&](Refusal r) -> std::optional<QByteArray> {
        if (why) *why = r;
        return std::nullopt;
    };
    if (!file.open(path, maxBytes, error)) return refused(file.refusal());
    // One byte more than allowed tells a file that grew past the bound.
    const qint64 limit = maxBytes == kUnbounded ? std::numeric_limits<qint64>::max() - 1 : maxBytes;
    QByteArray content;
    // The buffer starts at the opened size plus one and doubles up to limit + 1. With maxBytes
    // 1000, a 10-byte file gets 11 bytes and stops at end of file with length 10. A file that grew
    // past 1000 fills to 1001 and breaks out as TooLarge.
    content.resize(std::min(file.size(), limit) + 1);
    qint64 length = 0;
    for (;;) {
        if (length == content.size()) {
            if (length > limit) break;
            content.resize(std::min(length * 2, limit + 1));
        }
        const qint64 n = file.read(content.data() + length, content.size() - length, error);
        if (n < 0) return refused(Refusal::ReadFailed);
        if (n == 0) break;
        length += n;
    }
    if (length > limit) {
        *error = path + QStringLiteral(": is larger than ") + sizeText(maxBytes);
        return refused(Refusal::TooLarge);
    }
    // A file emptied after open is refused here, as open refused one that was already empty.
    if (length == 0) {
        *error = path + QStringLiteral(": is empty");
        return refused(Refusal::Empty);
    }
    content.truncate(length);
    if (why) *why = Refusal::None;
    return content;
}

QString RegularFile::sizeText(qint64 bytes) {
    constexpr qint64 kKiB = 1024, kMiB = 1024 * 1024;
    // Only exact multiples use a unit: 1048576 gives "1 MiB", 65536 gives "64 KiB", and 1536 gives
    // "1536 bytes".
    if (bytes >= kMiB && bytes % kMiB == 0) return QStringLiteral("%1 MiB").arg(bytes / kMiB);
    if (bytes >= kKiB && bytes % kKiB == 0) return QStringLiteral("%1 KiB").arg(bytes / kKiB);
    return QStringLiteral("%1 bytes").arg(bytes);
}
