// Wall time of reading and writing every parameter of the KV-PX45, LW70, KV-RK25 and KV-PX60 forms through
// the parameter runner to prtsim over TCP loopback, each as a ratio to the key protocol's own pauses
// (50 ms per getkey, 100 ms per printer-link text getkey and per acknowledged setkey, 200 ms before the
// KV-PX60 reset; a wait for an acknowledgement or a save status counts nothing: it ends when the answer
// is there). Goal: at most 1.10. A write without pauses (the one-shot forms' plain
// setkeys) is given in milliseconds only.
//   bench_key_forms [runs]
#include "base/AppContext.h"
#include "base/Clock.h"
#include "device/SdkLibrary.h"
#include "device/SharedConnection.h"
#include "device/TDevNewPrt.h"
#include "diag/Prompts.h"
#include "params/KeyFormTables.h"
#include "params/ParamRunner.h"

#include <QProcess>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {
// The limit for wall time divided by counted pauses; the worst ratio over every form, direction
// and run must stay at or below it for exit status 0.
constexpr double kGoal = 1.10;

// Passes every operation on and adds up the pauses the protocol itself asks for.
class PauseCount : public KeyOps {
public:
    // With link set, text getkeys count 100 ms each as on the printer link; otherwise 50 ms.
    PauseCount(KeyOps& ops, bool link) : ops_(ops), link_(link) {}
    // Starts at zero; main makes a new counter for each run, so each run's ratio uses only that
    // run's pauses.
    double pausesMs = 0;
    bool open() override { return ops_.open(); }
    void close() override { ops_.close(); }
    void drain() override { ops_.drain(); }
    int getNumber(std::uint8_t a, std::uint16_t k, int w, qint64* v) override {
        pausesMs += 50;
        return ops_.getNumber(a, k, w, v);
    }
    int getText(std::uint8_t a, std::uint16_t k, int l, int m, QString* t) override {
        pausesMs += link_ ? 100 : 50;
        return ops_.getText(a, k, l, m, t);
    }
    // Only acknowledged setkeys add 100 ms, so a write made only of plain setkeys totals 0 ms and
    // gets ratio 0.
    bool setNumber(std::uint8_t a, std::uint16_t k, int w, qint64 v, bool ack) override {
        if (ack) pausesMs += 100;
        return ops_.setNumber(a, k, w, v, ack);
    }
    bool setText(std::uint8_t a, std::uint16_t k, const QString& t, int l, bool ack) override {
        if (ack) pausesMs += 100;
        return ops_.setText(a, k, t, l, ack);
    }
    // A wait for an acknowledgement adds nothing; it ends as soon as the answer is there.
    bool waitAck(std::uint16_t k) override { return ops_.waitAck(k); }
    bool unlock() override { return ops_.unlock(); }
    bool save() override { return ops_.save(); }
    bool waitStatus() override { return ops_.waitStatus(); }
    bool reset() override { return ops_.reset(); }
    // Explicit sleeps the runner asks for count in full; for example, sleep(200) adds 200 ms.
    void sleep(int ms) override {
        pausesMs += ms;
        ops_.sleep(ms);
    }
    void setProtocolType(int t) override { ops_.setProtocolType(t); }

private:
    KeyOps& ops_;
    bool link_;
};

// The port is the text after the last colon of the simulator's first output line; the destructor
// stops the process when each form's loop pass ends.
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
    // A missing argument gives 3 runs; zero, negative or non-numeric text gives 1.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    AppContext ctx;
    RealClock clock;
    ScriptedPrompts prompts;
    ctx.clock = &clock;
    ctx.prompts = &prompts;
    // Installs the context globally before any connection is built; main removes it before
    // returning.
    setApp(&ctx);
    SdkLibrary esc(PrinterSdk::Family::Esc), tspl(PrinterSdk::Family::Tspl), cpcl(PrinterSdk::Family::Cpcl);

    // For a printer-link form, language 0 takes its handle from esc and any other language from
    // cpcl.
    const struct {
        const ParamTable& (*table)();
        const char* model;
        int language;
    } forms[] = {{KeyForms::kvPx45, "KV-PX45", 1},
                 {KeyForms::lw70, "LW70", 0},
                 {KeyForms::rk25, "KV-RK25", 0},
                 {KeyForms::px60, "KV-PX60", 3}};
    // Ratio-0 runs, which have no counted pauses, never raise the worst ratio.
    double worstRatio = 0;
    int failures = 0;
    for (const auto& f : forms) {
        Sim sim;
        if (!sim.start(f.model)) {
            std::fprintf(stderr, "prtsim %s did not start\n", f.model);
            return 1;
        }
        const QString descriptor = QStringLiteral("NET,127.0.0.1:") + sim.port;
        ctx.g.current = {f.model, f.model, f.model, f.language, descriptor, 256};
        SharedConnection shared(SdkSet{&esc, &tspl, &cpcl});
        shared.Port = descriptor;
        // The previous connection is put back at the end of each pass, because this one is a local
        // that is destroyed when the pass ends.
        SharedConnection* previous = installSharedConnection(&shared);
        TDevNewPrt link(SdkSet{&esc, &tspl, &cpcl});
        // The form's link decides which KeyOps is built and how much a text getkey counts.
        const bool viaLink = f.table().sequence.link == FormSequence::Link::Printer;
        if (viaLink) {
            link.CreateDriver(f.language);
            SdkHandle handle = nullptr;
            (f.language == 0 ? esc : cpcl).PrinterCreator(&handle, QString::fromLatin1(f.model));
            link.Driver->SetHandle(handle);
            link.Driver->ModelName = f.model;
            link.PortDescriptor = descriptor;
        } else {
            shared.LibCreate(QString::fromLatin1(f.model));
        }
        FormContext fc;
        fc.model = f.model;
        fc.caps.refresh(f.model);
        std::unique_ptr<KeyOps> ops = viaLink ? linkKeyOps(link) : sharedKeyOps();
        // Reads are measured first, then writes, each for the given number of runs.
        for (const bool write : {false, true}) {
            for (int run = 0; run < runs; ++run) {
                PauseCount counted(*ops, viaLink);
                ParamRunner runner(f.table(), fc, counted);
                ParamRunner::ReadOutcome read;
                // For a write, current values are read first through the uncounted ops, outside
                // the timing, and written back unchanged, so the printer's state is the same for
                // every run.
                if (write) read = ParamRunner(f.table(), fc, *ops).read(true);
                const auto t0 = std::chrono::steady_clock::now();
                bool ok = true;
                if (write)
                    ok = runner.write(read.values, read.values).status.ok;
                else
                    ok = runner.read(true).status.ok;
                const double ms =
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
                // With no pauses the ratio is reported as 0: for example, a plain-setkey write
                // shows only its milliseconds.
                const double ratio = counted.pausesMs > 0 ? ms / counted.pausesMs : 0;
                std::printf("%-8s %-5s run %d: %7.1f ms, pauses %6.0f ms, ratio %.3f%s\n", f.model,
                            write ? "write" : "read", run + 1, ms, counted.pausesMs, ratio,
                            ok ? "" : " FAILED");
                worstRatio = std::max(worstRatio, ratio);
                failures += ok ? 0 : 1;
            }
        }
        installSharedConnection(previous);
    }
    std::printf("worst ratio %.3f (goal <= %.2f), failures %d\n", worstRatio, kGoal, failures);
    setApp(nullptr);
    // Exit status 0 requires both no failed operation and a worst ratio of at most 1.10.
    return failures == 0 && worstRatio <= kGoal ? 0 : 1;
}
