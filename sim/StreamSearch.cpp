#include "StreamSearch.h"

#include <algorithm>

StreamSearch::StreamSearch(QByteArray needle) : needle_(std::move(needle)) {}

StreamSearch::StreamSearch(const ByteSet& bytes) : bytes_(bytes) {}

qsizetype StreamSearch::findIn(QByteArrayView input, qsizetype from) const {
    if (!needle_.isEmpty()) return input.indexOf(needle_, from);
    for (qsizetype i = from; i < input.size(); ++i)
        if (bytes_[static_cast<unsigned char>(input[i])]) return i;
    return -1;
}

qint64 StreamSearch::find(QByteArrayView input, qint64 base, qint64 from) {
    // What is known covers [start_, found_] or [start_, checked_]; a start outside that begins anew.
    if (from < start_ || from > (found_ >= 0 ? found_ : checked_)) {
        start_ = checked_ = from;
        found_ = -1;
    }
    if (found_ >= 0) return found_;
    const qsizetype at = findIn(input, qsizetype(checked_ - base));
    if (at >= 0) return found_ = base + at;
    // A needle may still begin in its last size - 1 bytes: those are looked at again with more input.
    const qint64 width = needle_.isEmpty() ? 1 : needle_.size();
    checked_ = std::max(checked_, base + input.size() - width + 1);
    return -1;
}
