/*
 * Replaces a file by writing a temporary sibling, syncing it and renaming it over the target.
 * lstat first decides whether the name may be replaced and, for kUsualMode, which permissions to
 * use. Then the temporary file is created, filled and synced, renamed into place, and the folder
 * is synced last. Each failure after creation removes the temporary file and reports through
 * error.
 */
#include "diag/AtomicFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace AtomicFile {
namespace {
QString reason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

mode_t usualMode() {
    // The umask can only be read by setting it, so it is set to 0 and restored at once; with 022
    // the result is 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool writeAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::write(fd, bytes.constData() + done, static_cast<std::size_t>(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += n;
    }
    return true;
}
} // namespace

Outcome write(const QString& path, const QByteArray& bytes, int mode, QString* error) {
    const auto failed = [&](Outcome outcome, const QString& text) {
        *error = path + QStringLiteral(": ") + text;
        return outcome;
    };
    const QByteArray name = QFile::encodeName(path);
    mode_t permissions = mode == kUsualMode ? usualMode() : mode_t(mode);
    struct stat st {};
    if (::lstat(name.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return failed(Outcome::Refused, QStringLiteral("is a directory"));
        if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
            return failed(Outcome::Refused, QStringLiteral("is not a regular file"));
        // Only a regular file passes on its permission bits; for a symbolic link lstat describes
        // the link itself.
        if (S_ISREG(st.st_mode) && mode == kUsualMode) permissions = st.st_mode & 0777;
    } else if (errno != ENOENT) {
        return failed(Outcome::Failed, reason(errno));
    }

    // The temporary file beside the target, so the rename stays within one file system.
    const QFileInfo info(path);
    const QByteArray folder = QFile::encodeName(info.path());
    // The name is cut to 200 bytes, so the dot, the name and ".XXXXXX" stay within a 255-byte name
    // limit.
    QByteArray temp = folder + "/." + QFile::encodeName(info.fileName()).left(200) + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return failed(Outcome::Failed, reason(errno));
    // mkostemp creates the file readable only by its owner, so fchmod sets the wanted bits before
    // any byte is written.
    const bool ok = ::fchmod(fd, permissions) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
    // errno is saved before close, which may change it, so the write's own error is the one
    // reported.
    const int writeError = errno;
    if (::close(fd) != 0 || !ok) {
        const int e = ok ? errno : writeError;
        ::unlink(temp.constData());
        return failed(Outcome::Failed, reason(e));
    }
    if (::rename(temp.constData(), name.constData()) != 0) {
        const int e = errno;
        ::unlink(temp.constData());
        return failed(Outcome::Failed, reason(e));
    }
    // The rename itself is kept through a crash once the folder is synced.
    if (const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return Outcome::Written;
}

} // namespace AtomicFile
