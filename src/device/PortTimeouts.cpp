#include "device/PortTimeouts.h"

#include <algorithm>

PortTimeouts defaultTimeouts(PortDescriptor::Kind kind) {
    switch (kind) {
    case PortDescriptor::Kind::Net:
        return {3000, 500, 50, 30000, 2};
    case PortDescriptor::Kind::Usb:
    case PortDescriptor::Kind::Serial:
    case PortDescriptor::Kind::Parallel:
    case PortDescriptor::Kind::Invalid:
        break;
    }
    return {0, 300, 50, 30000, 10};
}

ReadRequest blockingRead(const PortTimeouts& t, int endByte) {
    return {t.readMs, t.idleGapMs, endByte, -1};
}

// Bytes that keep coming end the read after the drain's time bound at the latest, so a drain stays
// within twice that bound.
ReadRequest pollRead(const PortTimeouts& t, int endByte) {
    return {std::min(t.readMs, kDrainLimitMs), t.pollGapMs, endByte, 0};
}
