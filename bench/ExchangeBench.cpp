// Wall time of every prtutil exchange, run in-process through prtutil's own command functions, against
// prtsim over TCP (a responsive printer), against prtsim on a Bluetooth-like link (--link bt: every reply
// 20-120 ms late) and against a TCP listener that takes every byte and never answers (a silent printer).
// Each is compared with the protocol's own pauses plus the port opens the exchange makes (an open measured
// on the same listener), and for the silent printer one read timeout per read that waits for a reply:
// the ratio should stay <= 1.10; an exchange without a protocol wait (a write and no reply) should stay
// under a millisecond. On the bt link the extra time per waiting read is reported, not judged.
//   bench_exchanges [runs]
#include "CliSession.h"
#include "DeviceCommands.h"
#include "device/PortTimeouts.h"
#include "device/SdkLibrary.h"

#include <QProcess>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
using namespace DeviceCommands;
using Ms = std::chrono::duration<double, std::milli>;

// Accepts one client after another and reads everything they send, never answering.
class SilentPrinter {
public:
    SilentPrinter() {
        listen_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
        socklen_t len = sizeof addr;
        if (bind(listen_, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(listen_, 4) != 0 ||
            getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            return;
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] {
            while (!stop_) {
                const int client = accept(listen_, nullptr, nullptr);
                if (client < 0) return;
                char sink[4096];
                while (read(client, sink, sizeof sink) > 0) {
                }
                close(client);
            }
        });
    }
    ~SilentPrinter() {
        stop_ = true;
        shutdown(listen_, SHUT_RDWR);
        close(listen_);
        if (thread_.joinable()) thread_.join();
    }
    int port() const { return port_; }

private:
    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Median wall time of an open and a close of the port through the SDK layer.
double openMs(const QString& descriptor) {
    SdkLibrary sdk(PrinterSdk::Family::Tspl);
    SdkHandle h = nullptr;
    sdk.PrinterCreator(&h, QStringLiteral("KV-PX40"));
    std::vector<double> times;
    for (int i = 0; i < 21; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        sdk.PortOpen(h, descriptor);
        sdk.PortClose(h);
        times.push_back(Ms(std::chrono::steady_clock::now() - t0).count());
    }
    sdk.PrinterDestroy(&h);
    std::nth_element(times.begin(), times.begin() + 10, times.end());
    return times[10];
}

struct Exchange {
    const char* name;
    int silentWaitsMs;     // pauses and read series against a printer that never answers
    int waitingReads;      // reads that wait for a reply (each adds a read timeout when nothing comes)
    int responsiveWaitsMs; // ... against one that answers at once
    int opens;
    std::function<CommandResult(CliSession&)> run;
};

// KV-PX60: key-protocol printer (CPCL library), acknowledged writes, protocol type key 312.
const std::vector<Exchange> kPx60 = {
    {"key get 203 1", 50, 1, 50, 1, [](CliSession& s) { return keyGet(s, 203, 1, KeyCoding::Number); }},
    {"key get 104 32 --text", 100, 1, 100, 1,
     [](CliSession& s) { return keyGet(s, 104, 32, KeyCoding::Text); }},
    {"key get 107 6 --block", 100, 1, 100, 1,
     [](CliSession& s) { return keyGet(s, 107, 6, KeyCoding::Block); }},
    {"key set 203 1 3", 0, 0, 0, 1,
     [](CliSession& s) { return keySet(s, 203, 1, "3", KeyCoding::Number, false); }},
    {"key set 203 1 3 --ack", 100, 1, 100, 1,
     [](CliSession& s) { return keySet(s, 203, 1, "3", KeyCoding::Number, true); }},
    {"key set 104 32 NAME --text --ack", 100, 1, 100, 1,
     [](CliSession& s) { return keySet(s, 104, 32, "Printer_BT", KeyCoding::Text, true); }},
    {"getval version", 50, 1, 50, 1, [](CliSession& s) { return getVal(s, "version"); }},
    {"setval wifi_mode 0", 0, 0, 0, 1, [](CliSession& s) { return setVal(s, "wifi_mode", "0", false); }},
    {"do paper_learn", 0, 0, 0, 1, [](CliSession& s) { return doCommand(s, "paper_learn", {}); }},
    {"arabic get", 50, 1, 50, 1, [](CliSession& s) { return arabicGet(s); }},
    // The protocol type read (50 ms), then the self-test request and a drain.
    {"selftest", 50, 1, 50, 2, [](CliSession& s) { return selfTest(s); }},
    // The read-basic-info step (50 ms), then the self-test as above.
    {"config-print", 100, 2, 100, 3, [](CliSession& s) { return configPrint(s); }},
    // The read-basic-info step (50 ms), then GS g 2 and 20 ms.
    {"print-length", 70, 2, 70, 2, [](CliSession& s) { return printLength(s); }},
};

// KV-PX40: parameter-block printer (TSPL library).
const std::vector<Exchange> kPx40 = {
    // 200 ms, reads 100 ms apart, 50 ms; a short block is read twice more 100 ms apart.
    {"block read", 200 + 100 + 50 + 100, 2, 200 + 50, 1,
     [](CliSession& s) { return blockRead(s, QString()); }},
    {"key get 203 1", 50, 1, 50, 1, [](CliSession& s) { return keyGet(s, 203, 1, KeyCoding::Number); }},
};

int g_over = 0;

enum class Printer { Responsive, BtLink, Silent };
const char* nameOf(Printer p) {
    return p == Printer::Responsive ? "responsive" : p == Printer::BtLink ? "bt link" : "silent";
}

void runAll(const char* model, const QString& descriptor, Printer printer,
            const std::vector<Exchange>& exchanges, int runs, const QString& exeDir) {
    const bool silent = printer == Printer::Silent;
    const int readTimeoutMs = defaultTimeouts(PortDescriptor::Kind::Net).readMs;
    GlobalOptions options;
    options.model = QString::fromLatin1(model);
    options.port = descriptor;
    CliSession session({exeDir + "prtutil"}, exeDir, options);
    session.start();
    if (auto failed = session.selectPrinter()) {
        std::fprintf(stderr, "%s: selection failed: %s\n", model, qPrintable(failed->error));
        ++g_over;
        return;
    }
    const double open = openMs(descriptor);
    for (const Exchange& e : exchanges) {
        std::vector<double> times;
        bool ok = true;
        for (int i = 0; i < runs; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            const CommandResult r = e.run(session);
            times.push_back(Ms(std::chrono::steady_clock::now() - t0).count());
            ok = ok && r.exit == CommandResult::Success;
        }
        std::sort(times.begin(), times.end());
        const double median = times[times.size() / 2];
        const int waits = silent ? e.silentWaitsMs + e.waitingReads * readTimeoutMs : e.responsiveWaitsMs;
        const double budget = waits + e.opens * open;
        const double ratio = median / budget;
        if (printer == Printer::BtLink) {
            // A real link's latency is the printer's, not the tool's: reported per waiting read.
            const double extra = e.waitingReads > 0 ? (median - budget) / e.waitingReads : 0;
            std::printf("%-8s %-10s %-34s %8.2f ms  waits+opens %8.2f ms  extra per read %6.1f ms%s\n", model,
                        nameOf(printer), e.name, median, budget, extra, ok ? "" : "  (failed)");
            if (!ok) ++g_over;
            continue;
        }
        // Without a protocol wait the budget is a few microseconds of open and write: the ratio is noise,
        // so such an exchange only has to stay under a millisecond.
        const bool over = waits > 0 ? ratio > 1.10 : median > 1.0;
        if (over) ++g_over;
        std::printf("%-8s %-10s %-34s %8.2f ms  waits+opens %8.2f ms  ratio %5.3f%s%s%s\n", model,
                    nameOf(printer), e.name, median, budget, ratio, waits > 0 ? "" : " (no wait)",
                    over ? "  OVER" : "", silent || ok ? "" : "  (failed)");
    }
}
} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const QString exeDir = QStringLiteral(PRTUTIL_DIR "/");
    SilentPrinter silent;
    const QString silentPort = QStringLiteral("NET,127.0.0.1:%1").arg(silent.port());
    for (const char* model : {"KV-PX60", "KV-PX40"}) {
        const auto& exchanges = QByteArray(model) == "KV-PX60" ? kPx60 : kPx40;
        for (Printer printer : {Printer::Responsive, Printer::BtLink}) {
            QProcess sim;
            QStringList args{"--model", model, "--listen", "127.0.0.1:0"};
            if (printer == Printer::BtLink)
                args << "--link"
                     << "bt";
            sim.start(QStringLiteral(PRTSIM_PATH), args);
            if (!sim.waitForReadyRead(5000)) {
                std::fprintf(stderr, "prtsim did not start\n");
                return 1;
            }
            const QString simPort =
                "NET,127.0.0.1:" + QString::fromLatin1(sim.readLine()).trimmed().section(':', -1);
            runAll(model, simPort, printer, exchanges, runs, exeDir);
            sim.terminate();
            sim.waitForFinished(3000);
        }
        runAll(model, silentPort, Printer::Silent, exchanges, runs, exeDir);
    }
    std::printf("%d exchange(s) over 1.10x\n", g_over);
    return g_over == 0 ? 0 : 1;
}
