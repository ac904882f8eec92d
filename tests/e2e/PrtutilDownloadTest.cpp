// prtutil's font and firmware downloads as a separate process against prtsim, whose --downloads folder
// shows what the printer stored; SIGINT stops them like the dialog's Stop.
#include "support/PrtutilProcess.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

namespace {
// The bytes as the whole of the file at path (made or emptied first).
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray fileOf(int size) {
    QByteArray f(size, '\0');
    for (int i = 0; i < size; ++i)
        f[i] = char((i * 31) ^ (i >> 8));
    return f;
}

// prtsim serving `model` over TCP with its received files kept in a folder of its own.
struct PrtsimDownloads {
    explicit PrtsimDownloads(const QString& model, const QStringList& extra = {}) {
        process.start(QStringLiteral(PRTSIM_PATH),
                      QStringList{"--model", model, "--listen", "127.0.0.1:0", "--downloads", kept.path()} +
                          extra);
        if (!process.waitForReadyRead(5000)) return;
        const QString line = QString::fromLatin1(process.readLine()).trimmed();
        if (line.startsWith("listening ")) descriptor = "NET,127.0.0.1:" + line.section(':', -1);
    }
    ~PrtsimDownloads() {
        process.terminate();
        process.waitForFinished(3000);
    }
    QByteArray keptFile(const QString& name) const {
        QFile f(kept.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir kept;
    QProcess process;
    QString descriptor;
};

QStringList common(const ShippedFilesDir& files, const PrtsimDownloads& sim, const QString& model) {
    return {"--files-dir", files.path(), "--lang", "1033", "--model", model, "--port", sim.descriptor};
}

// The printer's copy of a "font_download" stopped part-way: the file's beginning, a whole number of
// 4096-byte packets, neither nothing nor all of it.
void expectStoppedOnAPacket(const QByteArray& stored, const QByteArray& file) {
    EXPECT_GT(stored.size(), 0);
    EXPECT_LT(stored.size(), file.size());
    EXPECT_EQ(stored.size() % 4096, 0);
    EXPECT_EQ(stored, file.left(stored.size()));
}

// Starts prtutil with args, waits until its progress on stderr matches `when`, then sends SIGINT; the
// outcome once it has ended.
PrtutilOutcome interrupted(const QStringList& args, const QRegularExpression& when) {
    QProcess p;
    p.setReadChannel(QProcess::StandardError);
    p.start(QStringLiteral(PRTUTIL_PATH), args);
    QByteArray err;
    while (!when.match(QString::fromLatin1(err)).hasMatch() && p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(5000);
        err += p.readAllStandardError();
    }
    ::kill(pid_t(p.processId()), SIGINT);
    PrtutilOutcome r;
    if (!p.waitForFinished(30000)) return r;
    r.exit = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = err + p.readAllStandardError();
    return r;
}
} // namespace

// A 1 MiB "font_download" to a KV-PX45 stopped by SIGINT part-way: exit 1 with the stopped note, and the
// printer's copy is the file's beginning, a whole number of 4096-byte packets. Run again, one completes.
TEST(PrtutilDownload, SigintStopsOnAWholePacketThenARunCompletes) {
    PrtsimDownloads sim("KV-PX45");
    ASSERT_FALSE(sim.descriptor.isEmpty());
    ShippedFilesDir files;
    QTemporaryDir dir;
    const QByteArray font = fileOf(1024 * 1024);
    const QString path = dir.filePath("font.bin");
    ASSERT_TRUE(writeFile(path, font));
    const QStringList args = common(files, sim, "KV-PX45") + QStringList{"font", "download", path};
    const PrtutilOutcome r = interrupted(args, QRegularExpression("\\(1[0-9]%\\)"));
    EXPECT_EQ(r.exit, 1) << r.err.constData();
    EXPECT_TRUE(r.err.contains("The download was stopped.")) << r.err.constData();
    expectStoppedOnAPacket(sim.keptFile("font-download.bin"), font);

    // A shorter file keeps the test short; the printer's copy starts afresh at offset 0.
    const QByteArray small = font.left(64 * 1024 + 100);
    ASSERT_TRUE(writeFile(path, small));
    const PrtutilOutcome again = RunPrtutil(args + QStringList{"--json"});
    EXPECT_EQ(again.exit, 0) << again.err.constData();
    EXPECT_TRUE(again.out.contains("\"packets\":17")) << again.out.constData();
    EXPECT_EQ(sim.keptFile("font-download.bin"), small);
}

// A fleet downloads to its printers at the same time, each printer's progress on lines of its own; one
// SIGINT stops every download on a whole packet, and each printer's line says it was stopped.
TEST(PrtutilDownload, SigintStopsEveryDownloadOfAFleet) {
    PrtsimDownloads first("KV-PX45"), second("KV-PX45");
    ASSERT_FALSE(first.descriptor.isEmpty() || second.descriptor.isEmpty());
    ShippedFilesDir files;
    QTemporaryDir dir;
    const QByteArray font = fileOf(1024 * 1024);
    const QString path = dir.filePath("font.bin"), inventory = dir.filePath("two.csv");
    ASSERT_TRUE(writeFile(path, font));
    ASSERT_TRUE(writeFile(inventory, "name,model,port\na,KV-PX45,\"" + first.descriptor.toUtf8() +
                                         "\"\nb,KV-PX45,\"" + second.descriptor.toUtf8() + "\"\n"));
    const PrtutilOutcome r = interrupted(
        {"--files-dir", files.path(), "--lang", "1033", "--printers", "@" + inventory, "--jobs", "2", "font",
         "download", path},
        QRegularExpression("(?s)(?=.*\\n1 KV-PX45: [^\\n]*\\(10%\\))(?=.*\\n2 KV-PX45: [^\\n]*\\(10%\\))"));
    EXPECT_EQ(r.exit, 1) << r.err.constData();
    const QList<QByteArray> lines = r.out.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2) << r.out.constData();
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(lines[i].startsWith(QByteArray::number(i + 1) + "\tKV-PX45\t")) << lines[i].constData();
        EXPECT_TRUE(lines[i].contains("\tfailed\tThe download was stopped.")) << lines[i].constData();
    }
    for (const PrtsimDownloads* sim : {&first, &second})
        expectStoppedOnAPacket(sim->keptFile("font-download.bin"), font);
}

// DC2 F: SIGINT at the start of a 1 MiB download, before or during the long wait after the first packet,
// ends it at once (no 14 s wait) with at most that one whole packet stored.
TEST(PrtutilDownload, SigintDuringTheFirstDc2fWait) {
    PrtsimDownloads sim("KV-VN10");
    ASSERT_FALSE(sim.descriptor.isEmpty());
    ShippedFilesDir files;
    QTemporaryDir dir;
    const QByteArray font = fileOf(1024 * 1024);
    const QString path = dir.filePath("font.bin");
    ASSERT_TRUE(writeFile(path, font));
    const PrtutilOutcome r =
        interrupted(common(files, sim, "KV-VN10") + QStringList{"font", "download", path},
                    QRegularExpression("\\(0%\\)\n"));
    EXPECT_EQ(r.exit, 1) << r.err.constData();
    EXPECT_TRUE(r.err.contains("The download was stopped.")) << r.err.constData();
    // The signal may come just before the first packet (nothing sent) or during its wait (one packet).
    const QByteArray stored = sim.keptFile("font-library.bin");
    EXPECT_TRUE(stored.isEmpty() || stored == font.left(2048)) << stored.size();
}

// DC2 F: stderr shows the first packet as sent and the printer's pause counting down; SIGINT during that
// pause ends the download with exactly that packet stored.
TEST(PrtutilDownload, ProgressShowsThePrintersPauseAfterTheFirstPacket) {
    PrtsimDownloads sim("KV-VN10");
    ASSERT_FALSE(sim.descriptor.isEmpty());
    ShippedFilesDir files;
    QTemporaryDir dir;
    const QByteArray font = fileOf(64 * 1024);
    const QString path = dir.filePath("font.bin");
    ASSERT_TRUE(writeFile(path, font));
    const PrtutilOutcome r =
        interrupted(common(files, sim, "KV-VN10") + QStringList{"font", "download", path},
                    QRegularExpression("waiting for the printer: \\d+ s"));
    EXPECT_EQ(r.exit, 1) << r.err.constData();
    EXPECT_TRUE(r.err.contains("2 KB of 64 KB sent; waiting for the printer: 14 s (3%)\n"))
        << r.err.constData();
    EXPECT_TRUE(r.err.contains("The download was stopped.")) << r.err.constData();
    EXPECT_EQ(sim.keptFile("font-library.bin"), font.left(2048));
}

// A vector font to a KV-RK25 and a reply fault: the download's end, the list, the delete.
TEST(PrtutilDownload, VectorFontAndAPacketFault) {
    PrtsimDownloads sim("KV-RK25");
    ASSERT_FALSE(sim.descriptor.isEmpty());
    ShippedFilesDir files;
    QTemporaryDir dir;
    const QByteArray font = fileOf(3000);
    const QString path = dir.filePath("demo.ttf");
    ASSERT_TRUE(writeFile(path, font));
    const QStringList base = common(files, sim, "KV-RK25");
    PrtutilOutcome r = RunPrtutil(base + QStringList{"vfont", "download", path});
    EXPECT_EQ(r.exit, 0) << r.err.constData();
    EXPECT_EQ(sim.keptFile("E_demo.ttf"), font);
    r = RunPrtutil(base + QStringList{"vfont", "list"});
    EXPECT_EQ(r.out, "E\tdemo.ttf\n");
    r = RunPrtutil(base + QStringList{"vfont", "delete", "demo.ttf"});
    EXPECT_EQ(r.exit, 0) << r.err.constData();
    EXPECT_TRUE(sim.keptFile("E_demo.ttf").isEmpty());

    PrtsimDownloads faulty("KV-RK25", {"--fault", "packet-sum=2"});
    r = RunPrtutil(common(files, faulty, "KV-RK25") + QStringList{"vfont", "download", path});
    EXPECT_EQ(r.exit, 1);
    EXPECT_TRUE(r.err.contains("Checksum error")) << r.err.constData();
    EXPECT_EQ(faulty.keptFile("E_demo.ttf").size(), 2048); // the printer keeps what it took
}
