#include "diag/Echoed.h"

QString echoed(const QString& value) {
    if (value.size() <= kEchoedMax) return value;
    qsizetype keep = kEchoedMax - 1;
    // Never half of a character outside the BMP.
    if (value.at(keep - 1).isHighSurrogate()) --keep;
    return value.left(keep) + QChar(0x2026);
}
