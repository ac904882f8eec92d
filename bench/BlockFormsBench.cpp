// Wall time of the block read and the block write of the GB53 (ESC), KV-VN16 (ESC, 512 bytes), KV-RK20
// (CPCL) and GB54 (with its "font_language" query) forms through the block runner to prtsim over TCP
// loopback, each as a ratio to the exchange's own waits: read 200 ms, then 150 ms (ESC) or 50 ms (CPCL),
// 100 ms before each further read (the 512-byte block comes in two reads of 256), 50 ms for the getval;
// write 20 ms before the block. Goal: the median run of each at most 1.10 (a write's 20 ms is short
// enough for one scheduler hiccup to move a single run).
//   bench_block_forms [runs]
#include "base/AppContext.h"
#include "base/Clock.h"
#include "device/SdkLibrary.h"
#include "device/SharedConnection.h"
#include "diag/Prompts.h"
#include "params/BlockFormTables.h"
#include "params/BlockRunner.h"

#include <QProcess>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {
constexpr double kGoal = 1.10;

struct Sim {
    QProcess process;
    QString port;
    bool start(const char* model) {
        process.start(QStringLiteral(PRTSIM_PATH), {"--model", model, "--listen", "127.0.0.1:0"});
        if (!process.waitForReadyRead(5000)) return false;
        port = QString::fromLatin1(process.readLine()).trimmed().section(':', -1);
        return true;
    }
    ~Sim() {
        process.terminate();
        process.waitForFinished(3000);
    }
};
} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    AppContext ctx;
    RealClock clock;
    ScriptedPrompts prompts;
    ctx.clock = &clock;
    ctx.prompts = &prompts;
    setApp(&ctx);
    SdkLibrary esc(PrinterSdk::Family::Esc), tspl(PrinterSdk::Family::Tspl), cpcl(PrinterSdk::Family::Cpcl);

    const struct {
        const ParamTable& (*table)();
        const char* model;
        int language, size;
        double readWaitsMs;
    } forms[] = {{BlockForms::gb53, "GB53", 0, 256, 200 + 150},
                 {BlockForms::vn15, "KV-VN16", 0, 512, 200 + 100 + 150},
                 {BlockForms::rk20, "KV-RK20", 3, 256, 200 + 50},
                 {BlockForms::gb54, "GB54", 0, 256, 50 + 200 + 150}};
    constexpr double kWriteWaitsMs = 20;
    double worstRatio = 0;
    int failures = 0;
    for (const auto& f : forms) {
        Sim sim;
        if (!sim.start(f.model)) {
            std::fprintf(stderr, "prtsim %s did not start\n", f.model);
            return 1;
        }
        const QString descriptor = QStringLiteral("NET,127.0.0.1:") + sim.port;
        ctx.g.current = {f.model, f.model, f.model, f.language, descriptor, f.size};
        SharedConnection shared(SdkSet{&esc, &tspl, &cpcl});
        shared.Port = descriptor;
        SharedConnection* previous = installSharedConnection(&shared);
        if (f.language == 0) shared.LibCreate(SharedConnection::Esc, QString::fromLatin1(f.model));
        FormContext fc;
        fc.model = f.model;
        fc.caps.refresh(f.model);
        for (const bool write : {false, true}) {
            std::vector<double> ratios;
            for (int run = 0; run < runs; ++run) {
                BlockRunner runner(f.table(), fc);
                QByteArray block;
                if (write) block = BlockRunner(f.table(), fc).read().block;
                const auto t0 = std::chrono::steady_clock::now();
                const bool ok =
                    write ? runner.write(block, {}).status.ok : runner.read().block.size() == f.size;
                const double ms =
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
                const double waits = write ? kWriteWaitsMs : f.readWaitsMs;
                const double ratio = ms / waits;
                std::printf("%-8s %-5s run %d: %7.1f ms, waits %4.0f ms, ratio %.3f%s\n", f.model,
                            write ? "write" : "read", run + 1, ms, waits, ratio, ok ? "" : " FAILED");
                ratios.push_back(ratio);
                failures += ok ? 0 : 1;
            }
            std::sort(ratios.begin(), ratios.end());
            worstRatio = std::max(worstRatio, ratios[ratios.size() / 2]);
        }
        installSharedConnection(previous);
    }
    std::printf("worst median ratio %.3f (goal <= %.2f), failures %d\n", worstRatio, kGoal, failures);
    setApp(nullptr);
    return failures == 0 && worstRatio <= kGoal ? 0 : 1;
}
