#pragma once
#include "device/PortDescriptor.h"
#include "device/Transport.h"

// Real-time limits of one port kind, in milliseconds.
struct PortTimeouts {
    int connectMs; // TCP connect; unused by the other kinds
    int readMs;    // ReadData/ReadDataEOF: wait up to this long for a reply's first byte (and in total)
    int idleGapMs; // ... and end this long after the last byte
    int writeMs;   // the whole write, however large (flow control may stall a serial port)
    int pollGapMs; // ReadDataNow: no wait for a first byte; once bytes came, end this long after the last one
};

// Defaults per port kind (read = first byte / idle gap): TCP and USB read 300/50 ms, serial and parallel
// 500/50 ms (a Bluetooth serial link or a slow baud rate answers later); poll gap 2 ms on TCP (a reply
// comes in one or a few segments), 10 ms elsewhere (a few byte times at low baud rates, one USB frame);
// TCP connect 3000 ms; write 30 s. Every reply is read with ReadData/ReadDataEOF after the exchange's own
// pause: a prompt printer's reply is already there and costs nothing, a late one is waited for up to
// readMs. ReadDataNow serves the read series and the drains. A 4 MiB image at 9600 baud needs longer than
// 30 s: callers send large data in packets, each one a write of its own.
// Option.ini [Option] "ReadTimeoutMs" (50..10000) replaces readMs for every kind.
PortTimeouts defaultTimeouts(PortDescriptor::Kind kind);
// The read timeout of Option.ini, or 0 when it is not set or out of range.
int configuredReadTimeoutMs();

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
// DiscardInput after a read that got nothing: the reply it waited for may still come. Wait up to twice
// readMs for its first byte, then take what follows without a pause. So a reply up to about three read
// timeouts late is discarded, never read as the next request's answer; a later one cannot be told apart.
ReadRequest settleRead(const PortTimeouts& t);
