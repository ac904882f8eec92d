// `prtutil --printers @inventory --jobs N params load` onto many virtual printers (prtsim processes,
// KV-RK25) in one run against `params load` onto one of them. Each run loads a profile that differs from
// what the printers hold in one value (two profiles taken in turn), so every printer is read and written.
// Prints the median wall time of the single load and of the fleet load, and their ratio (fleet / single).
//
//   bench_fleet [PRINTERS [RUNS [JOBS]]]      (default 20 printers, 3 runs, jobs = printers)
#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {
const QString kModel = QStringLiteral("KV-RK25");

struct Sim {
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    QString port; // "NET,127.0.0.1:N"
};

bool startSim(Sim& sim) {
    sim.process->start(QStringLiteral(PRTSIM_PATH), {"--model", kModel, "--listen", "127.0.0.1:0"});
    if (!sim.process->waitForReadyRead(5000)) return false;
    const QString line = QString::fromLatin1(sim.process->readLine()).trimmed();
    if (!line.startsWith("listening ")) return false;
    sim.port = "NET," + line.mid(10);
    return true;
}

// Runs prtutil; the wall time in ms, or -1 when it failed.
double timedPrtutil(const QStringList& args, int expectedExit = 0) {
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral(PRTUTIL_DIR "/prtutil"), args);
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit ||
        p.exitCode() != expectedExit) {
        std::fprintf(stderr, "prtutil %s: exit %d\n%s%s\n", qPrintable(args.join(' ')), p.exitCode(),
                     p.readAllStandardOutput().constData(), p.readAllStandardError().constData());
        return -1;
    }
    return double(t.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}
} // namespace

int main(int argc, char** argv) {
    const int printers = argc > 1 ? std::atoi(argv[1]) : 20;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
    const int jobs = argc > 3 ? std::atoi(argv[3]) : std::min(printers, 64);
    if (printers < 1 || runs < 1 || jobs < 1) {
        std::fprintf(stderr, "usage: bench_fleet [PRINTERS [RUNS [JOBS]]]\n");
        return 2;
    }
    QTemporaryDir work;
    const QString files = work.filePath("files");
    QDir().mkpath(files);
    const QDir shipped(QStringLiteral(PRTUTIL_DIR "/files"));
    for (const QString& name : shipped.entryList(QDir::Files))
        QFile::copy(shipped.filePath(name), files + "/" + name);

    std::vector<Sim> sims(printers);
    QByteArray inventory = "name,model,port\n";
    for (int i = 0; i < printers; ++i) {
        if (!startSim(sims[i])) {
            std::fprintf(stderr, "prtsim %d did not start\n", i);
            return 1;
        }
        inventory += QStringLiteral("sim%1,%2,\"%3\"\n").arg(i).arg(kModel, sims[i].port).toUtf8();
    }
    const QString inventoryPath = work.filePath("inventory.csv");
    const QStringList common{"--files-dir", files, "--lang", "1033"};

    // Profile A as the printers hold it, profile B one value apart.
    const QString a = work.filePath("a.ini"), b = work.filePath("b.ini");
    if (!writeFile(inventoryPath, inventory) ||
        timedPrtutil(common + QStringList{"--model", kModel, "--port", sims[0].port, "params", "save", a}) <
            0)
        return 1;
    QFile fa(a);
    if (!fa.open(QIODevice::ReadOnly)) return 1;
    QByteArray text = fa.readAll();
    const QByteArray from = "feed.after_positioning_mm=2\n";
    if (!text.contains(from)) {
        std::fprintf(stderr, "the saved profile lacks %s", from.constData());
        return 1;
    }
    text.replace(from, "feed.after_positioning_mm=-5\n");
    if (!writeFile(b, text)) return 1;

    std::vector<double> single, fleet;
    for (int run = 0; run < runs; ++run) {
        // Every printer holds A here: B, then A again, each writes one value.
        const double one = timedPrtutil(
            common + QStringList{"--model", kModel, "--port", sims[0].port, "params", "load", b});
        const double back = timedPrtutil(
            common + QStringList{"--model", kModel, "--port", sims[0].port, "params", "load", a});
        const QStringList many =
            common +
            QStringList{"--printers", "@" + inventoryPath, "--jobs", QString::number(jobs), "params", "load"};
        const double all = timedPrtutil(many + QStringList{b});
        const double allBack = timedPrtutil(many + QStringList{a});
        if (one < 0 || back < 0 || all < 0 || allBack < 0) return 1;
        single.insert(single.end(), {one, back});
        fleet.insert(fleet.end(), {all, allBack});
    }
    const double s = median(single), f = median(fleet);
    std::printf("params load, 1 printer:            %8.0f ms (median of %zu)\n", s, single.size());
    std::printf("params load, %2d printers, jobs %2d: %8.0f ms (median of %zu)\n", printers, jobs, f,
                fleet.size());
    std::printf("ratio fleet / single: %.2f\n", f / s);
    for (Sim& sim : sims) {
        sim.process->terminate();
        sim.process->waitForFinished(3000);
    }
    return 0;
}
