// Wall time of a text-command Wi-Fi write (station with a fixed address: five setvals of 30 + 50 ms,
// do "wifi_update_params" and one confirmation wait of 1000 ms, 1400 ms of waits in all) over the shared
// connection to prtsim (KV-VN15) on TCP loopback, against those waits.
//   bench_wifi_text [runs]
#include "SimOnLoopback.h"
#include "base/AppContext.h"
#include "base/Clock.h"
#include "device/SharedConnection.h"
#include "diag/Prompts.h"
#include "wireless/WifiTextExchange.h"

#include <QProcess>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QProcess sim;
    // An empty port means prtsim gave no output line within 5 s, and the bench stops with exit
    // code 1.
    const QString port = startSimOnLoopback(sim, QStringLiteral("KV-VN15"));
    if (port.isEmpty()) {
        std::fprintf(stderr, "prtsim did not start\n");
        return 1;
    }

    AppContext ctx;
    RealClock clock;
    ScriptedPrompts prompts;
    ctx.clock = &clock;
    ctx.prompts = &prompts;
    ctx.g.current = {"KV-VN15", "KV-VN15", "KV-VN15", 0, QStringLiteral("NET,127.0.0.1:") + port, 256};
    setApp(&ctx);
    SharedConnection& shared = sharedConnection();
    shared.LibCreate(SharedConnection::Esc, QStringLiteral("KV-VN15"));
    // The shared connection takes its port descriptor from the same current-printer entry the app
    // context holds.
    shared.Port = ctx.g.current.port;

    WifiTextValues v;
    v.staName = QStringLiteral("Office");
    v.staPassword = QStringLiteral("Secret#99");
    v.dhcp = WifiTextItem::DhcpDisable;
    v.staIp = QStringLiteral("192.168.1.10");
    // The prescribed waits are five setvals of 30 + 50 ms plus one 1000 ms confirmation, so 5 × 80
    // + 1000 = 1400 ms; every ratio below divides by this.
    constexpr double waitsMs = 5 * (30 + 50) + 1000.0;
    int failures = 0;
    double worst = 0, total = 0;
    for (int run = 0; run < runs; ++run) {
        const auto t0 = std::chrono::steady_clock::now();
        // Each run times the whole write, so connection set-up and every answer delay count
        // against the 1400 ms.
        if (!WifiTextExchange::write(WifiTextDialog::KvVn15, v, WifiTextItem::Station)) ++failures;
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        // A run of 1512 ms prints ratio 1512 / 1400 = 1.080.
        std::printf("run %d: %.1f ms (waits %.0f ms, ratio %.3f)\n", run + 1, ms, waitsMs, ms / waitsMs);
        worst = std::max(worst, ms);
        total += ms;
    }
    shared.LibRelease();
    sim.terminate();
    sim.waitForFinished(3000);
    std::printf("text write: mean %.1f ms, worst %.1f ms, waits %.0f ms: wall / waits mean %.3f, worst %.3f "
                "(goal <= 1.10)%s\n",
                total / runs, worst, waitsMs, total / runs / waitsMs, worst / waitsMs,
                failures ? ", WRITES FAILED" : "");
    // The bench fails when any write failed or the worst run exceeds 1.10 of the waits; a worst
    // run of 1550 ms gives 1.107 and fails.
    return failures || worst / waitsMs > 1.10 ? 1 : 0;
}
