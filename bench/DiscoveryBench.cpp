// The network scan's wall time against its bound: connect timeout × ceil(hosts / parallelism).
// Two /24s of loopback addresses: 127.0.1.0/24 with three prtsim printers among hosts that refuse, and
// 127.0.2.0/24 where every host accepts and never answers (each probe waits out the whole timeout).
#include "device/NetworkScan.h"

#include <QCoreApplication>
#include <QProcess>
#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {
// With 256 addresses per /24 and 128 probes at once, the bound is 500 × ceil(256 / 128) = 1,000
// ms.
constexpr int kTimeoutMs = 500;
constexpr int kParallel = 128;
constexpr int kRuns = 5;

// A listening socket on ADDRESS:PORT (port 0: a free one); -1 when it cannot be had.
int listenOn(std::uint32_t address, std::uint16_t port) {
    // SOCK_CLOEXEC keeps these sockets out of the prtsim child processes started later.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(address);
    // A failed bind or listen releases the socket and reports -1, as the header comment says.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 8) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// After a bind to port 0, getsockname gives the port the kernel picked.
std::uint16_t portOf(int fd) {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    return ntohs(a.sin_port);
}

struct Result {
    double medianMs = 0;
    qsizetype found = 0, answered = 0;
};

// Runs kRuns scans of RANGE on PORT and keeps the median wall time; found and answered come from
// the last run.
Result measure(const char* range, std::uint16_t port) {
    std::vector<double> times;
    Result r;
    for (int run = 0; run < kRuns; ++run) {
        ScanSettings s;
        s.ranges = {*Ipv4Ranges::parseCidr(range)};
        s.ports = {port};
        s.timeoutMs = kTimeoutMs;
        s.parallel = kParallel;
        const auto start = std::chrono::steady_clock::now();
        NetworkScan scan(s);
        QList<ScanHit> hits;
        // The scan is driven by polling in slices of up to 100 ms until it reports finished, and
        // the hits are gathered along the way.
        while (!scan.finished())
            hits += scan.poll(100);
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        r.found = hits.size();
        r.answered = std::count_if(hits.begin(), hits.end(), [](const ScanHit& h) { return h.answered(); });
    }
    std::sort(times.begin(), times.end());
    // With kRuns = 5, index 2 of the sorted times is the median.
    r.medianMs = times[times.size() / 2];
    return r;
}

void report(const char* what, const Result& r) {
    // The bound assumes a whole /24 of 256 addresses for every range measured.
    const double bound = kTimeoutMs * std::ceil(256.0 / kParallel);
    std::printf("%-44s median %7.1f ms  bound %4.0f ms  ratio %.3f  found %lld (answered %lld)\n", what,
                r.medianMs, bound, r.medianMs / bound, static_cast<long long>(r.found),
                static_cast<long long>(r.answered));
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Three printers on one port of 127.0.1.0/24; the other addresses refuse.
    const int probe = listenOn(0x7F00010A, 0);
    if (probe < 0) {
        std::fprintf(stderr, "cannot listen on 127.0.1.10\n");
        return 1;
    }
    // The probe only finds a free port; it is closed so that all three prtsim instances can listen
    // on that port, each on its own address.
    const std::uint16_t port = portOf(probe);
    ::close(probe);
    std::vector<std::unique_ptr<QProcess>> sims;
    for (const char* host : {"127.0.1.10", "127.0.1.77", "127.0.1.200"}) {
        auto sim = std::make_unique<QProcess>();
        sim->start(QStringLiteral(PRTSIM_PATH),
                   {"--model", "KV-PX40", "--listen", QStringLiteral("%1:%2").arg(host).arg(port)});
        // A started prtsim first prints a line beginning with "listening"; any other first line
        // counts as a failed start.
        if (!sim->waitForReadyRead(5000) || !sim->readLine().startsWith("listening")) {
            std::fprintf(stderr, "prtsim did not start on %s:%u\n", host, port);
            return 1;
        }
        sims.push_back(std::move(sim));
    }
    report("127.0.1.0/24, 3 printers, the rest refuse:", measure("127.0.1.0/24", port));
    for (auto& sim : sims) {
        sim->terminate();
        sim->waitForFinished(3000);
    }

    // Every host of 127.0.2.0/24 accepts on one port and never answers.
    std::vector<int> silent;
    const int first = listenOn(0x7F000201, 0);
    // Port 0 marks a failed first listener and ends the loop below at once, so the silent scan
    // then runs on port 0.
    const std::uint16_t silentPort = first >= 0 ? portOf(first) : 0;
    if (first >= 0) silent.push_back(first);
    // Hosts .2 to .254 listen on the same port as .1; an address that cannot be bound is skipped
    // and is left refusing.
    for (std::uint32_t host = 2; host <= 254 && silentPort; ++host)
        if (const int fd = listenOn(0x7F000200 | host, silentPort); fd >= 0) silent.push_back(fd);
    report("127.0.2.0/24, every host silent:", measure("127.0.2.0/24", silentPort));
    // The listeners stay open until after the scan, because each probe must connect and then wait
    // out its full timeout.
    for (int fd : silent)
        ::close(fd);
    return 0;
}
