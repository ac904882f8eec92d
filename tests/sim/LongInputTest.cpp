#include "BlockHandler.h"
#include "LabelHandler.h"
#include "ModelProfile.h"
#include "VirtualPrinter.h"

#include <gtest/gtest.h>

// Input that keeps handlers waiting for an end: plain data without line ends passes through the printer as
// raw bytes however long it runs, and an end that comes after a long wait, in any piece, still counts.
namespace {
void deliverInPieces(VirtualPrinter& printer, const QByteArray& data, qsizetype piece) {
    for (qsizetype at = 0; at < data.size(); at += piece) {
        const QByteArrayView part = QByteArrayView(data).sliced(at).first(std::min(piece, data.size() - at));
        printer.deliver(reinterpret_cast<const unsigned char*>(part.data()), std::size_t(part.size()));
    }
}

QByteArray repeatedTo(const QByteArray& pattern, qsizetype size) {
    QByteArray data;
    data.reserve(size);
    while (data.size() < size)
        data += pattern;
    data.truncate(size);
    return data;
}

QByteArray highBytes(qsizetype size) {
    QByteArray pattern;
    for (int b = 0x80; b <= 0xFF; ++b)
        pattern += char(b);
    return repeatedTo(pattern, size);
}
} // namespace

// Every handler is asked at every byte of such data, and a line, label or program end is awaited all the
// way; the bytes must still go through in one pass, or this test takes minutes.
TEST(LongInput, MegabytesWithoutLineEndsAreRecordedAsRaw) {
    constexpr qsizetype kSize = 4 * 1024 * 1024;
    constexpr qsizetype kSmaller = 1024 * 1024; // still minutes if any handler went over it at every byte
    const QByteArray text = repeatedTo("lorem ipsum dolor sit amet, consectetur adipiscing elit ", kSize);
    const QByteArray shorter = text.first(kSmaller);
    const struct {
        const char* name;
        QByteArray data;
        qsizetype piece; // delivered this many bytes at a time
    } cases[] = {
        // A byte no plain line holds ends the wait for a line end: from there on every byte is raw.
        {"text, then a NUL, at once", text + '\0', kSize + 1},
        {"text, then a NUL, in pieces", text + '\0', 1000},
        {"bytes 80..FF, then a NUL, in pieces", highBytes(kSmaller) + '\0', 64 * 1024},
        {"text with a control byte in every line's worth",
         repeatedTo(QByteArray(79, 'x') + '\x01', kSmaller) + '\x01', kSmaller},
        {"a ZPL label that never ends", "^XA" + shorter + '\0', 4096},
        {"a CPCL label that never ends", "! 0 200 200 240 1 " + shorter + '\0', 4096},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualPrinter printer(*findProfile("KV-PX45")); // TSPL: the stored-files commands are read too
        printer.registerHandler(std::make_unique<BlockHandler>(*findProfile("KV-PX45")));
        printer.registerHandler(std::make_unique<LabelHandler>());
        ASSERT_TRUE(printer.acceptConnection());
        for (qsizetype at = 0; at < c.data.size(); at += c.piece) {
            const QByteArrayView piece =
                QByteArrayView(c.data).sliced(at).first(std::min(c.piece, c.data.size() - at));
            printer.deliver(reinterpret_cast<const unsigned char*>(piece.data()), std::size_t(piece.size()));
        }
        EXPECT_TRUE(printer.received() == c.data); // (not printed when it fails: megabytes)
        const auto commands = printer.commands();
        ASSERT_EQ(commands.size(), 1u);
        EXPECT_EQ(commands[0].kind, "raw");
        EXPECT_TRUE(commands[0].bytes == c.data);
        EXPECT_TRUE(printer.state().paper.empty());
        EXPECT_FALSE(printer.hasPendingOutput());
    }
}

// The end of a line still counts after a long wait for it.
TEST(LongInput, ALineEndAfterALongWaitEndsAPlainLine) {
    VirtualPrinter printer(*findProfile("KV-PX45"));
    printer.registerHandler(std::make_unique<LabelHandler>());
    ASSERT_TRUE(printer.acceptConnection());
    const QByteArray line = repeatedTo("abc", 3000) + "\r\n";
    deliverInPieces(printer, line, 1);
    const auto commands = printer.commands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].kind, "text line");
    EXPECT_EQ(commands[0].bytes, line);
    ASSERT_EQ(printer.state().paper.size(), 1u);
    EXPECT_EQ(printer.state().paper[0].lines, QStringList{QString::fromLatin1(line.chopped(2))});
}

// A stored program's end is found wherever the pieces split it.
TEST(LongInput, AProgramEndSplitAcrossPiecesEndsTheProgram) {
    const QByteArray program = repeatedTo("TEXT 10,10,\"3\",0,1,1,\"EO\"\r\n", 100 * 1024);
    const QByteArray download = "DOWNLOAD \"P.BAS\"\r\n" + program + "EOP\r\n";
    for (const qsizetype piece : {qsizetype(1), qsizetype(2), qsizetype(4096), download.size()}) {
        SCOPED_TRACE(piece);
        VirtualPrinter printer(*findProfile("KV-PX45"));
        ASSERT_TRUE(printer.acceptConnection());
        deliverInPieces(printer, download + "ZZZFILES N\r\n", piece);
        ASSERT_EQ(printer.state().files.dram.count("P.BAS"), 1u);
        EXPECT_TRUE(printer.state().files.dram.at("P.BAS") == program);
        EXPECT_EQ(printer.commands().back().kind, "ZZZFILES N");
    }
}
