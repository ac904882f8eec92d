// Wall time of the RFID form's operations and of the stored-files manager over the shared connection to
// prtsim (JS21R) on TCP loopback, against the waits the operations must keep:
// - read (1000 ms), write (3000 ms), write and read (3000 ms), power and RSSI (50 ms each), the settings
//   (two 200-ms pauses): 7500 ms in all (goal: wall / waits <= 1.10);
// - a refresh of the file list and space (two 300-ms pauses: 600 ms; goal <= 1.10);
// - a 1 MiB download against the same bytes sent on a plain socket in the same 1024-byte pieces (goal:
//   plain time / download >= 0.9; the pieces are what the printer must receive, so the comparison
//   measures our layers), and for information in one go; each timed until the printer answers a space
//   query sent behind it.
//   bench_rfid_files [runs]   (the transfers, a few milliseconds each on loopback, run ten times as often
//   and compared by their medians, which other work on the machine disturbs less)
#include "SimOnLoopback.h"
#include "base/AppContext.h"
#include "base/Clock.h"
#include "device/SharedConnection.h"
#include "diag/Prompts.h"
#include "tools/RfidExchange.h"
#include "tools/StoredFilesStore.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {
double timeMs(const std::function<void()>& op) {
    const auto t0 = std::chrono::steady_clock::now();
    op();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

struct Result {
    double mean = 0, worst = 0, median = 0;
};
Result repeat(int runs, const std::function<void()>& op) {
    Result r;
    std::vector<double> samples;
    for (int i = 0; i < runs; ++i) {
        const double ms = timeMs(op);
        samples.push_back(ms);
        r.mean += ms / runs;
        r.worst = std::max(r.worst, ms);
    }
    std::sort(samples.begin(), samples.end());
    r.median = samples[samples.size() / 2];
    return r;
}

constexpr int kSpaceBytes = 16;

// The printer answers the space query only once it has taken everything sent before it.
bool spaceAnsweredOverLink() {
    SharedConnection& c = sharedConnection();
    const QByteArray q = StoredFiles::spaceQuery();
    if (c.LibWrite(SharedConnection::Tspl, reinterpret_cast<const unsigned char*>(q.constData()),
                   int(q.size())))
        return false;
    unsigned char reply[kSpaceBytes];
    int total = 0;
    const auto t0 = std::chrono::steady_clock::now();
    while (total < kSpaceBytes && std::chrono::steady_clock::now() - t0 < std::chrono::seconds(30)) {
        int got = 0;
        if (c.LibRead(SharedConnection::Tspl, reply + total, kSpaceBytes - total, &got) != 0) return false;
        total += got;
    }
    return total == kSpaceBytes;
}

// The same bytes in pieces of at most `piece` bytes and the space query through a plain blocking socket,
// until the reply.
bool plainSend(quint16 port, const QByteArray& bytes, qsizetype piece) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    const QByteArray all = bytes + StoredFiles::spaceQuery();
    for (qsizetype sent = 0; ok && sent < all.size();) {
        const qsizetype size = std::min(piece, all.size() - sent);
        const ssize_t n = ::send(fd, all.constData() + sent, std::size_t(size), MSG_NOSIGNAL);
        ok = n > 0;
        sent += n;
    }
    char reply[kSpaceBytes];
    int total = 0;
    while (ok && total < kSpaceBytes) {
        const ssize_t n = ::recv(fd, reply + total, std::size_t(kSpaceBytes - total), 0);
        ok = n > 0;
        total += int(n);
    }
    ::close(fd);
    return ok;
}
} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    QProcess sim;
    const QString port = startSimOnLoopback(sim, QStringLiteral("JS21R"));
    if (port.isEmpty()) {
        std::fprintf(stderr, "prtsim did not start\n");
        return 1;
    }

    AppContext ctx;
    RealClock clock;
    ScriptedPrompts prompts;
    ctx.clock = &clock;
    ctx.prompts = &prompts;
    ctx.g.current = {"JS21R", "JS21R", "JS21R", 1, QStringLiteral("NET,127.0.0.1:") + port, 256};
    setApp(&ctx);
    sharedConnection().LibCreate(QStringLiteral("JS21R"));
    sharedConnection().Port = ctx.g.current.port;
    const RfidVariant v = RfidVariant::of(QStringLiteral("JS21R"));

    int failures = 0;
    constexpr double rfidWaitsMs = 1000 + 3000 + 3000 + 50 + 50 + 2 * 200;
    const Result rfid = repeat(runs, [&] {
        failures += RfidExchange::readTag(v, 12).message != 142;
        failures += RfidExchange::writeTag(v, QStringLiteral("0A1B2C3D")).message != 144;
        failures += RfidExchange::writeAndReadTag(v, 4, QStringLiteral("0A1B2C3D")).message != 144;
        failures +=
            RfidExchange::writeSetting(RfidExchange::Setting::Power, QStringLiteral("120")).message != 144;
        failures +=
            RfidExchange::writeSetting(RfidExchange::Setting::Rssi, QStringLiteral("80")).message != 144;
        failures += RfidExchange::readSettings(v).power != QLatin1String("120");
    });

    StoredFilesStore store;
    constexpr double refreshWaitsMs = 2 * 300;
    const Result refresh = repeat(runs, [&] { failures += !store.refresh(FileMemory::Flash).space; });

    QTemporaryDir dir;
    const QByteArray data(1024 * 1024, 'x');
    const QByteArray content = "\"BIG.DAT\"," + QByteArray::number(data.size()) + "," + data;
    const QString path = dir.filePath(QStringLiteral("big.dat"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) return 1;
    file.close();
    const int transfers = 10 * runs;
    const Result download = repeat(transfers, [&] {
        failures += !store.download({path}, FileMemory::Dram).ok;
        failures += !spaceAnsweredOverLink();
    });
    store.close();
    const QByteArray all = QByteArray("DOWNLOAD ") + content;
    const Result plain =
        repeat(runs, [&] { failures += !plainSend(port.toUShort(), all, StoredFiles::kPieceBytes); });
    const Result oneGo = repeat(transfers, [&] { failures += !plainSend(port.toUShort(), all, all.size()); });

    sim.terminate();
    sim.waitForFinished(3000);
    std::printf(
        "rfid operations: mean %.1f ms, worst %.1f ms, waits %.0f ms: wall / waits %.3f (goal <= 1.10)\n",
        rfid.mean, rfid.worst, rfidWaitsMs, rfid.mean / rfidWaitsMs);
    std::printf("refresh: mean %.1f ms, worst %.1f ms, waits %.0f ms: wall / waits %.3f (goal <= 1.10)\n",
                refresh.mean, refresh.worst, refreshWaitsMs, refresh.mean / refreshWaitsMs);
    std::printf(
        "1 MiB download: median %.1f ms, plain socket in the same pieces %.1f ms: plain / download %.3f "
        "(goal >= 0.90); plain socket in one go %.1f ms\n",
        download.median, plain.median, plain.median / download.median, oneGo.median);
    if (failures) std::printf("%d OPERATIONS FAILED\n", failures);
    const bool met = rfid.mean / rfidWaitsMs <= 1.10 && refresh.mean / refreshWaitsMs <= 1.10 &&
                     plain.median / download.median >= 0.9;
    return failures || !met ? 1 : 0;
}
