// Wall time of the Bluetooth dialog's read and write (KV-PX60, KV-RK10) and of the advanced panel's
// print-head length (KV-RK10) against prtsim over TCP loopback, divided by the pauses the protocol itself
// prescribes (goal: at most 1.10), and divided by the sleeps the code actually made (an acknowledgement or
// status wait adds a 50 ms pause whenever its first read comes before the printer's answer). Each run
// opens and closes the port, as the dialog does. A case is one more entry of kCases.
//   bench_bt [runs]
#include "SimOnLoopback.h"
#include "base/AppContext.h"
#include "base/Clock.h"
#include "catalogue/FixedLists.h"
#include "device/SdkLibrary.h"
#include "device/SharedConnection.h"
#include "device/TDevNewPrt.h"
#include "diag/Prompts.h"
#include "wireless/BluetoothExchange.h"
#include "wireless/HeadLength.h"

#include <QProcess>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {
constexpr double kGoal = 1.10;

BtSwitches switchesOf(const char* model) {
    ModelCapabilities caps;
    caps.refresh(QString::fromLatin1(model));
    return BtSwitches::of(QString::fromLatin1(model), caps, 1);
}

BtValues enabled() {
    BtValues v;
    v.on = true;
    v.name = QStringLiteral("Till 3");
    v.pin = QStringLiteral("4321");
    v.simplePairing = true;
    v.applet = true;
    v.multiLink = false;
    return v;
}

bool readBt(TDevNewPrt& link, const char* model) {
    BtValues v;
    return BluetoothExchange::read(link, 1, switchesOf(model), &v).ok &&
           v.name == QLatin1String("Printer_BT");
}

bool writeBt(TDevNewPrt& link, const char* model) {
    return BluetoothExchange::write(link, 1, switchesOf(model), enabled()).ok;
}

bool headLength(TDevNewPrt&, const char* model) {
    QString text;
    std::int64_t count = 0;
    return HeadLength::read(QString::fromLatin1(model), &text, &count).ok && count == 12345;
}

struct Case {
    const char* name;
    const char* model;
    double pausesMs; // what the exchange must wait by its own rules
    bool (*run)(TDevNewPrt&, const char* model);
};

// clang-format off
const Case kCases[] = {
    // getkeys: four of one byte (50 ms each) and the name and PIN texts (100 ms each)
    {"read",        "KV-PX60", 400, readBt},
    {"read",        "KV-RK10", 400, readBt},
    // the 500 ms before "reset_printer"; acknowledgements and the save status come at once
    {"write",       "KV-PX60", 500, writeBt},
    {"write",       "KV-RK10", 500, writeBt},
    // getval "mileage": its 50 ms pause before the reply is read
    {"head length", "KV-RK10", 50,  headLength},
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
    constexpr int kCpcl = 3; // both models' command language
    bool allMet = true;
    for (const Case& c : kCases) {
        QProcess sim;
        const QString port = startSimOnLoopback(sim, QString::fromLatin1(c.model));
        if (port.isEmpty()) {
            std::fprintf(stderr, "prtsim %s did not start\n", c.model);
            return 1;
        }
        const QString descriptor = QStringLiteral("NET,127.0.0.1:") + port;
        const QString model = QString::fromLatin1(c.model);
        // The dialog talks through the printer link, the panel through the shared connection.
        TDevNewPrt link(SdkSet{&esc, &tspl, &cpcl});
        link.CreateDriver(kCpcl);
        SdkHandle handle = nullptr;
        cpcl.PrinterCreator(&handle, model);
        link.Driver->SetHandle(handle);
        link.Driver->ModelName = model;
        link.PortDescriptor = descriptor;
        ctx.g.current = {model, model, model, kCpcl, descriptor, 256};
        SharedConnection shared(SdkSet{&esc, &tspl, &cpcl});
        shared.Port = descriptor;
        SharedConnection* previous = installSharedConnection(&shared);
        shared.LibCreate(model);

        double worst = 0, worstSlept = 0, worstOverSlept = 0;
        int failures = 0;
        for (int run = 0; run < runs; ++run) {
            clock.slept = 0;
            const auto t0 = std::chrono::steady_clock::now();
            if (!c.run(link, c.model)) ++failures;
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            if (ms > worst) {
                worst = ms;
                worstSlept = clock.slept;
            }
            worstOverSlept = std::max(worstOverSlept, ms / std::max(clock.slept, 1.0));
        }
        installSharedConnection(previous);
        const double ratio = worst / c.pausesMs;
        allMet = allMet && failures == 0 && ratio <= kGoal;
        std::printf("%-12s %-8s worst %7.1f ms / pauses %4.0f ms = %.3f (goal <= %.2f); slept %4.0f ms, "
                    "wall / slept <= %.3f%s\n",
                    c.name, c.model, worst, c.pausesMs, ratio, kGoal, worstSlept, worstOverSlept,
                    failures ? "  FAILED RUNS" : "");
        sim.terminate();
        sim.waitForFinished(3000);
    }
    setApp(nullptr);
    return allMet ? 0 : 1;
}
