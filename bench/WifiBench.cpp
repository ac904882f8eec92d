// Wall time of the Wi-Fi dialogs' exchanges through the printer link against prtsim over TCP loopback,
// divided by the pauses the protocol itself prescribes (goal: at most 1.10), and divided by the sleeps the
// code actually made (the acknowledgement and status waits add a 50 ms pause whenever their first read
// comes before the printer's answer). Each case names its model, its prescribed pauses and the exchange;
// a case is one more entry of kCases.
//   bench_wifi [runs]
#include "SimOnLoopback.h"
#include "base/AppContext.h"
#include "base/Clock.h"
#include "catalogue/FixedLists.h"
#include "device/SdkLibrary.h"
#include "device/TDevNewPrt.h"
#include "diag/Prompts.h"
#include "wireless/WifiKeyExchange.h"
#include "wireless/WifiScan.h"

#include <QProcess>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {
WifiValues station(bool basicDhcpOff) {
    WifiValues v;
    v.on = true;
    v.mode = WifiMode::Station;
    v.staName = QStringLiteral("Office");
    v.dhcp = !basicDhcpOff;
    v.staIp = QStringLiteral("192.168.1.10");
    v.staGateway = QStringLiteral("192.168.1.1");
    v.staPassword = QStringLiteral("secret12");
    return v;
}

WifiSwitches switchesOf(WifiDialogKind kind, const char* model) {
    ModelCapabilities caps;
    caps.refresh(QString::fromLatin1(model));
    return WifiSwitches::of(
        kind, QString::fromLatin1(model), caps, [](const QString&) { return 0; }, 1);
}

struct Case {
    const char* name;
    const char* model;
    int language;    // the driver's command language
    double pausesMs; // what the exchange must wait by its own rules
    std::function<bool(TDevNewPrt&)> run;
};

// clang-format off
const Case kCases[] = {
    // getkeys: three of one byte (50 ms), four texts and three addresses (100 ms each)
    {"standard read", "KV-PX60", 3, 850, [](TDevNewPrt& link) {
         WifiValues v;
         return WifiKeyExchange::read(link, 1, switchesOf(WifiDialogKind::Standard, "KV-PX60"), &v).ok;
     }},
    // the 500 ms before "reset_printer"; acknowledgements and the save status come at once
    {"standard write", "KV-PX60", 3, 500, [](TDevNewPrt& link) {
         return WifiKeyExchange::write(link, 1, switchesOf(WifiDialogKind::Standard, "KV-PX60"),
                                       station(false)).ok;
     }},
    // five acknowledged setkeys of 100 ms each
    {"basic write", "KV-RK25", 0, 500, [](TDevNewPrt& link) {
         return WifiKeyExchange::writeBasic(link, 1, station(true)).ok;
     }},
    // the 3000 ms scan wait
    {"scan", "KV-RK10", 3, 3000, [](TDevNewPrt& link) {
         std::optional<std::vector<TObj_Ult_WifiA>> found;
         return WifiScan::run(link, &found).ok && found && !found->empty();
     }},
};
// clang-format on

// Real time, adding up what the code slept.
} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    AppContext ctx;
    CountingClock clock;
    ScriptedPrompts prompts;
    ctx.clock = &clock;
    ctx.prompts = &prompts;
    setApp(&ctx);
    SdkLibrary esc(PrinterSdk::Family::Esc), tspl(PrinterSdk::Family::Tspl), cpcl(PrinterSdk::Family::Cpcl);
    bool allMet = true;
    for (const Case& c : kCases) {
        QProcess sim;
        const QString port = startSimOnLoopback(sim, QString::fromLatin1(c.model));
        if (port.isEmpty()) {
            std::fprintf(stderr, "prtsim %s did not start\n", c.model);
            return 1;
        }
        TDevNewPrt link(SdkSet{&esc, &tspl, &cpcl});
        link.CreateDriver(c.language);
        SdkHandle handle = nullptr;
        (c.language == 3 ? cpcl : esc).PrinterCreator(&handle, QString::fromLatin1(c.model));
        link.Driver->SetHandle(handle);
        link.Driver->ModelName = QString::fromLatin1(c.model);
        link.PortDescriptor = QStringLiteral("NET,127.0.0.1:") + port;
        double worst = 0, worstSlept = 0, worstOverSlept = 0;
        int failures = 0;
        for (int run = 0; run < runs; ++run) {
            clock.slept = 0;
            const auto t0 = std::chrono::steady_clock::now();
            if (!c.run(link)) ++failures;
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            if (ms > worst) {
                worst = ms;
                worstSlept = clock.slept;
            }
            worstOverSlept = std::max(worstOverSlept, ms / std::max(clock.slept, 1.0));
        }
        const double ratio = worst / c.pausesMs;
        allMet = allMet && failures == 0 && ratio <= 1.10;
        std::printf("%-15s %-8s worst %7.1f ms / pauses %5.0f ms = %.3f (goal <= 1.10); slept %5.0f ms, "
                    "wall / slept <= %.3f%s\n",
                    c.name, c.model, worst, c.pausesMs, ratio, worstSlept, worstOverSlept,
                    failures ? "  FAILED RUNS" : "");
        sim.terminate();
        sim.waitForFinished(3000);
    }
    setApp(nullptr);
    return allMet ? 0 : 1;
}
