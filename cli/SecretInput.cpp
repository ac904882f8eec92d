#include "SecretInput.h"

#include <QByteArray>
#include <csignal>
#include <iterator>
#include <mutex>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

namespace SecretInput {
namespace {
// The terminal whose echo is off while a secret is typed, and its settings before.
volatile std::sig_atomic_t g_quietFd = -1;
struct termios g_saved {};
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

extern "C" void restoreAndRaise(int signal) {
    if (g_quietFd >= 0) ::tcsetattr(g_quietFd, TCSANOW, &g_saved);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Echo off on the terminal `fd` until destroyed.
class QuietTerminal {
public:
    explicit QuietTerminal(int fd) {
        if (::tcgetattr(fd, &g_saved) != 0) return;
        struct sigaction action {};
        action.sa_handler = restoreAndRaise;
        for (std::size_t i = 0; i < std::size(kSignals); ++i)
            ::sigaction(kSignals[i], &action, &old_[i]);
        g_quietFd = fd;
        struct termios quiet = g_saved;
        quiet.c_lflag &= ~tcflag_t(ECHO | ECHOE | ECHOK | ECHONL);
        if (::tcsetattr(fd, TCSAFLUSH, &quiet) != 0) {
            restore();
            return;
        }
        active_ = true;
    }
    ~QuietTerminal() { restore(); }
    QuietTerminal(const QuietTerminal&) = delete;
    QuietTerminal& operator=(const QuietTerminal&) = delete;
    bool active() const { return active_; }

private:
    void restore() {
        if (g_quietFd < 0) return;
        ::tcsetattr(g_quietFd, TCSANOW, &g_saved);
        g_quietFd = -1;
        for (std::size_t i = 0; i < std::size(kSignals); ++i)
            ::sigaction(kSignals[i], &old_[i], nullptr);
    }
    struct sigaction old_[std::size(kSignals)]{};
    bool active_ = false;
};

// The line kept by rememberFirstLine(), once one was read. The threads of a fleet ask for it together:
// the first reads it while the others wait for it.
struct Remembered {
    std::mutex mutex;
    bool on = false;
    bool read = false;
    std::optional<QString> line;
    QString error;
};
Remembered& remembered() {
    static Remembered r;
    return r;
}

std::optional<QString> readOnce(std::FILE* in, const QString& prompt, QString* error);
} // namespace

void rememberFirstLine() {
    const std::lock_guard lock(remembered().mutex);
    remembered().on = true;
}

std::optional<QString> readLine(std::FILE* in, const QString& prompt, QString* error) {
    Remembered& r = remembered();
    const std::lock_guard lock(r.mutex);
    if (!r.on) return readOnce(in, prompt, error);
    if (!r.read) {
        r.line = readOnce(in, prompt, &r.error);
        r.read = true;
    }
    if (!r.line) *error = r.error;
    return r.line;
}

CommandResult refusal(const QString& error) {
    CommandResult r = CommandResult::failure(error, CommandResult::UsageError);
    r.showHelp = false;
    return r;
}

void keepOutOfCoreDumps() {
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    const struct rlimit none { 0, 0 };
    ::setrlimit(RLIMIT_CORE, &none);
}

namespace {
std::optional<QString> readOnce(std::FILE* in, const QString& prompt, QString* error) {
    keepOutOfCoreDumps();
    const int fd = ::fileno(in);
    std::optional<QuietTerminal> quiet;
    if (fd >= 0 && ::isatty(fd)) {
        quiet.emplace(fd);
        std::fputs(prompt.toLocal8Bit().constData(), stderr);
        std::fflush(stderr);
    }
    // One byte beyond the bound for a CR before the LF.
    QByteArray line;
    line.reserve(kMaxLineBytes + 1);
    bool tooLong = false;
    for (int c; (c = std::fgetc(in)) != EOF && c != '\n';) {
        if (line.size() > kMaxLineBytes) {
            tooLong = true;
            break;
        }
        line.append(char(c));
    }
    if (quiet) {
        // The rest of an over-long line must not reach the shell that reads the terminal next.
        if (tooLong) ::tcflush(fd, TCIFLUSH);
        quiet.reset();
        std::fputc('\n', stderr); // the Enter typed was not echoed either
    }
    if (line.endsWith('\r')) line.chop(1);
    if (tooLong || line.size() > kMaxLineBytes) {
        line.fill('\0');
        *error = QStringLiteral("standard input: the line is longer than %1 bytes").arg(kMaxLineBytes);
        return std::nullopt;
    }
    const QString text = QString::fromLocal8Bit(line);
    line.fill('\0');
    return text;
}
} // namespace

} // namespace SecretInput
