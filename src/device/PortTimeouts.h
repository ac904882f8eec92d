#pragma once
#include "device/PortDescriptor.h"

// Real-time limits of one port kind, in milliseconds. The SDK layer's ReadData waits up to readMs for a
// reply and ends idleGapMs after the last byte; ReadDataEOF uses the same limits.
struct PortTimeouts {
    int connectMs; // TCP connect; unused by the other kinds
    int readMs;
    int idleGapMs;
    int writeMs;   // the whole write, however large (flow control may stall a serial port)
};

// Defaults per port kind (read = first byte / idle gap): USB, serial and parallel read 300/50 ms, write
// 30 s; TCP connect 3000 ms, read 500/50 ms, write 30 s. Reads are short because the callers poll: they
// drain pending input with one empty read and retry reads at their own pace. A 4 MiB image at 9600 baud needs longer than
// 30 s: callers send large data in packets, each one a write of its own.
PortTimeouts defaultTimeouts(PortDescriptor::Kind kind);
