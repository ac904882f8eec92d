#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <array>

// The first place at or after a start where a needle (or any byte of a set) occurs in the printer's input
// stream. Handlers are asked again and again about the same stream: at every later start while plain data
// passes, and with every new piece of input while a command waits for its end. This search remembers how
// far it looked and what it found, so every byte is looked at once however often it is asked; without
// that, megabytes without the awaited end cost time quadratic in their size.
//
// Positions are stream offsets: the number of bytes of the stream before that byte. The input offered is
// a window of the stream that ends at its newest byte; starts must not go back (a start before the last
// one begins a new search).
class StreamSearch {
public:
    using ByteSet = std::array<bool, 256>;
    explicit StreamSearch(QByteArray needle);
    explicit StreamSearch(const ByteSet& bytes);

    // The stream offset of the first match at or after `from` in `input` (whose first byte is at stream
    // offset `base`, base <= from), or -1 when the input holds none yet.
    qint64 find(QByteArrayView input, qint64 base, qint64 from);

private:
    qsizetype findIn(QByteArrayView input, qsizetype from) const;

    QByteArray needle_; // empty: any byte of bytes_ matches
    ByteSet bytes_{};
    qint64 start_ = -1;   // where the search began
    qint64 checked_ = -1; // no match begins in [start_, checked_)
    qint64 found_ = -1;   // the first match at or after start_, -1 while none is known
};
