// `prtutil send --file` against `cat` of the same file into the same sink: a TCP connection to a listener
// and a pseudo-terminal, both read and thrown away by this process. Each run ends when the process has
// exited and the sink has taken every byte. Prints the median wall time of each and their ratio (cat time /
// prtutil time, 1.0 = as fast as cat); the median transfer time (first to last byte at the sink, so
// without the start-up) and its ratio; and the peak resident memory of each process (the spawning process
// counts in it too: compare a size with the one-byte run).
//
//   bench_send_file [RUNS [PRTUTIL]]      (default 7 runs per case, the prtutil of this build)
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {
using Clock = std::chrono::steady_clock;

// Reads one descriptor at a time and counts what came; the bench waits on the count.
class Sink {
public:
    virtual ~Sink() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    std::uint64_t received() const { return received_; }
    // From the first byte's arrival to the last one's.
    double transferMs() const { return double(last_ - first_) / 1e6; }
    void reset() {
        received_ = 0;
        first_ = last_ = 0;
    }

protected:
    void drain(int fd) {
        std::vector<char> buffer(1 << 20);
        while (!stop_) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const ssize_t n = ::read(fd, buffer.data(), buffer.size());
            if (n <= 0) return;
            const std::int64_t now =
                std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
            if (received_ == 0) first_ = now;
            last_ = now;
            received_ += std::uint64_t(n);
        }
    }
    std::atomic<bool> stop_{false};
    std::atomic<std::uint64_t> received_{0};
    std::atomic<std::int64_t> first_{0}, last_{0};
    std::thread thread_;
};

// Accepts one connection after another on 127.0.0.1 and reads each to its end.
class TcpSink : public Sink {
public:
    TcpSink() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(listener_, 4);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] {
            while (!stop_) {
                pollfd p{listener_, POLLIN, 0};
                if (::poll(&p, 1, 50) <= 0) continue;
                const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd < 0) continue;
                drain(fd);
                ::close(fd);
            }
        });
    }
    ~TcpSink() override {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        ::close(listener_);
    }
    std::uint16_t port() const { return port_; }
    // A connection for cat's standard output.
    int connectClient() const {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port_);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

private:
    int listener_ = -1;
    std::uint16_t port_ = 0;
};

// A pseudo-terminal whose master side is read; the bench keeps one raw-mode slave descriptor open so the
// master never sees a hang-up between runs.
class PtySink : public Sink {
public:
    PtySink() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        ::grantpt(master_);
        ::unlockpt(master_);
        path_ = ::ptsname(master_);
        slave_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios t{};
        ::tcgetattr(slave_, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(slave_, TCSANOW, &t);
        thread_ = std::thread([this] { drain(master_); });
    }
    ~PtySink() override {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        ::close(slave_);
        ::close(master_);
    }
    const std::string& path() const { return path_; }
    int slave() const { return slave_; }

private:
    int master_ = -1, slave_ = -1;
    std::string path_;
};

struct Run {
    double ms = 0;
    double transferMs = 0;
    long maxRssKiB = 0;
    bool ok = false;
};

// Runs argv with standard output on outFd; the run ends when it has exited and the sink holds size bytes.
Run timed(std::vector<std::string> argv, int outFd, Sink& sink, std::uint64_t size) {
    sink.reset();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    std::vector<char*> args;
    for (auto& a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);
    const auto start = Clock::now();
    pid_t pid = -1;
    Run run;
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) return run;
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    while (sink.received() < size && Clock::now() - start < std::chrono::seconds(30))
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    run.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    run.transferMs = sink.transferMs();
    run.maxRssKiB = usage.ru_maxrss;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && sink.received() == size;
    return run;
}

// Runs of one case: the median time and the highest peak memory.
struct Series {
    std::vector<double> ms, transferMs;
    long maxRssKiB = 0;
    bool ok = true;
    void add(const Run& r) {
        ms.push_back(r.ms);
        transferMs.push_back(r.transferMs);
        maxRssKiB = std::max(maxRssKiB, r.maxRssKiB);
        ok = ok && r.ok;
    }
    static double median(std::vector<double>& v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
};

bool writeFile(const QString& path, std::uint64_t size) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    QByteArray piece(1 << 20, '\0');
    for (int i = 0; i < piece.size(); ++i)
        piece[i] = char('A' + i % 26);
    for (std::uint64_t left = size; left > 0;) {
        const auto n = std::min<std::uint64_t>(left, std::uint64_t(piece.size()));
        if (f.write(piece.constData(), qint64(n)) != qint64(n)) return false;
        left -= n;
    }
    return true;
}
} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const std::string prtutilPath = argc > 2 ? argv[2] : PRTUTIL_PATH;
    QTemporaryDir dir;
    // A files folder of its own: prtutil may write the default printer list into it.
    const QDir shipped(QFileInfo(QStringLiteral(PRTUTIL_PATH)).absolutePath() + "/files");
    for (const QString& name : shipped.entryList(QDir::Files))
        QFile::copy(shipped.filePath(name), dir.filePath(name));
    const std::uint64_t sizes[] = {1, 4u << 20, 32u << 20};
    for (std::uint64_t size : sizes)
        if (!writeFile(dir.filePath(QString::number(size)), size)) return 1;

    TcpSink tcp;
    PtySink pty;
    const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    auto prtutil = [&](const std::string& port, std::uint64_t size) {
        return std::vector<std::string>{prtutilPath,
                                        "--files-dir",
                                        dir.path().toStdString(),
                                        "--model",
                                        "KV-VN10",
                                        "--port",
                                        port,
                                        "send",
                                        "--file",
                                        dir.filePath(QString::number(size)).toStdString()};
    };
    auto cat = [&](std::uint64_t size) {
        return std::vector<std::string>{"/bin/cat", dir.filePath(QString::number(size)).toStdString()};
    };
    const std::string tcpPort = "NET,127.0.0.1:" + std::to_string(tcp.port());
    const std::string ptyPort = pty.path() + ",115200,n,8,1,n";

    std::printf("%-5s %8s %9s %11s %7s %10s %12s %7s %10s %12s\n", "sink", "size", "cat ms", "prtutil ms",
                "ratio", "cat xfer", "prtutil xfer", "ratio", "cat KiB", "prtutil KiB");
    bool allOk = true;
    for (const char* sinkName : {"tcp", "pty"}) {
        const bool isTcp = std::string(sinkName) == "tcp";
        Sink& sink = isTcp ? static_cast<Sink&>(tcp) : static_cast<Sink&>(pty);
        // cat and prtutil take turns, so a change in the machine's load touches both alike.
        std::vector<Series> cats(std::size(sizes)), prtutils(std::size(sizes));
        for (int run = 0; run < runs; ++run) {
            for (std::size_t i = 0; i < std::size(sizes); ++i) {
                const int fd = isTcp ? tcp.connectClient() : pty.slave();
                cats[i].add(timed(cat(sizes[i]), fd, sink, sizes[i]));
                if (isTcp) ::close(fd);
                prtutils[i].add(timed(prtutil(isTcp ? tcpPort : ptyPort, sizes[i]), devNull, sink, sizes[i]));
            }
        }
        for (std::size_t i = 1; i < std::size(sizes); ++i) {
            const double c = Series::median(cats[i].ms), p = Series::median(prtutils[i].ms);
            const double ct = Series::median(cats[i].transferMs), pt = Series::median(prtutils[i].transferMs);
            const bool ok = cats[i].ok && prtutils[i].ok;
            allOk = allOk && ok;
            std::printf("%-5s %6lluMi %9.1f %11.1f %7.2f %10.1f %12.1f %7.2f %10ld %12ld%s\n", sinkName,
                        static_cast<unsigned long long>(sizes[i] >> 20), c, p, c / p, ct, pt, ct / pt,
                        cats[i].maxRssKiB, prtutils[i].maxRssKiB, ok ? "" : "  (a run failed)");
        }
        std::printf("%-5s %8s %9.1f %11.1f %7s %10s %12s %7s %10ld %12ld  (start-up)\n", sinkName, "1 B",
                    Series::median(cats[0].ms), Series::median(prtutils[0].ms), "", "", "", "",
                    cats[0].maxRssKiB, prtutils[0].maxRssKiB);
    }
    ::close(devNull);
    return allOk ? 0 : 1;
}
