#include "downloads/PacketJob.h"
#include "DownloadStore.h"
#include "downloads/VectorFonts.h"
#include "lang/AnsiCodec.h"
#include "support/CaseName.h"
#include "support/SimApp.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

using Kind = PacketJob::Kind;
using Step = PacketJob::Step;
using Error = PacketJob::Error;
using Fault = DownloadStore::PacketFault;

namespace {
QByteArray fileOf(int size) {
    QByteArray f(size, '\0');
    for (int i = 0; i < size; ++i)
        f[i] = char((i * 31) ^ (i >> 8));
    return f;
}

struct JobSim : SimApp {
    JobSim(const QString& model, int language) : SimApp(model) {
        copyShipped("PrinterTypeList_Mobile.ini");
        previous = installSharedConnection(&shared);
        ctx.g.current.model = ctx.g.current.sdkModel = model;
        ctx.g.current.language = language;
        ctx.g.current.port = "USB";
        AnsiCodec::setCodePage(1252);
        shared.LibCreate(model); // as the selection of the printer does
    }
    ~JobSim() { installSharedConnection(previous); }
    DownloadStore store() const { return printer.state().downloads; }
    void setStore(const std::function<void(DownloadStore&)>& change) {
        printer.update([&](SimState& s) { change(s.downloads); });
    }
    // Steps until the job stops asking for more; the steps' results in order.
    static std::vector<Step> run(PacketJob& job) {
        std::vector<Step> steps;
        for (Step s = Step::More; s == Step::More;)
            steps.push_back(s = job.step());
        return steps;
    }
    SharedConnection shared;
    SharedConnection* previous = nullptr;
};
} // namespace

// DC2 F to an ESC printer: the handshake, 2048-byte packets, the long wait after the first only, the
// printer's copy equal to the file, the port closed at the end.
TEST(PacketJobDc2f, FontReachesThePrinter) {
    JobSim sim("KV-VN10", 0);
    const QByteArray file = fileOf(5000);
    PacketJob job(PacketJob::Options::current(Kind::Dc2fFont));
    ASSERT_TRUE(job.startWith(file)) << job.status().key.toStdString();
    EXPECT_EQ(job.packetSize(), 2048);
    EXPECT_EQ(job.packetCount(), 3);
    EXPECT_EQ(JobSim::run(job), (std::vector<Step>{Step::More, Step::More, Step::Done}));
    EXPECT_TRUE(job.finish());
    EXPECT_EQ(sim.store().fontLibrary, file);
    EXPECT_TRUE(sim.printer.received().startsWith("\x12\x46\xDD\xCC\xBB\xAA"));
    EXPECT_FALSE(sim.printer.connected());
    // 100 ms handshake, 14000 ms after the first packet, 30 ms after the others.
    EXPECT_GE(sim.clock.totalSlept(), 100u + 14000u + 2 * 30u);
    EXPECT_LT(sim.clock.totalSlept(), 100u + 14000u + 2 * 30u + 150u);
    // Three whole packets would be 6 KiB: the count stops at the file's 5 KiB.
    EXPECT_EQ(job.totalKib(), 5);
    EXPECT_EQ(job.kibSent(), 5);
}

// Whoever follows the progress sees the first packet as sent, then the printer's pause counted down
// second by second, then its end; the other packets without a pause.
TEST(PacketJobDc2f, ProgressShowsTheFirstPacketThenCountsThePauseDown) {
    JobSim sim("KV-VN10", 0);
    PacketJob job(PacketJob::Options::current(Kind::Dc2fFont));
    ASSERT_TRUE(job.startWith(fileOf(3000)));
    std::vector<std::pair<int, int>> seen; // packets sent, seconds of pause left
    job.setProgressHandler([&] { seen.emplace_back(job.packetsSent(), job.pauseSeconds()); });
    EXPECT_EQ(JobSim::run(job), (std::vector<Step>{Step::More, Step::Done}));
    std::vector<std::pair<int, int>> expected{{1, 0}};
    for (int left = 14; left >= 1; --left)
        expected.emplace_back(1, left);
    expected.insert(expected.end(), {{1, 0}, {2, 0}});
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(job.pauseSeconds(), 0);
}

TEST(PacketJobDc2f, ListedModelsTake1024BytePacketsAndPrintAfter) {
    JobSim sim("KV-RK20", 3);
    PacketJob::Options o = PacketJob::Options::current(Kind::Dc2fFont);
    o.printAfter = true;
    PacketJob job(o);
    ASSERT_TRUE(job.startWith(fileOf(3000)));
    EXPECT_EQ(job.packetSize(), 1024);
    EXPECT_EQ(JobSim::run(job).back(), Step::Done);
    EXPECT_TRUE(job.finish());
    EXPECT_TRUE(sim.printer.received().endsWith("Print test text.\r\n\r\n\r\n"));
}

TEST(PacketJobDc2f, RefusedHandshakeEndsTheStart) {
    JobSim sim("KV-VN10", 0);
    sim.setStore([](DownloadStore& d) { d.noOk = true; });
    PacketJob job(PacketJob::Options::current(Kind::Dc2fFont));
    EXPECT_FALSE(job.startWith(fileOf(100)));
    EXPECT_EQ(job.error(), Error::Io);
    EXPECT_EQ(job.status().key, "FormDownloadFont_ErrIO");
    EXPECT_EQ(sim.printer.received(), "\x12\x46");
    EXPECT_FALSE(sim.printer.connected());
}

TEST(PacketJob, EmptyOrMissingFileSendsNothing) {
    JobSim sim("KV-VN10", 0);
    PacketJob empty(PacketJob::Options::current(Kind::Dc2fFont));
    EXPECT_FALSE(empty.startWith(QByteArray()));
    EXPECT_EQ(empty.status().key, "FormDownloadFont_ErrEmptyFile");
    PacketJob missing(PacketJob::Options::current(Kind::Firmware));
    EXPECT_FALSE(missing.start(sim.dir.filePath("none.bin")));
    EXPECT_EQ(missing.status().key, "_Err_FileNotExist");
    EXPECT_TRUE(sim.printer.received().isEmpty());
}

struct FaultCase {
    const char* name;
    Fault fault;
    Error error;
};
class PacketJobFault : public testing::TestWithParam<FaultCase> {};

// A bad reply to packet 3 ends the download there: nothing more is sent and the port is closed.
TEST_P(PacketJobFault, EndsTheDc2fDownloadAtThatPacket) {
    JobSim sim("KV-VN10", 0);
    sim.setStore([](DownloadStore& d) {
        d.packetFault = GetParam().fault;
        d.faultPacket = 3;
    });
    PacketJob job(PacketJob::Options::current(Kind::Dc2fFont));
    ASSERT_TRUE(job.startWith(fileOf(5 * 2048)));
    EXPECT_EQ(JobSim::run(job), (std::vector<Step>{Step::More, Step::More, Step::Failed}));
    EXPECT_EQ(job.error(), GetParam().error);
    EXPECT_EQ(sim.store().packetsTaken, 3);
    EXPECT_EQ(sim.printer.received().size(), 2 + 3 * 2060);
    EXPECT_FALSE(sim.printer.connected());
}

// The parameter replies carry no sum; every other fault ends "font_download" at that packet.
class ParameterJobFault : public testing::TestWithParam<FaultCase> {};
TEST_P(ParameterJobFault, EndsTheFontDownloadAtThatPacket) {
    JobSim sim("KV-PX45", 1);
    sim.setStore([](DownloadStore& d) {
        d.packetFault = GetParam().fault;
        d.faultPacket = 3;
        d.packLength = 1024;
    });
    PacketJob job(PacketJob::Options::current(Kind::Px45Font));
    ASSERT_TRUE(job.startWith(fileOf(5 * 1024)));
    EXPECT_EQ(JobSim::run(job), (std::vector<Step>{Step::More, Step::More, Step::Failed}));
    EXPECT_EQ(job.error(), Error::Io);
    EXPECT_EQ(sim.store().packetsTaken, 3);
    EXPECT_FALSE(sim.printer.connected());
}
// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, PacketJobFault, testing::Values(
    FaultCase{"wrong echo", Fault::Echo, Error::Io},
    FaultCase{"wrong sum", Fault::Sum, Error::CheckSum},
    FaultCase{"status not 0", Fault::Status, Error::Io},
    FaultCase{"short reply", Fault::Short, Error::Io},
    FaultCase{"no reply", Fault::Silent, Error::Io},
    FaultCase{"late reply", Fault::Late, Error::Io}),
    [](const auto& info) { return CaseName(info.index, info.param.name); });
INSTANTIATE_TEST_SUITE_P(Cases, ParameterJobFault, testing::Values(
    FaultCase{"wrong echo", Fault::Echo, Error::Io},
    FaultCase{"status not 0", Fault::Status, Error::Io},
    FaultCase{"short reply", Fault::Short, Error::Io},
    FaultCase{"no reply", Fault::Silent, Error::Io},
    FaultCase{"late reply", Fault::Late, Error::Io}),
    [](const auto& info) { return CaseName(info.index, info.param.name); });
// clang-format on

// "font_download" in the printer's packet size; the KV-RK25 is reset after the last packet.
TEST(PacketJobParameter, FontInThePrintersPacketSizeThenReset) {
    JobSim sim("KV-RK25", 0);
    sim.setStore([](DownloadStore& d) { d.packLength = 1024; });
    const QByteArray file = fileOf(5000);
    PacketJob job(PacketJob::Options::current(Kind::Px45Font));
    ASSERT_TRUE(job.startWith(file));
    EXPECT_EQ(job.packetSize(), 1024);
    EXPECT_EQ(JobSim::run(job).size(), 5u);
    EXPECT_TRUE(job.finish());
    EXPECT_EQ(sim.store().fontDownload, file);
    EXPECT_EQ(sim.printer.state().keyZone.doCommands.last(), "reset_printer");
    EXPECT_EQ(job.kibSent(), 5);
    EXPECT_FALSE(sim.printer.connected());
}

// Firmware waits up to 30 × 500 ms for every reply; a font only for its last packet's.
TEST(PacketJobParameter, LateRepliesPassOnlyWhereTheLongWaitApplies) {
    const QByteArray file = fileOf(5000);
    {
        JobSim sim("KV-PX45", 1);
        sim.printer.setFault(VirtualPrinter::Fault::LateReply, 3000);
        PacketJob job(PacketJob::Options::current(Kind::Firmware));
        ASSERT_TRUE(job.startWith(file));
        EXPECT_EQ(job.packetSize(), 4096); // the late "pack_length" reply counts as none
        EXPECT_EQ(JobSim::run(job), (std::vector<Step>{Step::More, Step::Done}));
        EXPECT_EQ(sim.store().firmware, file);
    }
    {
        JobSim sim("KV-PX45", 1);
        sim.printer.setFault(VirtualPrinter::Fault::LateReply, 3000);
        PacketJob job(PacketJob::Options::current(Kind::Px45Font));
        ASSERT_TRUE(job.startWith(file));
        EXPECT_EQ(JobSim::run(job), (std::vector<Step>{Step::Failed}));
    }
}

// Stop between packets: the packet in flight is written whole and its reply read, then nothing more.
TEST(PacketJobStop, PacketInFlightEndsWhole) {
    JobSim sim("KV-VN10", 0);
    const QByteArray file = fileOf(6 * 2048);
    PacketJob job(PacketJob::Options::current(Kind::Dc2fFont));
    ASSERT_TRUE(job.startWith(file));
    int steps = 0;
    sim.clock.onSleep = [&](std::uint32_t) {
        if (job.packetsSent() == 3) job.requestStop(); // during packet 3's wait
    };
    for (Step s = Step::More; s == Step::More; ++steps)
        s = job.step();
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(job.error(), Error::Stopped);
    EXPECT_EQ(job.status().key, "FormDownloadFont_MsgStopped");
    EXPECT_EQ(sim.store().fontLibrary, file.first(3 * 2048));
    EXPECT_EQ(sim.printer.received().size(), 2 + 3 * 2060);
    EXPECT_FALSE(sim.printer.connected());
}

// A stop during the 14-second wait after the first packet cuts it short.
TEST(PacketJobStop, CutsTheLongWaitShort) {
    JobSim sim("KV-VN10", 0);
    PacketJob job(PacketJob::Options::current(Kind::Dc2fFont));
    ASSERT_TRUE(job.startWith(fileOf(3 * 2048)));
    const std::uint32_t started = sim.clock.tickCount();
    sim.clock.onSleep = [&](std::uint32_t now) {
        if (now - started >= 1000) job.requestStop();
    };
    EXPECT_EQ(job.step(), Step::Stopped);
    EXPECT_LT(sim.clock.tickCount() - started, 3000u);
    EXPECT_EQ(job.pauseSeconds(), 0);
    EXPECT_FALSE(sim.printer.connected());
}

// A vector font to the second storage: the announcement, 1024-byte packets, the printer's copy.
TEST(PacketJobVector, FontIsStoredAndListed) {
    JobSim sim("KV-RK25", 0);
    const QByteArray file = fileOf(2500);
    PacketJob job(PacketJob::Options::current(Kind::VectorFont)); // no space read yet: read at start
    ASSERT_TRUE(job.startWith(file, "a.ttf")) << job.status().key.toStdString();
    EXPECT_EQ(job.packetCount(), 3);
    EXPECT_EQ(JobSim::run(job), (std::vector<Step>{Step::More, Step::More, Step::Done}));
    EXPECT_TRUE(job.finish());
    EXPECT_EQ(sim.store().vectorFonts.at("E_a.ttf"), file);
    EXPECT_EQ(job.kibSent(), 3);
    EXPECT_FALSE(sim.printer.connected());
    ASSERT_TRUE(sim.shared.LibHoldOpen());
    EXPECT_EQ(VectorFonts::readList(), (QList<VectorFonts::Font>{{VectorFonts::Storage::E, "a.ttf"}}));
    EXPECT_EQ(VectorFonts::readSpace(VectorFonts::Storage::E).used, 2500);
    bool confirmed = false;
    EXPECT_TRUE(VectorFonts::deleteFont({VectorFonts::Storage::E, "a.ttf"}, &confirmed));
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(VectorFonts::readList(), QList<VectorFonts::Font>{});
    sim.shared.LibEndHold();
}

TEST(PacketJobVector, FullStoreOrBadNameSendsNoPacket) {
    JobSim sim("KV-RK25", 0);
    sim.setStore([](DownloadStore& d) { d.full = true; });
    PacketJob full(PacketJob::Options::current(Kind::VectorFont));
    EXPECT_FALSE(full.startWith(fileOf(10), "a.ttf"));
    EXPECT_EQ(full.status().key, "mNoSP");
    PacketJob named(PacketJob::Options::current(Kind::VectorFont));
    EXPECT_FALSE(named.startWith(fileOf(10), "a,b.ttf"));
    EXPECT_EQ(named.error(), Error::BadName);
    EXPECT_FALSE(sim.printer.received().contains("\"download\""));
    EXPECT_FALSE(sim.printer.connected());
}

// What the dialogs are given by mistake is refused with their own texts, the detail naming what it is,
// before the port is opened; a FIFO is not waited on.
TEST(PacketJob, FilesThatAreNoRegularFileAreRefusedWithTheDialogsTexts) {
    JobSim sim("KV-VN10", 0);
    const QString fifo = sim.dir.filePath("fifo.bin"), folder = sim.dir.filePath("folder.bin"),
                  empty = sim.dir.filePath("empty.bin");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile(empty).open(QIODevice::WriteOnly);
    const struct {
        QString path;
        Error error;
        const char* key;
        const char* detail;
    } cases[] = {
        {fifo, Error::FileMissing, "_Err_FileNotExist", "fifo.bin: is not a regular file"},
        {folder, Error::FileMissing, "_Err_FileNotExist", "folder.bin: is a directory"},
        {"/dev/zero", Error::FileMissing, "_Err_FileNotExist", "/dev/zero: is not a regular file"},
        {empty, Error::FileEmpty, "FormDownloadFont_ErrEmptyFile", "empty.bin: is empty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.detail);
        PacketJob job(PacketJob::Options::current(Kind::Dc2fFont));
        EXPECT_FALSE(job.start(c.path));
        EXPECT_EQ(job.error(), c.error);
        EXPECT_EQ(job.status().key, c.key);
        EXPECT_TRUE(job.status().detail.endsWith(c.detail)) << job.status().detail.toStdString();
    }
    EXPECT_TRUE(sim.printer.received().isEmpty());
    EXPECT_FALSE(sim.printer.connected());
}
