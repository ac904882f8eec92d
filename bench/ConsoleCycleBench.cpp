// Wall time of the command console's exchanges against prtsim over TCP, through the console engine that
// the dialog and prtutil use: single sends with read (10 04 01, one byte) against their 100-ms read pause,
// and a cycle at 200 ms against its interval (start to start, so the total should not drift). Both ratios
// should stay <= 1.10.
//   bench_console_cycle [model]
#include "CliSession.h"

#include "base/AppContext.h"
#include "base/Clock.h"
#include "device/SharedConnection.h"
#include "tools/ConsoleEngine.h"

#include <QProcess>
#include <chrono>
#include <cstdio>

namespace {
using Ms = std::chrono::duration<double, std::milli>;
constexpr int kSends = 20;
constexpr int kCycles = 20;
constexpr int kCycleIntervalMs = 200;
const QByteArray kStatusQuery("\x10\x04\x01", 3);

int g_over = 0;

void report(const char* name, double ms, double budget, int answered, int expected) {
    const double ratio = ms / budget;
    const bool over = ratio > 1.10 || answered != expected;
    if (over) ++g_over;
    std::printf("%-34s %9.2f ms  budget %9.2f ms  ratio %5.3f  replies %d/%d%s\n", name, ms, budget, ratio,
                answered, expected, over ? "  OVER" : "");
}

// Single sends on the open port, each with its read pause and one read.
void sends(ConsoleEngine& engine) {
    int answered = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kSends; ++i) {
        const ConsoleEngine::Exchange ex = engine.send(kStatusQuery, 1);
        answered += ex.written && ex.reply.size() == 1 ? 1 : 0;
    }
    const double ms = Ms(std::chrono::steady_clock::now() - t0).count();
    engine.closePort();
    report("20 sends with read (10 04 01, 1)", ms, kSends * ConsoleEngine::kReadPauseMs, answered, kSends);
}

// A cycle as prtutil send --repeat runs it: tick, wait for the next tick's due time; measured over
// kCycles whole intervals.
void cycle(ConsoleEngine& engine, Clock& clock) {
    int answered = 0;
    engine.open();
    const auto t0 = std::chrono::steady_clock::now();
    engine.startCycle(kStatusQuery, kCycleIntervalMs, 1);
    for (int k = 0; k < kCycles; ++k) {
        if (k > 0) clock.sleep(engine.nextDelay());
        const ConsoleEngine::Exchange ex = engine.tick();
        answered += ex.written && ex.reply.size() == 1 ? 1 : 0;
    }
    clock.sleep(engine.nextDelay());
    const double ms = Ms(std::chrono::steady_clock::now() - t0).count();
    engine.stopCycle();
    report("20 cycles at 200 ms (read 1)", ms, kCycles * kCycleIntervalMs, answered, kCycles);
}
} // namespace

int main(int argc, char** argv) {
    const QString model = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("KV-PX60");
    QProcess sim;
    sim.start(QStringLiteral(PRTSIM_PATH), {"--model", model, "--listen", "127.0.0.1:0"});
    if (!sim.waitForReadyRead(5000)) {
        std::fprintf(stderr, "prtsim did not start\n");
        return 1;
    }
    GlobalOptions options;
    options.model = model;
    options.port = "NET,127.0.0.1:" + QString::fromLatin1(sim.readLine()).trimmed().section(':', -1);
    const QString exeDir = QStringLiteral(PRTUTIL_DIR "/");
    CliSession session({exeDir + "prtutil"}, exeDir, options);
    session.start();
    if (auto failed = session.selectPrinter()) {
        std::fprintf(stderr, "%s: selection failed: %s\n", qPrintable(model), qPrintable(failed->error));
        return 1;
    }
    {
        ConsoleEngine engine(sharedConnection(), *app().clock, sharedConnection().Port);
        if (engine.start() != 0) {
            std::fprintf(stderr, "the console's printer object could not be created\n");
            return 1;
        }
        std::printf("%s against prtsim over TCP\n", qPrintable(model));
        sends(engine);
        cycle(engine, *app().clock);
    }
    sim.terminate();
    sim.waitForFinished(3000);
    std::printf("%d case(s) over 1.10x\n", g_over);
    return g_over == 0 ? 0 : 1;
}
