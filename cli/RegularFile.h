#pragma once
#include <QString>

// A file named on the command line for prtutil to read. Only a regular file is accepted: a device such
// as /dev/zero never ends and a FIFO can block forever. It is opened without waiting (a FIFO would wait
// for a writer) and read piece by piece, so its size never decides how much memory a command takes.
class RegularFile {
public:
    RegularFile() = default;
    ~RegularFile();
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    // False and *error ("PATH: reason") when the file cannot be opened or is not a regular file.
    bool open(const QString& path, QString* error);
    bool isOpen() const { return fd_ >= 0; }
    // Up to capacity bytes: 0 at the end, -1 and *error on a read failure.
    qint64 read(char* buffer, qint64 capacity, QString* error);

private:
    int fd_ = -1;
    QString path_;
};
