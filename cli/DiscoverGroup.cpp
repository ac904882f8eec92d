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

struct Options {
    std::vector<std::string> subnets;
    std::vector<int> ports;
    int timeoutMs = 500;
    bool yes = false;
};

CommandResult usage(const QString& message) {
    CommandResult r = CommandResult::failure(message, CommandResult::UsageError);
    r.showHelp = false;
    return r;
}

// "scanned D/T, found F" on standard error: in place on a terminal, else a line at each tenth.
class Progress {
public:
    explicit Progress(std::uint64_t total) : total_(total), tty_(isatty(STDERR_FILENO)) {}
    void show(std::uint64_t done, qsizetype found) {
        const int tenth = total_ ? int(done * 10 / total_) : 10;
        if (!tty_ && tenth == lastTenth_) return;
        lastTenth_ = tenth;
        std::fprintf(stderr, tty_ ? "\rscanned %llu/%llu, found %lld" : "scanned %llu/%llu, found %lld\n",
                     static_cast<unsigned long long>(done), static_cast<unsigned long long>(total_),
                     static_cast<long long>(found));
        std::fflush(stderr);
    }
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
        const std::optional<Ipv4Range> range = Ipv4Ranges::parseCidr(ArgText(text));
        if (!range)
            return usage(QStringLiteral("not an IPv4 range (A.B.C.D/N, N from %1 to 32): %2")
                             .arg(Ipv4Ranges::kWidestPrefix)
                             .arg(ArgText(text)));
        settings.ranges << *range;
    }
    if (settings.ranges.isEmpty()) settings.ranges = Ipv4Ranges::localNetworks();
    if (settings.ranges.isEmpty())
        return usage(QStringLiteral("no IPv4 network on this machine's interfaces: give --subnet"));
    if (!o.ports.empty()) {
        settings.ports.clear();
        for (int port : o.ports)
            if (!settings.ports.contains(std::uint16_t(port))) settings.ports << std::uint16_t(port);
    }

    NetworkScan scan(settings);
    if (scan.total() / std::uint64_t(settings.ports.size()) > kHostsWithoutYes && !o.yes)
        return usage(QStringLiteral("%1 hosts to scan: add --yes to scan them")
                         .arg(scan.total() / std::uint64_t(settings.ports.size())));
    QList<ScanHit> hits;
    Progress progress(scan.total());
    while (!scan.finished()) {
        hits += scan.poll(100);
        progress.show(scan.done(), hits.size());
    }
    progress.end();
    std::sort(hits.begin(), hits.end(), [](const ScanHit& a, const ScanHit& b) {
        return std::pair(a.address, a.port) < std::pair(b.address, b.port);
    });

    CommandResult r;
    QJsonArray found;
    for (const ScanHit& hit : hits) {
        r.lines << QStringLiteral("%1\tstatus=%2\t%3 ms")
                       .arg(hit.endpoint(), hit.answered ? QStringLiteral("yes") : QStringLiteral("no"))
                       .arg(hit.rttMs);
        found.append(QJsonObject{{"address", Ipv4Ranges::addressText(hit.address)},
                                 {"port", hit.port},
                                 {"status", hit.answered},
                                 {"rttMs", hit.rttMs}});
    }
    QJsonArray ranges;
    for (const Ipv4Range& range : settings.ranges)
        ranges.append(range.text());
    r.fields.insert("ranges", ranges);
    r.fields.insert("scanned", qint64(scan.total()));
    r.fields.insert("found", found);
    if (!scan.problem().isEmpty()) r.warnings << scan.problem();
    return r;
}
} // namespace

void AddDiscoverCommands(CLI::App& cli, CommandRegistry& r) {
    auto o = std::make_shared<Options>();
    auto* sub = cli.add_subcommand(
        "discover",
        "find printers on the network: connect to each host's printer port and ask its status (10 04 01).\n"
        "One line per host that accepted: ADDRESS:PORT, a tab, status=yes|no (whether it answered), a tab, "
        "the connect's round trip in ms.");
    sub->add_option(
        "--subnet", o->subnets,
        "IPv4 range A.B.C.D/N (N from 16 to 32) or one address; repeatable (default: the networks of "
        "this machine's interfaces)");
    sub->add_option("--port", o->ports, "TCP port; repeatable (default 9100)")->check(CLI::Range(1, 65535));
    sub->add_option("--timeout", o->timeoutMs,
                    "connect timeout and status wait in ms, 10-10000 (default 500)")
        ->check(CLI::Range(10, 10000));
    sub->add_flag("--yes", o->yes, "scan more than 4096 hosts (a /16 is 65,534)");
    r.on(sub, "discover", false, [o](CliSession&) { return discover(*o); });
}
