#pragma once
#include <QByteArray>
#include <QString>

// A file the program writes under a name the person gave, written as a whole or not at all: the bytes
// go to a temporary file in the target's folder, are synced and then renamed over the name, so a
// failure leaves the old file as it was. Only a regular file or a symbolic link is replaced: an existing
// directory, FIFO, device or socket under the name is refused and left alone. A symbolic link is
// replaced by the new file, never followed, so the file it points to is not touched.
namespace AtomicFile {

enum class Outcome {
    Written,
    Refused, // the name is taken by something that is no regular file: *error names what it is
    Failed,  // the folder or the file could not be written: *error has the system's reason
};

// The permissions of the new file when the caller gives none: those of the regular file it replaces,
// else 0666 less the umask.
constexpr int kUsualMode = -1;

// Writes `bytes` to `path` with the permission bits `mode` (0600 for a file only its owner may read, or
// kUsualMode). *error is "PATH: reason" unless Written.
Outcome write(const QString& path, const QByteArray& bytes, int mode, QString* error);

} // namespace AtomicFile
