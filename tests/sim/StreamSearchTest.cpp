#include "StreamSearch.h"

#include <gtest/gtest.h>
#include <random>

// The search that handlers keep across calls answers as a plain search of the whole stream would, while
// the stream grows piece by piece, its front is dropped and the start moves on.
namespace {
// The stream offset of the first `needle` at or after `from`, searched from scratch.
qint64 naive(const QByteArray& stream, const QByteArray& needle, qint64 from) {
    return stream.indexOf(needle, qsizetype(from));
}

StreamSearch::ByteSet setOf(QByteArrayView bytes) {
    StreamSearch::ByteSet set{};
    for (const char b : bytes)
        set[static_cast<unsigned char>(b)] = true;
    return set;
}
} // namespace

TEST(StreamSearch, AnswersAsASearchOfTheWholeStream) {
    const struct {
        const char* name;
        QByteArray needle; // one byte stands for a set of one byte, searched both ways
        QByteArray alphabet;
    } cases[] = {
        {"a line end", "\n", "ab\n"},
        {"a word split across pieces", "EOP\r\n", "EOP\r\nx"},
        {"a word that overlaps itself", "^X^XZ", "^XZ"},
    };
    std::mt19937 random(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int round = 0; round < 200; ++round) {
            QByteArray stream;
            StreamSearch search(c.needle);
            StreamSearch byteSearch(setOf(c.needle.first(1)));
            qint64 base = 0; // the stream offset of the window's first byte
            qint64 from = 0;
            while (stream.size() < 300) {
                for (int n = int(random() % 8); n >= 0; --n)
                    stream += c.alphabet[qsizetype(random() % c.alphabet.size())];
                from = std::min<qint64>(from + qint64(random() % 6), stream.size()); // on, or asked again
                base = from - qint64(random() % (from - base + 1)); // the front before from dropped
                const QByteArrayView window = QByteArrayView(stream).sliced(qsizetype(base));
                ASSERT_EQ(search.find(window, base, from), naive(stream, c.needle, from))
                    << "round " << round << " from " << from << " of " << stream.size();
                ASSERT_EQ(byteSearch.find(window, base, from), naive(stream, c.needle.first(1), from));
            }
        }
    }
}

// A start before the last one is a new question (a new search), not an error.
TEST(StreamSearch, AStartBeforeTheLastOneSearchesAgain) {
    StreamSearch search(QByteArray("ab"));
    const QByteArray stream("xxabxxab");
    EXPECT_EQ(search.find(stream, 0, 4), 6);
    EXPECT_EQ(search.find(stream, 0, 1), 2);
    EXPECT_EQ(search.find(stream, 0, 3), 6);
}
