// discover: printers on the network, found by scanning address ranges. No printer needed; nothing is
// probed unless this command is run.
#include "CommandGroups.h"
#include "device/NetworkScan.h"

#include <CLI/CLI.hpp>
#include <QJsonArray>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {
// More hosts than a /20 holds take long enough (and knock on enough doors) to ask for --yes.
constexpr std::uint64_t kHostsWithoutYes = 4096;

// Filled by the CLI11 options and read when the subcommand runs, through the shared pointer the
// callback holds.
struct Options {
    // Kept as raw text; discover parses each entry and refuses the first invalid one.
    std::vector<std::string> subnets;
    // Duplicates are allowed here; discover drops them.
    std::vector<int> ports;
    int timeoutMs = 500;
    bool yes = false;
};

// "yes" a valid status byte, "invalid" another answer, "no" none.
QString replyText(ScanHit::Reply reply) {
    // Reply::None, and any value outside the three cases, ends up at the "no" after the switch.
    switch (reply) {
    case ScanHit::Reply::Status:
        return QStringLiteral("yes");
    case ScanHit::Reply::Invalid:
        return QStringLiteral("invalid");
    case ScanHit::Reply::None:
        break;
    }
    return QStringLiteral("no");
}

// A usage error that shows no help text, because the message already says what is wrong.
CommandResult usage(const QString& message) {
    CommandResult r = CommandResult::failure(message, CommandResult::UsageError);
    r.showHelp = false;
    return r;
}

// "scanned D/T, found F" (F: the printers, hosts that gave a valid status byte; ", skipped S" once some
// could not be tried) on standard error: in place on a terminal, else a line at each tenth.
class Progress {
public:
    explicit Progress(std::uint64_t total) : total_(total), tty_(isatty(STDERR_FILENO)) {}
    void show(std::uint64_t done, qsizetype found, std::uint64_t skipped) {
        // With no total, the tenth is 10. Otherwise, 2500 done of 4096 gives tenth 6, and a
        // non-terminal run prints only when the tenth moves.
        const int tenth = total_ ? int(done * 10 / total_) : 10;
        if (!tty_ && tenth == lastTenth_) return;
        lastTenth_ = tenth;
        std::fprintf(stderr, "%sscanned %llu/%llu, found %lld", tty_ ? "\r" : "",
                     static_cast<unsigned long long>(done), static_cast<unsigned long long>(total_),
                     static_cast<long long>(found));
        if (skipped > 0) std::fprintf(stderr, ", skipped %llu", static_cast<unsigned long long>(skipped));
        if (!tty_) std::fputc('\n', stderr);
        std::fflush(stderr);
    }
    // Called once after the scan, so the in-place line ends with a newline on a terminal.
    void end() {
        if (tty_) std::fputc('\n', stderr);
    }

private:
    std::uint64_t total_;
    bool tty_;
    int lastTenth_ = -1;
};

CommandResult discover(const Options& o) {
    ScanSettings settings;
    settings.timeoutMs = o.timeoutMs;
    for (const std::string& text : o.subnets) {
        // The first invalid range ends the command with a usage error that gives the accepted
        // prefix range.
        const std::optional<Ipv4Range> range = Ipv4Ranges::parseCidr(ArgText(text));
        if (!range)
            return usage(QStringLiteral("not an IPv4 range (A.B.C.D/N, N from %1 to 32): %2")
                             .arg(Ipv4Ranges::kWidestPrefix)
                             .arg(ArgText(text)));
        settings.ranges << *range;
    }
    // Without --subnet the machine's own networks are scanned. If there are none either, the user
    // must give ranges.
    if (settings.ranges.isEmpty()) settings.ranges = Ipv4Ranges::localNetworks();
    if (settings.ranges.isEmpty())
        return usage(QStringLiteral("no IPv4 network on this machine's interfaces: give --subnet"));
    // Given ports replace the default list, with repeats dropped: --port 9100 --port 9100 scans
    // 9100 once.
    if (!o.ports.empty()) {
        settings.ports.clear();
        for (int port : o.ports)
            if (!settings.ports.contains(std::uint16_t(port))) settings.ports << std::uint16_t(port);
    }

    NetworkScan scan(settings);
    // total counts host and port pairs, so dividing by the number of ports gives hosts: a total of
    // 10000 over 2 ports is 5000 hosts, above 4096, which needs --yes.
    if (scan.total() / std::uint64_t(settings.ports.size()) > kHostsWithoutYes && !o.yes)
        return usage(QStringLiteral("%1 hosts to scan: add --yes to scan them")
                         .arg(scan.total() / std::uint64_t(settings.ports.size())));
    QList<ScanHit> hits;
    qsizetype printers = 0;
    Progress progress(scan.total());
    while (!scan.finished()) {
        // Progress is redrawn after each poll, whether or not that poll returned hits.
        for (const ScanHit& hit : scan.poll(100)) {
            hits << hit;
            // Every accepted connection is listed, but only hosts that gave a valid status byte
            // count as found printers.
            if (hit.answered()) ++printers;
        }
        progress.show(scan.done(), printers, scan.skipped());
    }
    progress.end();
    // Sorted by address, then port, so the output order does not depend on the order in which
    // replies came.
    std::sort(hits.begin(), hits.end(), [](const ScanHit& a, const ScanHit& b) {
        return std::pair(a.address, a.port) < std::pair(b.address, b.port);
    });

    CommandResult r;
    QJsonArray found;
    for (const ScanHit& hit : hits) {
        r.lines << QStringLiteral("%1\tstatus=%2\t%3 ms")
                       .arg(hit.endpoint(), replyText(hit.reply))
                       .arg(hit.rttMs);
        found.append(QJsonObject{{"address", Ipv4Ranges::addressText(hit.address)},
                                 {"port", hit.port},
                                 {"status", hit.answered()},
                                 {"reply", replyText(hit.reply)},
                                 {"rttMs", hit.rttMs}});
    }
    QJsonArray ranges;
    for (const Ipv4Range& range : settings.ranges)
        ranges.append(range.text());
    r.fields.insert("ranges", ranges);
    r.fields.insert("scanned", qint64(scan.total()));
    r.fields.insert("found", found);
    r.fields.insert("skipped", qint64(scan.skipped()));
    // Hosts that were never tried make the list incomplete: that is a failure, not an empty answer.
    if (scan.skipped() > 0) {
        // The partial list is still returned in lines and fields, but the exit status marks a
        // failure and the detail carries the scan's problem text.
        r.exit = CommandResult::PrinterFailure;
        r.error = QStringLiteral("%1 of %2 connections could not be tried; the list is incomplete")
                      .arg(scan.skipped())
                      .arg(scan.total());
        r.detail = scan.problem();
    }
    return r;
}
} // namespace

// Registers discover. The options live in a shared pointer captured by the callback, so they
// outlive this function until the command runs.
void AddDiscoverCommands(CLI::App& cli, CommandRegistry& r) {
    auto o = std::make_shared<Options>();
    auto* sub = cli.add_subcommand(
        "discover",
        "find printers on the network: connect to each host's printer port and ask its status (10 04 01).\n"
        "One line per host that accepted: ADDRESS:PORT, a tab, status=yes|no|invalid (a valid status byte, "
        "no answer, or an answer no printer gives), a tab, the connect's round trip in ms.\n"
        "Exit status 1 when some hosts could not be tried (such as when file handles ran out).");
    sub->add_option(
        "--subnet", o->subnets,
        "IPv4 range A.B.C.D/N (N from 16 to 32) or one address; repeatable (default: the networks of "
        "this machine's interfaces)");
    // Each --port value must be from 1 to 65535.
    sub->add_option("--port", o->ports, "TCP port; repeatable (default 9100)")->check(CLI::Range(1, 65535));
    sub->add_option("--timeout", o->timeoutMs,
                    "connect timeout and status wait in ms, 10-10000 (default 500)")
        ->check(CLI::Range(10, 10000));
    sub->add_flag("--yes", o->yes, "scan more than 4096 hosts (a /16 is 65,534)");
    // discover needs no session, so the session argument is ignored.
    r.on(sub, "discover", false, [o](CliSession&) { return discover(*o); });
}
