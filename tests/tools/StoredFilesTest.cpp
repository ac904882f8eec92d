#include "RfidSupport.h"
#include "support/CaseName.h"
#include "tools/StoredFilesStore.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {
using L = QList<QByteArray>;

struct FilesRig : RfidRig {
    FilesRig() : RfidRig("JS21R", 1) {
        writeFile(ctx.g.languageFile,
                  QByteArray("[1033]\n_Err_WriteData=Sending data failed\n_Err_FileToBig=Too big\n"
                             "_Err_OpenPort=Open failed\nFormDownloadFile_TSPL_NoName=No name\n"));
    }
    QString file(const QString& name, const QByteArray& content) { return writeFile(name, content); }
};

QByteArray program(const QByteArray& name, const QByteArray& text) {
    return "\"" + name + "\"\r\nSIZE 40 mm,30 mm\r\nCLS\r\nTEXT 10,10,\"3\",0,1,1,\"" + text +
           "\"\r\nPRINT 1\r\nEOP\r\n";
}
} // namespace

// The list reply: up to the first byte of 32 or less, split at every comma.
struct ListCase {
    const char* name;
    QByteArray reply;
    L names;
};
class StoredFilesList : public ::testing::TestWithParam<ListCase> {};
TEST_P(StoredFilesList, Parse) {
    EXPECT_EQ(StoredFiles::parseList(GetParam().reply), GetParam().names);
}
INSTANTIATE_TEST_SUITE_P(
    Replies, StoredFilesList,
    ::testing::Values(ListCase{"two names", "A.BAS,B.DAT\r", L{"A.BAS", "B.DAT"}},
                      ListCase{"trailing comma keeps an empty entry", "A.BAS,\r", L{"A.BAS", ""}},
                      ListCase{"one byte is nothing", "A", L{}}, ListCase{"nothing", "", L{}},
                      ListCase{"blank ends the text", "A B.BAS,C.BAS\r", L{"A"}},
                      ListCase{"no CR", "A.BAS,B.DAT", L{"A.BAS", "B.DAT"}},
                      ListCase{"hostile names kept as listed", "*,A\"B\r", L{"*", "A\"B"}}),
    [](const auto& info) { return CaseName(info.index, info.param.name); });

// The space reply: per memory the total and the free bytes, shown in KiB towards zero.
TEST(StoredFilesSpace, HalvesValuesAndDivision) {
    const QByteArray reply = QByteArray::fromHex("0000100000800000"
                                                 "FFFFFFFF00FCFFFF");
    const auto flash = StoredFiles::parseSpace(reply, FileMemory::Flash);
    ASSERT_TRUE(flash);
    EXPECT_EQ(StoredFiles::spaceText("free {0} KB of {1} KB", *flash), "free 32 KB of 1024 KB");
    const auto dram = StoredFiles::parseSpace(reply, FileMemory::Dram);
    ASSERT_TRUE(dram);
    EXPECT_EQ(dram->totalKB(), 0); // -1 / 1024
    EXPECT_EQ(dram->freeKB(), -1); // -1024 / 1024
    EXPECT_FALSE(StoredFiles::parseSpace(reply.left(15), FileMemory::Flash));
    EXPECT_FALSE(StoredFiles::parseSpace(reply + 'x', FileMemory::Flash));
}

// A name goes back between the quotes of RUN and KILL: only names that cannot change the line.
TEST(StoredFilesNames, OnlyNamesThatCannotChangeTheLine) {
    for (const QByteArray& ok : {QByteArray("A.BAS"), QByteArray("\xB0\xA1.BAS"), QByteArray("~x")})
        EXPECT_TRUE(StoredFiles::nameUsable(ok)) << ok.toHex().constData();
    for (const QByteArray& bad :
         {QByteArray(), QByteArray("*"), QByteArray("A?.BAS"), QByteArray("A\"B"), QByteArray("A B"),
          QByteArray("A\x7F"), QByteArray("A\x1F"), QByteArray("A\r\nKILL")})
        EXPECT_FALSE(StoredFiles::nameUsable(bad)) << bad.toHex().constData();
    EXPECT_EQ(StoredFiles::killLine(FileMemory::Flash, "\xB0\xA1.BAS"), "KILL F,\"\xB0\xA1.BAS\"\r\n");
    EXPECT_EQ(StoredFiles::downloadName("\"P.BAS\"\r\n"), QByteArray("P.BAS"));
    EXPECT_FALSE(StoredFiles::downloadName("P.BAS\r\n"));
    EXPECT_FALSE(StoredFiles::downloadName("\"*\",3,abc"));
}

// Against the virtual printer: a refresh lists the memory's files and its space; a name the printer
// lists that could change the command is refused with nothing sent.
TEST(StoredFilesStore, RefreshAndRefusedNames) {
    FilesRig rig;
    rig.printer.update([](SimState& s) {
        s.files.flash["A.BAS"] = QByteArray(2048, 'a');
        s.files.dram["B.DAT"] = "b";
        s.files.hostileNames = true;
    });
    StoredFilesStore store;
    const auto flash = store.refresh(FileMemory::Flash);
    ASSERT_TRUE(flash.status.ok);
    EXPECT_EQ(flash.names, (L{"A.BAS", "*", "A\"B"}));
    ASSERT_TRUE(flash.space);
    EXPECT_EQ(flash.space->totalKB(), 4096);
    EXPECT_EQ(flash.space->freeKB(), 4094);
    EXPECT_EQ(store.refresh(FileMemory::Dram).names, (L{"B.DAT", "*", "A\"B"}));

    rig.printer.clearRecord();
    for (const QByteArray& name : {QByteArray("*"), QByteArray("A\"B"), QByteArray()}) {
        EXPECT_EQ(store.remove(FileMemory::Flash, name).key, "FormTempletManage_NameRefused");
        EXPECT_EQ(store.run(name).key, "FormTempletManage_NameRefused");
    }
    EXPECT_TRUE(rig.printer.received().isEmpty());
    EXPECT_EQ(rig.state().files.flash.size(), 1u);
    store.close();
}

TEST(StoredFilesStore, ShortSpaceReplyAndListWithoutCr) {
    FilesRig rig;
    rig.printer.update([](SimState& s) {
        s.files.flash["A.BAS"] = "x";
        s.files.shortSpace = true;
        s.files.noCr = true;
    });
    StoredFilesStore store;
    const auto listing = store.refresh(FileMemory::Flash);
    EXPECT_EQ(listing.names, (L{"A.BAS"}));
    EXPECT_FALSE(listing.space);
    // The space query waits 300 ms, then two reads 100 ms apart.
    EXPECT_GE(rig.clock.totalSlept(), 700u);
}

// A list longer than one read of old (1024 bytes) is read whole, and the space query then reads its own
// answer, not the rest of the list.
TEST(StoredFilesStore, AListOfManyFilesIsReadWholeAndTheSpaceReplyIsItsOwn) {
    FilesRig rig;
    rig.printer.update([](SimState& s) {
        for (int i = 0; i < 300; ++i)
            s.files.flash[QByteArray("LABEL_FILE_NUMBER_") + QByteArray::number(1000 + i) + ".PRN"] = "x";
    });
    StoredFilesStore store;
    const auto listing = store.refresh(FileMemory::Flash);
    ASSERT_TRUE(listing.status.ok);
    ASSERT_EQ(listing.names.size(), 300);
    EXPECT_EQ(listing.names.first(), QByteArray("LABEL_FILE_NUMBER_1000.PRN"));
    EXPECT_EQ(listing.names.last(), QByteArray("LABEL_FILE_NUMBER_1299.PRN"));
    ASSERT_TRUE(listing.space);
    EXPECT_EQ(listing.space->totalKB(), 4096);
    store.close();
}

// A printer that sends no list at all: the refresh says so instead of showing an empty memory.
TEST(StoredFilesStore, NoListReplyIsAReadFailureNotAnEmptyMemory) {
    FilesRig rig;
    rig.printer.setFault(VirtualPrinter::Fault::NoReply);
    StoredFilesStore store;
    const auto listing = store.refresh(FileMemory::Flash);
    EXPECT_FALSE(listing.status.ok);
    EXPECT_EQ(listing.status.key, "_Err_ReadData");
    EXPECT_TRUE(listing.names.isEmpty());
    store.close();
}

// Download a program, run it (its label reaches the paper), delete it; both bulk deletes.
TEST(StoredFilesStore, DownloadRunDelete) {
    FilesRig rig;
    StoredFilesStore store;
    const QString path = rig.file("p.bas", program("P.BAS", "HELLO"));
    ASSERT_TRUE(store.download({path}, FileMemory::Dram).ok);
    EXPECT_TRUE(rig.printer.received().startsWith("DOWNLOAD \"P.BAS\"\r\n"));
    EXPECT_EQ(store.refresh(FileMemory::Dram).names, (L{"P.BAS"}));
    ASSERT_TRUE(store.run("P.BAS").ok);
    ASSERT_EQ(rig.state().paper.size(), 1u);
    EXPECT_EQ(rig.state().paper.back().lines, QStringList{"HELLO"});
    ASSERT_TRUE(store.remove(FileMemory::Dram, "P.BAS").ok);
    EXPECT_TRUE(rig.state().files.dram.empty());

    rig.printer.update([](SimState& s) {
        s.files.flash["F.DAT"] = "f";
        s.files.dram["N.DAT"] = "n";
    });
    ASSERT_TRUE(store.removeAll(FileMemory::Flash).ok);
    EXPECT_TRUE(rig.state().files.flash.empty());
    EXPECT_EQ(rig.state().files.dram.size(), 1u);
    rig.printer.clearRecord();
    ASSERT_TRUE(store.removeBoth().ok);
    EXPECT_EQ(rig.printer.received(), "KILL \"*\"\r\nKILL F,\"*\"\r\n");
    EXPECT_TRUE(rig.state().files.dram.empty());
}

// 2,500 bytes go as the prefix, then pieces of 1,024, 1,024 and 452 bytes.
TEST(StoredFilesStore, DownloadInPiecesOfAtMost1024Bytes) {
    FilesRig rig;
    const QByteArray head = "\"D.DAT\",2487,";
    const QByteArray data(2500 - head.size(), 'd');
    const QString path = rig.file("d.dat", head + data);
    std::vector<qint64> sent;
    StoredFilesStore store;
    ASSERT_TRUE(store
                    .download({path}, FileMemory::Flash,
                              [&](const QString&, qint64 n, qint64 size) {
                                  EXPECT_EQ(size, 2500);
                                  sent.push_back(n);
                              })
                    .ok);
    EXPECT_EQ(sent, (std::vector<qint64>{1024, 2048, 2500}));
    EXPECT_EQ(rig.printer.received(), "DOWNLOAD F," + head + data);
    EXPECT_EQ(rig.state().files.flash.at("D.DAT"), data);
}

// The download stops at the first failed write and names the file; files that would print garbage or
// are too big are refused before anything of them is sent.
TEST(StoredFilesStore, DownloadFailuresNameTheFile) {
    FilesRig rig;
    StoredFilesStore store;
    const QString noName = rig.file("raw.txt", "SIZE 40 mm\r\n");
    Status s = store.download({noName}, FileMemory::Flash);
    EXPECT_FALSE(s.ok);
    EXPECT_EQ(s.text(), "No name: " + noName);
    EXPECT_TRUE(rig.printer.received().isEmpty());

    const QString big = rig.file("big.dat", "\"B.DAT\",1,x");
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.resize(StoredFiles::kMaxDownloadBytes + 1));
    }
    s = store.download({big}, FileMemory::Flash);
    EXPECT_EQ(s.text(), "Too big: " + big);
    EXPECT_TRUE(rig.printer.received().isEmpty());

    rig.printer.update([](SimState& s) { s.files.dropMidFile = true; });
    const QString first = rig.file("a.dat", "\"A.DAT\",5000," + QByteArray(5000, 'a'));
    const QString second = rig.file("b.dat", "\"B.DAT\",1,b");
    s = store.download({first, second}, FileMemory::Flash);
    EXPECT_EQ(s.text(), "Sending data failed: " + first);
    EXPECT_FALSE(rig.printer.received().contains("B.DAT"));
    EXPECT_TRUE(rig.state().files.flash.empty());
}

// A FIFO, a folder or a device under a file's name is refused with the manager's text and what it is,
// before anything is sent; a FIFO is not waited on.
TEST(StoredFilesStore, FilesThatAreNoRegularFileAreRefusedBeforeAnythingIsSent) {
    FilesRig rig;
    StoredFilesStore store;
    const QString fifo = rig.dir.filePath("fifo.dat"), folder = rig.dir.filePath("folder.dat");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkpath(folder));
    const struct {
        QString path;
        const char* detail;
    } cases[] = {
        {fifo, "fifo.dat: is not a regular file"},
        {folder, "folder.dat: is a directory"},
        {"/dev/zero", "/dev/zero: is not a regular file"},
        {rig.file("empty.dat", {}), "empty.dat: is empty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.detail);
        const Status s = store.download({c.path}, FileMemory::Flash);
        EXPECT_FALSE(s.ok);
        EXPECT_TRUE(s.text().endsWith(c.path)) << s.text().toStdString();
        EXPECT_TRUE(s.detail.endsWith(c.detail)) << s.detail.toStdString();
    }
    EXPECT_TRUE(rig.printer.received().isEmpty());
    store.close();
}
