// Throughput of WriteData to prtsim (a separate process) over TCP loopback and a pseudo-terminal,
// against a plain socket / file-descriptor write of the same bytes, and the wall time of one
// open-write-read-close round trip. Every transfer ends with a status request and its answer, so the
// time covers the printer taking all bytes.
#include "ModelProfile.h"
#include "VirtualPrinter.h"
#include "device/LoopbackTransport.h"
#include "device/SdkLibrary.h"
#include "device/TransportFactory.h"

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {
constexpr std::size_t kPayload = 4 * 1024 * 1024;
const unsigned char kStatus[] = {0x10, 0x04, 0x01};

struct Sim {
    pid_t pid = -1;
    std::string where; // "127.0.0.1:PORT" or the pty path
};
Sim g_tcp, g_pty;

std::vector<unsigned char> payload() {
    std::vector<unsigned char> data(kPayload);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<unsigned char>('A' + i % 26);
    return data;
}

Sim startSim(std::vector<std::string> args) {
    int out[2];
    if (pipe(out) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::vector<char*> argv{const_cast<char*>(PRTSIM_PATH)};
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    Sim sim;
    if (posix_spawn(&sim.pid, PRTSIM_PATH, &actions, nullptr, argv.data(), environ) != 0) sim.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n')
        line += c;
    close(out[0]);
    sim.where = line.substr(line.find(' ') + 1);
    return sim;
}

void stopSim(Sim& sim) {
    if (sim.pid <= 0) return;
    kill(sim.pid, SIGTERM);
    waitpid(sim.pid, nullptr, 0);
}

// Plain baseline: write everything, then the status request, then wait for its answer byte.
bool plainTransfer(int fd, bool socket, const std::vector<unsigned char>& data) {
    auto writeAll = [&](const unsigned char* p, std::size_t n) {
        while (n > 0) {
            const ssize_t w = socket ? send(fd, p, n, MSG_NOSIGNAL) : write(fd, p, n);
            if (w < 0) {
                if (errno != EAGAIN && errno != EINTR) return false;
                pollfd pf{fd, POLLOUT, 0};
                poll(&pf, 1, 1000);
                continue;
            }
            p += w;
            n -= std::size_t(w);
        }
        return true;
    };
    if (!writeAll(data.data(), data.size()) || !writeAll(kStatus, 3)) return false;
    pollfd pf{fd, POLLIN, 0};
    unsigned char b;
    return poll(&pf, 1, 5000) == 1 && read(fd, &b, 1) == 1;
}

// libbenchmark 1.7 crashes (a call through a null pointer in ComputeStats) when every repetition of a
// benchmark was skipped with SkipWithError, as happens when the printer is slow under load. A failure
// is therefore counted, not skipped: the "failed" counter, a message and a non-zero exit.
int g_failures = 0;
void recordFailure(benchmark::State& state, const char* what) {
    ++g_failures;
    state.counters["failed"] += 1;
    std::fprintf(stderr, "%s\n", what);
}
// Runs the remaining iterations idle after a failure (leaving the loop early is refused by the library).
void idle(benchmark::State& state) {
    for (auto _ : state) {
    }
}

// The status answer after a transfer: the printer answers once it has taken every byte, which under
// load takes longer than one read's timeout; wait for it as long as the plain baseline does (5 s).
bool sdkStatusAnswer(SdkLibrary& sdk, SdkHandle h) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    unsigned char b;
    int n = 0;
    while (std::chrono::steady_clock::now() < deadline)
        if (sdk.ReadData(h, &b, 1, &n) != 0 || n == 1) return n == 1;
    return false;
}

void sdkTransfer(benchmark::State& state, const std::string& descriptor) {
    const auto data = payload();
    SdkLibrary sdk(PrinterSdk::Family::Esc);
    SdkHandle h = nullptr;
    sdk.PrinterCreator(&h, "KV-VN10");
    if (sdk.PortOpen(h, QString::fromStdString(descriptor)) != 0) {
        recordFailure(state, "open failed");
        idle(state);
        return;
    }
    bool failed = false;
    for (auto _ : state) {
        if (failed) continue;
        if (sdk.WriteData(h, data.data(), int(data.size())) != 0 || sdk.WriteData(h, kStatus, 3) != 0 ||
            !sdkStatusAnswer(sdk, h)) {
            recordFailure(state, "transfer failed");
            failed = true;
        }
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kPayload));
    sdk.PrinterDestroy(&h);
}

void BM_WriteData_Tcp(benchmark::State& state) {
    sdkTransfer(state, "NET," + g_tcp.where);
}
void BM_WriteData_Pty(benchmark::State& state) {
    sdkTransfer(state, g_pty.where + ",115200,n,8,1,n");
}

void BM_PlainSocket_Tcp(benchmark::State& state) {
    const auto data = payload();
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(std::uint16_t(std::stoi(g_tcp.where.substr(g_tcp.where.find(':') + 1))));
    inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        recordFailure(state, "connect failed");
        close(fd);
        idle(state);
        return;
    }
    bool failed = false;
    for (auto _ : state) {
        if (failed) continue;
        if (!plainTransfer(fd, true, data)) {
            recordFailure(state, "transfer failed");
            failed = true;
        }
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kPayload));
    close(fd);
}

void BM_PlainWrite_Pty(benchmark::State& state) {
    const auto data = payload();
    const int fd = open(g_pty.where.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        recordFailure(state, "open failed");
        idle(state);
        return;
    }
    termios t{};
    tcgetattr(fd, &t);
    cfmakeraw(&t);
    tcsetattr(fd, TCSANOW, &t);
    bool failed = false;
    for (auto _ : state) {
        if (failed) continue;
        if (!plainTransfer(fd, false, data)) {
            recordFailure(state, "transfer failed");
            failed = true;
        }
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kPayload));
    close(fd);
}

void roundTrip(benchmark::State& state, const QString& descriptor) {
    SdkLibrary sdk(PrinterSdk::Family::Esc);
    SdkHandle h = nullptr;
    sdk.PrinterCreator(&h, "KV-VN10");
    bool failed = false;
    for (auto _ : state) {
        if (failed) continue;
        if (sdk.PortOpen(h, descriptor) != 0 || sdk.WriteData(h, kStatus, 3) != 0 ||
            !sdkStatusAnswer(sdk, h) || sdk.PortClose(h) != 0) {
            recordFailure(state, "round trip failed");
            failed = true;
        }
    }
    sdk.PrinterDestroy(&h);
}

void BM_RoundTrip_Tcp(benchmark::State& state) {
    roundTrip(state, QString::fromStdString("NET," + g_tcp.where));
}

void BM_RoundTrip_Loopback(benchmark::State& state) {
    VirtualPrinter printer(*findProfile("KV-VN10"));
    printer.setRecording(false);
    ScopedTransportMaker maker([&](const PortDescriptor&, const PortTimeouts&) {
        return std::make_unique<LoopbackTransport>(&printer);
    });
    roundTrip(state, "USB");
}

#define THROUGHPUT(fn)                                                                                       \
    BENCHMARK(fn)                                                                                            \
        ->Unit(benchmark::kMillisecond)                                                                      \
        ->UseRealTime()                                                                                      \
        ->Iterations(2)                                                                                      \
        ->Repetitions(9)                                                                                     \
        ->ReportAggregatesOnly(true)
THROUGHPUT(BM_PlainSocket_Tcp);
THROUGHPUT(BM_WriteData_Tcp);
THROUGHPUT(BM_PlainWrite_Pty);
THROUGHPUT(BM_WriteData_Pty);
BENCHMARK(BM_RoundTrip_Tcp)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_RoundTrip_Loopback)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
} // namespace

int main(int argc, char** argv) {
    g_tcp = startSim({"--model", "KV-VN10", "--listen", "127.0.0.1:0"});
    g_pty = startSim({"--model", "KV-VN10", "--pty"});
    if (g_tcp.pid <= 0 || g_pty.pid <= 0) {
        std::fprintf(stderr, "cannot start prtsim at %s\n", PRTSIM_PATH);
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    stopSim(g_tcp);
    stopSim(g_pty);
    if (g_failures > 0) std::fprintf(stderr, "%d failed transfer(s)\n", g_failures);
    return g_failures == 0 ? 0 : 1;
}
