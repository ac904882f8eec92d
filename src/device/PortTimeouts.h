#pragma once
#include "device/PortDescriptor.h"
#include "device/Transport.h"

// Real-time limits of one port kind, in milliseconds.
struct PortTimeouts {
    int connectMs; // TCP connect; unused by the other kinds
    int readMs;    // the SDK layer's ReadData/ReadDataEOF: wait up to this long for a reply (and in total)
    int idleGapMs; // ... and end this long after the last byte
    int writeMs;   // the whole write, however large (flow control may stall a serial port)
    int pollGapMs; // ReadDataNow: no wait for a first byte; once bytes came, end this long after the last one
};

// Defaults per port kind (read = first byte / idle gap): USB, serial and parallel read 300/50 ms, poll
// gap 10 ms (a few byte times at low baud rates, one USB frame), write 30 s; TCP connect 3000 ms, read
// 500/50 ms, poll gap 2 ms (a reply comes in one or a few segments), write 30 s. The protocols pace
// themselves with pauses and read series and read with ReadDataNow; the blocking reads serve callers that
// wait for a reply of unknown timing. A 4 MiB image at 9600 baud needs longer than 30 s: callers send
// large data in packets, each one a write of its own.
PortTimeouts defaultTimeouts(PortDescriptor::Kind kind);

// Discarding pending input (DrainInput, LibDrainInput, the rest of a reply after its end byte) reads in
// pieces of kDrainPieceBytes with ReadDataNow until a read brings nothing, stops reading once
// kDrainLimitMs have passed (a ReadDataNow itself lasts at most that long, so a drain ends within twice
// the bound) and after kDrainLimitBytes: a printer that keeps sending cannot hold the tool.
inline constexpr int kDrainPieceBytes = 4096;
inline constexpr int kDrainLimitBytes = 64 * 1024;
inline constexpr int kDrainLimitMs = 300;

// The request of ReadData / ReadDataEOF (endByte -1: none) and of ReadDataNow.
ReadRequest blockingRead(const PortTimeouts& t, int endByte);
ReadRequest pollRead(const PortTimeouts& t, int endByte);
