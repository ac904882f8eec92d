// The key protocol's reply decoders and the hex command texts, and the shared-connection readers of
// key replies (getkey values and texts, status bytes, draining) over a printer that answers with the
// fuzzer's bytes, split across reads as the input says.
#include "FuzzPrinter.h"
#include "device/KeyProtocol.h"
#include "device/KeyProtocolShared.h"
#include "device/SharedConnection.h"
#include "diag/HexText.h"
#include "lang/AnsiCodec.h"

namespace {

// The first byte picks the code page, the next two the key, and the rest is the reply handed to
// each decoder.
void decoders(FuzzInput& in) {
    static const int codePages[] = {1252, 936, 950, 932, 65001};
    AnsiCodec::setCodePage(codePages[in.byte() % 5]);
    const std::uint16_t key = in.word();
    const QByteArray reply = in.rest();
    // Starts as 0xEE, neither 0 nor 4, so the status check below also fails if `ackAccepted`
    // accepts a reply without storing its status.
    std::uint8_t status = 0xEE;
    if (KeyProtocol::ackAccepted(reply, key, &status)) {
        FUZZ_CHECK(reply.size() == 3);
        FUZZ_CHECK(status == 0 || status == 4);
    }
    const QString upToZero = KeyProtocol::textUpToZero(reply);
    FUZZ_CHECK(!upToZero.contains(QChar(0)) && upToZero.size() <= reply.size());
    // Decoding keeps every byte: the text encodes back to the reply's non-zero bytes.
    QByteArray nonZero = reply;
    // Removes every zero byte wherever it stands, not only those at the end.
    nonZero.replace(QByteArray(1, '\0'), QByteArray());
    FUZZ_CHECK(AnsiCodec::toAnsi(KeyProtocol::nonZeroText(reply)) == nonZero);
}

void hexTexts(FuzzInput& in) {
    const int count = in.byte();
    // `% 1028` gives 0..1027, so `start` runs from -4 to 1023.
    const int start = int(in.word() % 1028) - 4; // a few negative slots, the rest within a form's buffers
    const bool utf8 = in.flag();
    const QByteArray bytes = in.rest();
    const QString text = utf8 ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);

    KeyProtocol::hexCommandBytes(text);
    // Sixteen bytes of 0x55, so the size check can catch a write that grows the buffer further
    // than `start + items`.
    QByteArray buffer(16, '\x55');
    const HexParseResult r = hexTextParse(text, count, buffer, start);
    FUZZ_CHECK(r.items == std::min(count, hexTextCount(text)));
    FUZZ_CHECK(r.skipped >= 0 && r.skipped <= r.items);
    FUZZ_CHECK(buffer.size() <= std::max(16, start + r.items));
    hexNumber(text);
    hexDumpAnsiSpacedAfter(text);

    // The dumps read back as the bytes they show.
    if (!bytes.isEmpty()) {
        // Both dump layouts, with the space after or before each byte, must read back as the
        // original bytes.
        FUZZ_CHECK(KeyProtocol::hexCommandBytes(hexDumpSpacedAfter(bytes)) == bytes);
        FUZZ_CHECK(KeyProtocol::hexCommandBytes(hexDumpSpacedBefore(bytes)) == bytes);
        QByteArray parsed;
        const HexParseResult all = hexTextParse(hexDumpSpacedAfter(bytes), int(bytes.size()), parsed, 0);
        FUZZ_CHECK(all.skipped == 0 && parsed == bytes);
    }
    // `indexDump` writes exactly one comma per byte, whether the bytes are empty or not.
    FUZZ_CHECK(indexDump(bytes).count(',') == bytes.size());
}

void sharedReaders(FuzzInput& in, FuzzPrinter& printer) {
    SharedConnection& shared = sharedConnection();
    // The input fixes the reader, key, text length, text limit and whether the printer hangs up
    // after its pieces, in that order; the rest becomes the scripted reply pieces.
    const int op = in.byte() % 7;
    const std::uint16_t key = in.word();
    const int length = in.byte();
    const int max = in.byte();
    printer.peer.dropAtEnd = in.flag();
    printer.peer.script(in);
    // The connection is created for the language the context's current printer has; the printer
    // model stays fixed.
    shared.LibCreate(SharedConnection::libFor(printer.ctx.g.current.language), "KV-PX40");
    switch (op) {
    case 0: {
        std::uint8_t v = 0;
        const int n = LibGetKey1(1, key, &v);
        // The return is -1, 0 or the size in bytes of the value read; the same rule holds for the
        // 2- and 4-byte readers.
        FUZZ_CHECK(n == -1 || n == 0 || n == 1);
        break;
    }
    case 1: {
        std::int16_t v = 0;
        const int n = LibGetKey2(1, key, &v);
        FUZZ_CHECK(n == -1 || n == 0 || n == 2);
        break;
    }
    case 2: {
        std::int32_t v = 0;
        const int n = LibGetKey4(1, key, &v);
        FUZZ_CHECK(n == -1 || n == 0 || n == 4);
        break;
    }
    case 3:
        // The text readers are tried only when the port opens; the text read is at most 128
        // characters long.
        if (shared.LibOpenOrReport()) FUZZ_CHECK(LibGetKeyText(1, key, length).size() <= 128);
        break;
    case 4:
        if (shared.LibOpenOrReport()) {
            const KeyTextReply r = LibGetKeyTextSplit(true, true, 1, key, length, 0, max);
            FUZZ_CHECK(r.received >= 0 && r.received <= 256 && r.text.size() <= std::min(r.received, max));
        }
        break;
    case 5: {
        std::uint8_t status = 0;
        LibWaitStatus(2, true, &status);
        break;
    }
    case 6:
        LibDrainInput(2, true);
        break;
    }
    // Released after every input, so the next input creates the shared connection again.
    shared.LibRelease();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static FuzzPrinter printer;
    printer.reset();
    FuzzInput in(data, size);
    // The first byte picks one of the three targets; each target takes its own values from the
    // rest of the input.
    switch (in.byte() % 3) {
    case 0:
        decoders(in);
        break;
    case 1:
        hexTexts(in);
        break;
    case 2:
        sharedReaders(in, printer);
        break;
    }
    return 0;
}
