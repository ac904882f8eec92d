#pragma once
#include <QByteArray>
#include <functional>

// One read without a first-byte wait (a library's ReadDataNow):
// the library's result, *count the bytes placed.
using ReadNow = std::function<int(unsigned char* buffer, int capacity, int* count)>;

// Reads and discards input nobody asked for, in pieces of kDrainPieceBytes, until a read fails or brings
// nothing (so with nothing pending it reads exactly once), after kDrainLimitBytes, or once kDrainLimitMs
// have passed on app().clock: a printer that keeps sending cannot hold the tool. Returns the bytes read.
int DrainPendingInput(const ReadNow& readNow);

// After a reply read up to its end byte: what has already come behind it is read the same way, without
// waiting, and appended to *reply while it holds fewer than `capacity` bytes; the rest is discarded. So a
// reply with zero bytes inside stays whole, and its padding is not taken as the next request's answer.
void TakeRestOfReply(const ReadNow& readNow, QByteArray* reply, int capacity);
