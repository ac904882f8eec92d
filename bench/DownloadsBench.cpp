// The font, firmware and vector-font downloads of 1 MiB (vector: 256 KiB) to prtsim over TCP, through
// prtutil's own command functions (the packet job the dialogs run), against the waits the printers
// mandate between packets (goal <= 1.10x: each reply taken the moment it arrives):
// - DC2 F, 2048-byte packets: 100 ms + 14000 ms + 511 x 30 ms = 29,430 ms;
// - "ota" and "font_download", 4096-byte packets: 256 x 50 ms = 12,800 ms;
// - vector font, 1024-byte packets: 100 ms + 256 x 200 ms + 1000 ms = 52,300 ms. bench_downloads
#include "CliSession.h"
#include "DownloadCommands.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <functional>

namespace {
using Ms = std::chrono::duration<double, std::milli>;
int g_over = 0;

struct Sim {
    explicit Sim(const QString& model) {
        process.start(QStringLiteral(PRTSIM_PATH), {"--model", model, "--listen", "127.0.0.1:0"});
        if (process.waitForReadyRead(5000))
            port = QString::fromLatin1(process.readLine()).trimmed().section(':', -1).toInt();
    }
    ~Sim() {
        process.terminate();
        process.waitForFinished(3000);
    }
    QProcess process;
    int port = 0;
};

QString fileOf(const QTemporaryDir& dir, const QString& name, int size) {
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 31) ^ (i >> 8));
    QFile f(dir.filePath(name));
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
    return f.fileName();
}

// One download to a fresh prtsim of `model`, timed from the command to its result.
void run(const char* name, const QString& model, double mandatedMs,
         const std::function<CommandResult(CliSession&)>& command) {
    Sim sim(model);
    GlobalOptions options;
    options.model = model;
    options.port = QStringLiteral("NET,127.0.0.1:%1").arg(sim.port);
    options.languageId = "1033";
    const QString exeDir = QStringLiteral(PRTUTIL_DIR "/");
    CliSession session({exeDir + "prtutil"}, exeDir, options);
    session.start();
    if (!sim.port || session.selectPrinter()) {
        std::fprintf(stderr, "%s: no printer\n", name);
        ++g_over;
        return;
    }
    const auto t0 = std::chrono::steady_clock::now();
    const CommandResult r = command(session);
    const double ms = Ms(std::chrono::steady_clock::now() - t0).count();
    const double ratio = ms / mandatedMs;
    const bool over = r.exit != 0 || ratio > 1.10;
    if (over) ++g_over;
    std::printf("%-36s %9.1f ms  mandated %7.0f ms  ratio %5.3f%s\n", name, ms, mandatedMs, ratio,
                r.exit != 0 ? "  FAILED"
                : over      ? "  OVER"
                            : "");
    std::fflush(stdout);
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication qapp(argc, argv);
    QTemporaryDir dir;
    const QString mib = fileOf(dir, "font.bin", 1024 * 1024);
    const QString vector = fileOf(dir, "bench.ttf", 256 * 1024);
    run("DC2 F 1 MiB, 2048-byte packets", "KV-VN10", 100 + 14000 + 511 * 30,
        [&](CliSession& s) { return DownloadCommands::fontDownload(s, mib, false); });
    run("\"ota\" 1 MiB, 4096-byte packets", "TM33", 256 * 50,
        [&](CliSession& s) { return DownloadCommands::firmwareDownload(s, mib); });
    run("\"font_download\" 1 MiB, 4096-byte", "KV-PX45", 256 * 50,
        [&](CliSession& s) { return DownloadCommands::fontDownload(s, mib, false); });
    run("vector font 256 KiB, 1024-byte", "KV-RK25", 100 + 256 * 200 + 1000,
        [&](CliSession& s) { return DownloadCommands::vfontDownload(s, vector); });
    std::printf("%d case(s) outside the goal\n", g_over);
    return g_over == 0 ? 0 : 1;
}
