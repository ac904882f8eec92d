// The image download against prtsim over TCP, through the job the dialog and prtutil use:
// - three 384x200 logos with the print check (prtutil image download) against the time the dialog's pacing
//   takes by itself: 10 ms + (3*3+1) ticks of 500 ms + 3 pauses of 960 ms = 7,890 ms (goal <= 1.10x);
// - one 576x2304 definition (165,895 bytes) from the file name until the printer has taken it (a status
//   query answered behind it; the picture is read and converted first), against a plain socket sending the
//   same bytes the same way (goal >= 0.9x of its throughput), and against a printer started with --rate 11520
//   (goal >= 0.9x of 11,520 B/s). bench_image_download
#include "CliSession.h"
#include "ImageCommands.h"

#include "base/AppContext.h"
#include "device/EscImage.h"
#include "device/SharedConnection.h"
#include "downloads/ImageDownload.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
using Ms = std::chrono::duration<double, std::milli>;
const QByteArray kStatusQuery("\x10\x04\x01", 3);
int g_over = 0;

struct Sim {
    explicit Sim(const QStringList& extra = {}) {
        process.start(QStringLiteral(PRTSIM_PATH),
                      QStringList{"--model", "KV-VN10", "--listen", "127.0.0.1:0"} + extra);
        if (process.waitForReadyRead(5000))
            port = QString::fromLatin1(process.readLine()).trimmed().section(':', -1).toInt();
    }
    ~Sim() {
        process.terminate();
        process.waitForFinished(3000);
    }
    QProcess process;
    int port = 0;
};

QString picture(const QTemporaryDir& dir, const QString& name, int width, int height) {
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    for (int x = 0; x < width; x += 16)
        p.fillRect(x, 0, 8, height, Qt::black);
    p.end();
    img.save(dir.filePath(name));
    return dir.filePath(name);
}

void report(const char* name, double ratio, bool higherIsBetter, double limit, const QString& numbers) {
    const bool over = higherIsBetter ? ratio < limit : ratio > limit;
    if (over) ++g_over;
    std::printf("%-44s %s  ratio %5.3f%s\n", name, qPrintable(numbers), ratio, over ? "  OVER" : "");
}

// Defines the picture with the job over the selected printer at `port`, until the printer answered the
// status query sent behind it: milliseconds.
double defineThroughJob(CliSession& session, int port, const QString& file) {
    Q_UNUSED(session);
    sharedConnection().Port = QStringLiteral("NET,127.0.0.1:%1").arg(port);
    ImageDownload::Job job(sharedConnection(), sharedConnection().Port, app().g.current.sdkModel);
    if (!job.open().ok) return -1;
    const auto t0 = std::chrono::steady_clock::now();
    if (!job.define({file}).ok) return -1;
    SharedConnection& shared = sharedConnection();
    shared.LibWrite(SharedConnection::Esc, reinterpret_cast<const unsigned char*>(kStatusQuery.constData()),
                    3);
    unsigned char reply = 0;
    int got = 0;
    // A slow line takes its time: read until the answer came (a minute at most).
    while (got == 0 && Ms(std::chrono::steady_clock::now() - t0).count() < 60000)
        if (shared.LibRead(SharedConnection::Esc, &reply, 1, &got) != 0) return -1;
    return got == 1 ? Ms(std::chrono::steady_clock::now() - t0).count() : -1;
}

// The same bytes through a plain blocking socket, the same way.
double defineThroughSocket(int port, const QByteArray& definition) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(std::uint16_t(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    const QByteArray all = definition + kStatusQuery;
    const auto t0 = std::chrono::steady_clock::now();
    for (qsizetype sent = 0; sent < all.size();) {
        const ssize_t n = ::send(fd, all.constData() + sent, std::size_t(all.size() - sent), MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += n;
    }
    char reply = 0;
    const ssize_t got = ::recv(fd, &reply, 1, 0);
    const double ms = Ms(std::chrono::steady_clock::now() - t0).count();
    ::close(fd);
    return got == 1 ? ms : -1;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication qapp(argc, argv);
    QTemporaryDir dir;
    Sim sim, slow({"--rate", "11520"});
    if (!sim.port || !slow.port) {
        std::fprintf(stderr, "prtsim did not start\n");
        return 1;
    }
    GlobalOptions options;
    options.model = "KV-VN10";
    options.port = QStringLiteral("NET,127.0.0.1:%1").arg(sim.port);
    const QString exeDir = QStringLiteral(PRTUTIL_DIR "/");
    CliSession session({exeDir + "prtutil"}, exeDir, options);
    session.start();
    if (auto failed = session.selectPrinter()) {
        std::fprintf(stderr, "selection failed: %s\n", qPrintable(failed->error));
        return 1;
    }

    const QStringList logos{picture(dir, "a.png", 384, 200), picture(dir, "b.png", 384, 200),
                            picture(dir, "c.png", 384, 200)};
    const auto t0 = std::chrono::steady_clock::now();
    const CommandResult r = ImageCommands::download(session, logos, 1, true);
    const double ms = Ms(std::chrono::steady_clock::now() - t0).count();
    const double mandated = 10 + (3 * 3 + 1) * 500 + 3 * 960;
    if (r.exit != 0) ++g_over;
    report("3 logos 384x200 with the print check", ms / mandated, false, 1.10,
           QStringLiteral("%1 ms  mandated %2 ms").arg(ms, 9, 'f', 1).arg(mandated, 7, 'f', 0));

    const QString big = picture(dir, "big.png", 576, 2304);
    MonoRaster raster;
    QString error;
    loadMonoRaster(big, &raster, &error);
    const QByteArray definition = EscPos::defineNvBitImages({raster});
    const double socketMs = defineThroughSocket(sim.port, definition);
    const double jobMs = defineThroughJob(session, sim.port, big);
    report("576x2304 definition vs plain socket", socketMs / jobMs, true, 0.9,
           QStringLiteral("%1 ms  socket %2 ms").arg(jobMs, 9, 'f', 1).arg(socketMs, 7, 'f', 1));
    const double slowMs = defineThroughJob(session, slow.port, big);
    const double rate = definition.size() / (slowMs / 1000.0);
    report("576x2304 definition at --rate 11520", rate / 11520.0, true, 0.9,
           QStringLiteral("%1 ms  %2 B/s").arg(slowMs, 9, 'f', 1).arg(rate, 7, 'f', 0));
    std::printf("%d case(s) outside the goal\n", g_over);
    return g_over == 0 ? 0 : 1;
}
