// Wall time of writing twenty acknowledged keys (SetKey1Ack: frame, 100 ms pause, 3-byte acknowledgement)
// through the printer link to prtsim over TCP loopback, against the protocol's own pauses (20 x 100 ms).
//   bench_keywrite [runs]
#include "base/AppContext.h"
#include "base/Clock.h"
#include "device/SdkLibrary.h"
#include "device/TDevNewPrt.h"
#include "diag/Prompts.h"

#include <QProcess>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    // A missing argument gives 5 runs; zero or non-numeric text gives 1.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QProcess sim;
    sim.start(QStringLiteral(PRTSIM_PATH), {"--model", "KV-PX60", "--listen", "127.0.0.1:0"});
    if (!sim.waitForReadyRead(5000)) {
        std::fprintf(stderr, "prtsim did not start\n");
        return 1;
    }
    // The port is whatever follows the last colon of the simulator's first line.
    const QString port = QString::fromLatin1(sim.readLine()).trimmed().section(':', -1);

    AppContext ctx;
    RealClock clock;
    ScriptedPrompts prompts;
    ctx.clock = &clock;
    ctx.prompts = &prompts;
    // The global context must be set before the link and driver are built; it is cleared before
    // exit.
    setApp(&ctx);

    SdkLibrary esc(PrinterSdk::Family::Esc), tspl(PrinterSdk::Family::Tspl), cpcl(PrinterSdk::Family::Cpcl);
    TDevNewPrt link(SdkSet{&esc, &tspl, &cpcl});
    link.CreateDriver(3);
    SdkHandle handle = nullptr;
    cpcl.PrinterCreator(&handle, QStringLiteral("KV-PX60"));
    link.Driver->SetHandle(handle);
    link.PortDescriptor = QStringLiteral("NET,127.0.0.1:") + port;
    if (!link.Open(false)) {
        std::fprintf(stderr, "open failed: %d\n", link.LastOpenResult);
        return 1;
    }
    // Twenty keys, the last five repeating the first five; the value written cycles 0, 1, 2, 3.
    const std::uint16_t keys[20] = {202, 203, 206, 215, 230, 234, 301, 106, 115, 118,
                                    120, 121, 130, 138, 312, 202, 203, 206, 215, 230};
    // 20 acknowledged keys at 100 ms each give 2000 ms, so the target is 2200 ms.
    constexpr double pausesMs = 20 * 100.0;
    int failures = 0;
    double worst = 0, total = 0;
    for (int run = 0; run < runs; ++run) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < 20; ++i)
            if (!link.SetKey1Ack(1, keys[i], std::uint8_t(i % 4))) ++failures;
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        // The percentage is time above the pauses: for example, 2150 ms prints +7.50 %.
        std::printf("run %d: %.1f ms (pauses %.0f ms, +%.2f %%)\n", run + 1, ms, pausesMs,
                    (ms / pausesMs - 1) * 100);
        worst = std::max(worst, ms);
        total += ms;
    }
    link.Close();
    std::printf("mean %.1f ms, worst %.1f ms, target <= %.0f ms, failed acknowledgements: %d\n", total / runs,
                worst, pausesMs * 1.1, failures);
    sim.terminate();
    sim.waitForFinished(3000);
    setApp(nullptr);
    // The worst run, not the mean, must stay within 2200 ms.
    return failures == 0 && worst <= pausesMs * 1.1 ? 0 : 1;
}
