/*
 * Empties a port's pending input through a caller-supplied non-waiting read, bounded by the byte
 * and time limits of PortTimeouts.h. TakeRestOfReply wraps the same drain so that bytes read are
 * also appended to a reply up to its capacity.
 */
#include "device/PendingInput.h"

#include "base/AppContext.h"
#include "base/Clock.h"
#include "device/PortTimeouts.h"

#include <algorithm>
#include <cstdint>
#include <vector>

int DrainPendingInput(const ReadNow& readNow) {
    std::vector<unsigned char> piece(kDrainPieceBytes);
    const std::uint32_t start = app().clock->tickCount();
    int drained = 0;
    while (drained < kDrainLimitBytes) {
        int count = 0;
        // The last piece shrinks to the remaining budget: after 62000 bytes the capacity is
        // min(4096, 65536 - 62000) = 3536, so the total never passes kDrainLimitBytes.
        const int capacity = std::min(kDrainPieceBytes, kDrainLimitBytes - drained);
        if (readNow(piece.data(), capacity, &count) != 0 || count <= 0) break;
        // A count above the capacity asked for is clamped, so a wrong count cannot push the total
        // past the limit.
        drained += std::min(count, capacity);
        // The unsigned subtraction still gives the elapsed ticks when the tick counter wraps
        // around between start and now.
        if (app().clock->tickCount() - start >= std::uint32_t(kDrainLimitMs)) break;
    }
    return drained;
}

void TakeRestOfReply(const ReadNow& readNow, QByteArray* reply, int capacity) {
    DrainPendingInput([&](unsigned char* buffer, int size, int* count) {
        const int rc = readNow(buffer, size, count);
        // Free space left in the reply, never negative. With capacity 10, a reply of 8 bytes and a
        // read of 5, two bytes are appended and three discarded.
        const qsizetype room = std::max<qsizetype>(0, capacity - reply->size());
        reply->append(reinterpret_cast<const char*>(buffer),
                      std::clamp<qsizetype>(*count, 0, std::min<qsizetype>(room, size)));
        // The read's own result and full count go back to the drain, so discarded bytes still
        // count toward its limits and end it as usual.
        return rc;
    });
}
