#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

// A file named by the person for the program to read: the one check every input file goes through. Only
// a regular file is accepted: a device such as /dev/zero never ends, a FIFO can block forever and a
// folder holds no bytes. The file is opened without waiting (a FIFO would wait for a writer) and judged
// by fstat on what was opened, so a name swapped after a check cannot slip another kind of file in. An
// empty file and one larger than the caller's bound are refused before a byte is read, and the file is
// read piece by piece, so its size never decides how much memory a command takes.
//
// Refusals name the file and what it is: "PATH: is a directory", "PATH: is not a regular file", "PATH:
// is empty", "PATH: is larger than 1 MiB", or "PATH: " and the system's reason when it cannot be opened.
class RegularFile {
public:
    static constexpr qint64 kUnbounded = -1;
    enum class Refusal { None, CannotOpen, Directory, NotRegular, Empty, TooLarge, ReadFailed };

    RegularFile() = default;
    ~RegularFile();
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    // False and *error when the file is refused (refusal() tells why). maxBytes: the largest size
    // accepted, kUnbounded for a file that is streamed.
    bool open(const QString& path, qint64 maxBytes, QString* error);
    bool isOpen() const { return fd_ >= 0; }
    Refusal refusal() const { return refusal_; }
    // The size when it was opened.
    qint64 size() const { return size_; }
    // Up to capacity bytes: 0 at the end, -1 and *error on a read failure.
    qint64 read(char* buffer, qint64 capacity, QString* error);

    // The whole file, at most maxBytes (checked again while reading: a file may grow after it was
    // opened). nullopt, *error and *why when it is refused or cannot be read.
    static std::optional<QByteArray> readAll(const QString& path, qint64 maxBytes, QString* error,
                                             Refusal* why = nullptr);
    // A size as the refusals show it: "1 MiB", "64 KiB", "1000 bytes".
    static QString sizeText(qint64 bytes);

private:
    bool refuse(Refusal why, const QString& reason, QString* error);
    int fd_ = -1;
    qint64 size_ = 0;
    Refusal refusal_ = Refusal::None;
    QString path_;
};
