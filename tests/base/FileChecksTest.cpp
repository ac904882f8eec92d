// The one check every input file goes through (RegularFile), the all-or-nothing writer of output files
// (AtomicFile) and the cut of echoed values, against files that are not what a command expects.
#include "diag/AtomicFile.h"
#include "diag/Echoed.h"
#include "diag/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
// Turns a path into the local 8-bit name bytes the POSIX calls below take.
QByteArray name(const QString& path) {
    return QFile::encodeName(path);
}
// True only if the file opened and every byte was written.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
bool makeFifo(const QString& path) {
    return ::mkfifo(name(path).constData(), 0600) == 0;
}
// A listening Unix socket's name in the folder; the socket stays open for the test.
int makeSocket(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The copy leaves the last byte of the zeroed sun_path untouched, so a long path is cut and
    // the name still ends in a zero byte.
    std::strncpy(address.sun_path, name(path).constData(), sizeof(address.sun_path) - 1);
    // Binding creates the socket's name in the folder, which is what the tests need; -1 stands for
    // either failure.
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) return -1;
    return fd;
}
// lstat does not follow links, so a link reports as a link; 0 means the name does not exist.
mode_t kindOf(const QString& path) {
    struct stat st {};
    return ::lstat(name(path).constData(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}
mode_t permissionsOf(const QString& path) {
    struct stat st {};
    // Masking with 0777 keeps only the read, write and execute bits.
    return ::lstat(name(path).constData(), &st) == 0 ? st.st_mode & 0777 : 0;
}

// A folder with one file of every kind a person might name by mistake or on purpose.
class HostileFolder {
public:
    // Every entry is made inside dir_'s temporary folder; the links point at the FIFO and the
    // regular file by full path.
    HostileFolder() {
        makeFifo(path("fifo"));
        QDir().mkpath(path("folder"));
        writeFile(path("empty"), {});
        writeFile(path("regular"), "kept");
        socket_ = makeSocket(path("socket"));
        ::symlink(name(path("fifo")).constData(), name(path("link-to-fifo")).constData());
        ::symlink(name(path("regular")).constData(), name(path("link-to-regular")).constData());
    }
    ~HostileFolder() {
        // Only the socket needs closing; the folder and its entries go away with dir_.
        if (socket_ >= 0) ::close(socket_);
    }
    QString path(const QString& entry) const { return dir_.filePath(entry); }
    // The hidden names in the folder: a writer's temporary files, if any were left behind.
    QStringList hidden() const {
        // With the .* filter, only dot names are listed, so an empty list means no writer left a
        // temporary file behind.
        return QDir(dir_.path())
            .entryList({".*"}, QDir::Hidden | QDir::System | QDir::AllEntries | QDir::NoDotAndDotDot);
    }

private:
    QTemporaryDir dir_;
    int socket_ = -1;
};

struct InputCase {
    const char* what;
    QString path; // in the folder, or absolute
    RegularFile::Refusal refusal;
    const char* message;
};

TEST(InputFileCheck, RefusesEveryFileThatIsNoRegularFileWithinItsBound) {
    HostileFolder folder;
    // 1025 bytes is one byte over the 1024 bound used below.
    ASSERT_TRUE(writeFile(folder.path("large"), QByteArray(1025, 'x')));
    const InputCase cases[] = {
        {"FIFO without a writer", "fifo", RegularFile::Refusal::NotRegular, "fifo: is not a regular file"},
        {"folder", "folder", RegularFile::Refusal::Directory, "folder: is a directory"},
        {"endless device", "/dev/zero", RegularFile::Refusal::NotRegular, "/dev/zero: is not a regular file"},
        {"socket", "socket", RegularFile::Refusal::NotRegular, "socket: is not a regular file"},
        {"link to a FIFO", "link-to-fifo", RegularFile::Refusal::NotRegular,
         "link-to-fifo: is not a regular file"},
        {"empty file", "empty", RegularFile::Refusal::Empty, "empty: is empty"},
        {"file over the bound", "large", RegularFile::Refusal::TooLarge, "large: is larger than 1 KiB"},
        {"missing file", "missing", RegularFile::Refusal::CannotOpen, "missing: No such file or directory"},
    };
    for (const InputCase& c : cases) {
        SCOPED_TRACE(c.what);
        // /dev/zero is the only absolute path; the others name entries in the folder.
        const QString path = c.path.startsWith('/') ? c.path : folder.path(c.path);
        QString error;
        RegularFile file;
        // open must return rather than block, even on the FIFO with no writer, and leave both the
        // refusal reason and an error ending in the expected text.
        EXPECT_FALSE(file.open(path, 1024, &error));
        EXPECT_FALSE(file.isOpen());
        EXPECT_EQ(file.refusal(), c.refusal);
        EXPECT_TRUE(error.endsWith(QString::fromUtf8(c.message))) << error.toStdString();
        // The whole-file read refuses alike.
        RegularFile::Refusal why = RegularFile::Refusal::None;
        QString readError;
        // readAll must refuse for the same reason and with the very same error text as open.
        EXPECT_FALSE(RegularFile::readAll(path, 1024, &readError, &why));
        EXPECT_EQ(why, c.refusal);
        EXPECT_EQ(readError, error);
    }
}

TEST(InputFileCheck, ReadsARegularFileUpToItsBoundAndThroughALink) {
    HostileFolder folder;
    ASSERT_TRUE(writeFile(folder.path("exact"), QByteArray(1024, 'y')));
    QString error;
    // A file of exactly the bound is read, so the bound is inclusive, and a link to a regular file
    // is followed.
    EXPECT_EQ(RegularFile::readAll(folder.path("exact"), 1024, &error).value_or(QByteArray()),
              QByteArray(1024, 'y'));
    EXPECT_EQ(RegularFile::readAll(folder.path("link-to-regular"), 1024, &error).value_or(QByteArray()),
              QByteArray("kept"));
    // A streamed file has no bound.
    RegularFile file;
    ASSERT_TRUE(file.open(folder.path("exact"), RegularFile::kUnbounded, &error)) << error.toStdString();
    EXPECT_EQ(file.size(), 1024);
    char piece[600];
    // 1024 is 600 plus 424, so the third read returning 0 shows end of file.
    EXPECT_EQ(file.read(piece, sizeof piece, &error), 600);
    EXPECT_EQ(file.read(piece, sizeof piece, &error), 424);
    EXPECT_EQ(file.read(piece, sizeof piece, &error), 0);
}

TEST(InputFileCheck, SizesAreShownInTheirLargestWholeUnit) {
    // A size is shown in MiB or KiB only when it divides evenly; 2049 is no whole KiB and stays in
    // bytes.
    EXPECT_EQ(RegularFile::sizeText(64LL * 1024 * 1024), "64 MiB");
    EXPECT_EQ(RegularFile::sizeText(3 * 1024), "3 KiB");
    EXPECT_EQ(RegularFile::sizeText(2048 + 1), "2049 bytes");
}

struct OutputCase {
    const char* what;
    const char* target;
    int mode;
    AtomicFile::Outcome outcome;
    const char* message; // the end of the error, when not written
    mode_t kindAfter;    // what the name is afterwards
    // Extra checks run after the write; empty for refused and failed cases.
    std::function<void(const HostileFolder&)> alsoCheck;
};

TEST(OutputFile, ReplacesOnlyRegularFilesAndLinksAndNeverFollowsALink) {
    HostileFolder folder;
    ::chmod(name(folder.path("regular")).constData(), 0640);
    const auto fifoKept = [](const HostileFolder& f) { EXPECT_EQ(kindOf(f.path("fifo")), mode_t(S_IFIFO)); };
    // A link named as the target is itself replaced by a new regular file, while the file or FIFO
    // it points to is left alone; FIFOs, folders and sockets are refused and left in place, and a
    // missing parent folder fails with the system's error.
    const OutputCase cases[] = {
        {"new file, owner only", "new", 0600, AtomicFile::Outcome::Written, "", S_IFREG,
         [](const HostileFolder& f) { EXPECT_EQ(permissionsOf(f.path("new")), mode_t(0600)); }},
        {"link to a file is replaced, its file kept", "link-to-regular", 0600, AtomicFile::Outcome::Written,
         "", S_IFREG,
         [](const HostileFolder& f) {
             EXPECT_EQ(readFile(f.path("regular")), "kept");
             EXPECT_EQ(permissionsOf(f.path("regular")), mode_t(0640));
         }},
        {"link to a FIFO is replaced, the FIFO kept", "link-to-fifo", 0600, AtomicFile::Outcome::Written, "",
         S_IFREG, fifoKept},
        {"regular file keeps its permissions", "regular", AtomicFile::kUsualMode,
         AtomicFile::Outcome::Written, "", S_IFREG,
         [](const HostileFolder& f) { EXPECT_EQ(permissionsOf(f.path("regular")), mode_t(0640)); }},
        {"FIFO", "fifo", 0600, AtomicFile::Outcome::Refused, "fifo: is not a regular file", S_IFIFO, {}},
        {"folder", "folder", 0600, AtomicFile::Outcome::Refused, "folder: is a directory", S_IFDIR, {}},
        {"socket",
         "socket",
         0600,
         AtomicFile::Outcome::Refused,
         "socket: is not a regular file",
         S_IFSOCK,
         {}},
        {"missing folder",
         "no-folder/new",
         0600,
         AtomicFile::Outcome::Failed,
         "No such file or directory",
         0,
         {}},
    };
    for (const OutputCase& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = folder.path(c.target);
        QString error;
        // The outcome tells a refusal of the existing name apart from a failure of the write
        // itself.
        EXPECT_EQ(AtomicFile::write(path, "new bytes", c.mode, &error), c.outcome);
        // After a refusal the name must still be the same kind of entry, and after the failure in
        // a missing folder it must not exist.
        EXPECT_EQ(kindOf(path), c.kindAfter);
        if (c.outcome == AtomicFile::Outcome::Written)
            EXPECT_EQ(readFile(path), "new bytes");
        else
            EXPECT_TRUE(error.endsWith(QString::fromUtf8(c.message))) << error.toStdString();
        if (c.alsoCheck) c.alsoCheck(folder);
    }
    // After every case, whatever its outcome, no hidden temporary file may remain.
    EXPECT_EQ(folder.hidden(), QStringList());
}

TEST(OutputFile, RefusesADeviceNodeAndLeavesItInPlace) {
    QTemporaryDir dir;
    const QString device = dir.filePath("full");
    // Making a device node needs the right to; without it there is nothing to check here.
    if (::mknod(name(device).constData(), S_IFCHR | 0666, makedev(1, 7)) != 0)
        GTEST_SKIP() << "no device node can be made here";
    QString error;
    // A character device is refused like a FIFO and is neither written through nor replaced.
    EXPECT_EQ(AtomicFile::write(device, "x", 0600, &error), AtomicFile::Outcome::Refused);
    EXPECT_TRUE(error.endsWith("full: is not a regular file")) << error.toStdString();
    EXPECT_EQ(kindOf(device), mode_t(S_IFCHR));
}

TEST(EchoedValue, LongValuesAreCutToEightyCharacters) {
    EXPECT_EQ(echoed("short"), "short");
    // Exactly 80 characters pass unchanged; longer text is cut to 80, the trailing ellipsis
    // included.
    EXPECT_EQ(echoed(QString(80, 'a')), QString(80, 'a'));
    const QString cut = echoed(QString(100000, 'a'));
    EXPECT_EQ(cut.size(), 80);
    EXPECT_TRUE(cut.endsWith(QChar(0x2026)));
    // A character outside the BMP is kept whole or dropped whole.
    const QString wide = QString(78, 'a') + QString::fromUtf8("\xF0\x9F\x98\x80") + QString(10, 'b');
    const QString cutWide = echoed(wide);
    // 78 a's put the emoji's two units at positions 78 and 79, right at the cut, so the unit
    // before the ellipsis must not be a lone high surrogate.
    EXPECT_LE(cutWide.size(), 80);
    EXPECT_FALSE(cutWide.at(cutWide.size() - 2).isHighSurrogate());
}
} // namespace
