// What the benchmarks against prtsim over TCP share: a prtsim process on a free loopback port, and a clock
// that adds up the sleeps the code makes (so wall time can be set against them).
#pragma once

#include "base/Clock.h"

#include <QProcess>
#include <QStringList>

// Starts prtsim for `model` on 127.0.0.1 and returns the port it listens on; empty when it did not start.
// PRTSIM_PATH is defined by the bench target.
inline QString startSimOnLoopback(QProcess& sim, const QString& model) {
    sim.start(QStringLiteral(PRTSIM_PATH),
              {QStringLiteral("--model"), model, QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")});
    if (!sim.waitForReadyRead(5000)) return {};
    return QString::fromLatin1(sim.readLine()).trimmed().section(':', -1);
}

class CountingClock : public RealClock {
public:
    void sleep(int ms) override {
        slept += ms;
        RealClock::sleep(ms);
    }
    double slept = 0;
};
