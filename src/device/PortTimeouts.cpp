#include "device/PortTimeouts.h"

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

ReadRequest blockingRead(const PortTimeouts& t, int endByte) { return {t.readMs, t.idleGapMs, endByte, -1}; }

ReadRequest pollRead(const PortTimeouts& t, int endByte) { return {t.readMs, t.pollGapMs, endByte, 0}; }
