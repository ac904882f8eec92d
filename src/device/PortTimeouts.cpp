/*
 * Derives the timing limits for each port kind and turns them into ReadRequest values for
 * blocking, polling and settle reads. An Option.ini read timeout, when present and valid, replaces
 * readMs for every kind.
 */
#include "device/PortTimeouts.h"

#include "base/AppContext.h"

#include <algorithm>

namespace {
constexpr int kMinReadTimeoutMs = 50;
constexpr int kMaxReadTimeoutMs = 10000;
} // namespace

int configuredReadTimeoutMs() {
    // Without an application context there is no ini to read, and 0 means keep the defaults.
    if (!hasApp()) return 0;
    bool ok = false;
    const int ms = app()
                       .readFilesIni(QStringLiteral("Option.ini"), QStringLiteral("Option"),
                                     QStringLiteral("ReadTimeoutMs"))
                       .toInt(&ok);
    // A value outside 50..10000 or not a number gives 0. For example, 20 ms keeps the kind's
    // default.
    return ok && ms >= kMinReadTimeoutMs && ms <= kMaxReadTimeoutMs ? ms : 0;
}

PortTimeouts defaultTimeouts(PortDescriptor::Kind kind) {
    // Field order is connect, read, idle gap, write, poll gap, so the base is 0, 500, 50, 30000
    // and 10 ms.
    PortTimeouts t{0, 500, 50, 30000, 10};
    switch (kind) {
    case PortDescriptor::Kind::Net:
        t = {3000, 300, 50, 30000, 2};
        break;
    case PortDescriptor::Kind::Usb:
        t.readMs = 300;
        break;
    case PortDescriptor::Kind::Serial:
    case PortDescriptor::Kind::Parallel:
    case PortDescriptor::Kind::Invalid:
        break;
    }
    // Applied after the switch, so the ini value wins for every kind, including TCP's 300 ms.
    if (const int configured = configuredReadTimeoutMs()) t.readMs = configured;
    return t;
}

ReadRequest blockingRead(const PortTimeouts& t, int endByte) {
    return {t.readMs, t.idleGapMs, endByte, -1};
}

// Bytes that keep coming end the read after the drain's time bound at the latest, so a drain stays
// within twice that bound.
ReadRequest pollRead(const PortTimeouts& t, int endByte) {
    // With readMs 500 the total is min(500, 300) = 300 ms.
    return {std::min(t.readMs, kDrainLimitMs), t.pollGapMs, endByte, 0};
}

ReadRequest settleRead(const PortTimeouts& t) {
    // With readMs 500 the total is 1300 ms and the last value is 1000. It uses the poll gap and no
    // end byte.
    return {2 * t.readMs + kDrainLimitMs, t.pollGapMs, -1, 2 * t.readMs};
}
