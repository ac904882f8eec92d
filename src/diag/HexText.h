#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>

// Hex dumps and hex-text parsing used by traces, the command console and the key protocol. Pure functions,
// thread-safe.

// Each byte as " " + two upper-case hex digits: {0x1B, 0x1C} -> " 1B 1C".
QString hexDumpSpacedBefore(QByteArrayView bytes);
// Each byte as two upper-case hex digits + " ": {0x1B, 0x1C} -> "1B 1C ".
QString hexDumpSpacedAfter(QByteArrayView bytes);
// The text's bytes in the ANSI code page, dumped as hexDumpSpacedAfter.
QString hexDumpAnsiSpacedAfter(const QString& text);
// For each position "," + index + ":" + decimal byte value: {27, 28} -> ",0:27,1:28".
QString indexDump(QByteArrayView bytes);

// Items of a hex text such as "1B 1C 26": after trimming, two characters are taken and one separator
// skipped until the text is used up. Items of other than two characters still count.
int hexTextCount(const QString& text);

struct HexParseResult {
    int items = 0;   // items taken (at most the requested count)
    int skipped = 0; // items not stored: not exactly two characters, or not two hex digits
};
// Parses at most `count` items as hexTextCount does and stores item n at buffer[startIndex + n]. A
// skipped item keeps its slot (the slot is left unchanged) so later bytes stay at their positions. The
// buffer grows when the items run past its end; a negative start index stores nothing.
HexParseResult hexTextParse(const QString& text, int count, QByteArray& buffer, int startIndex);

// A text of hex digits (trimmed, upper-cased) to a number; characters other than 0-9 and A-F count as 0.
// Only the low 32 bits are kept when the text has more than eight digits.
std::uint32_t hexNumber(const QString& text);
