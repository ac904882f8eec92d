// The parameter block checks: the checksum on arbitrary bytes, and the whole block read (first byte,
// size, checksum, the 256/512 choice) over a printer whose reply is the fuzzer's bytes, split across
// reads as the input says.
#include "FuzzPrinter.h"
#include "device/BlockExchange.h"
#include "device/SharedConnection.h"

using namespace BlockExchange;

namespace {

void checksums(FuzzInput& in) {
    const QByteArray received = in.rest();
    QByteArray block = received;
    storeChecksum(block);
    FUZZ_CHECK(checksumMatches(block) == (block.size() >= 3));
    // Storing the sum changes at most the last two bytes, and nothing of a block whose sum was right.
    FUZZ_CHECK(block.size() == received.size() &&
               block.first(std::max<qsizetype>(block.size() - 2, 0)) ==
                   received.first(std::max<qsizetype>(received.size() - 2, 0)));
    if (checksumMatches(received)) FUZZ_CHECK(block == received);
}

void readOverPort(FuzzInput& in, FuzzPrinter& printer) {
    const std::uint8_t how = in.byte();
    const Variant variant = how % 3 == 0 ? Variant::Esc : how % 3 == 1 ? Variant::Tspl : Variant::Cpcl;
    ReadOptions options;
    options.size = (how & 0x04) ? 512 : 256;
    options.checkChecksum = how & 0x08;
    options.size256or512 = how & 0x10;
    printer.ctx.g.current.language = (how & 0x20) ? 1 : 0;
    printer.peer.refuse = how & 0x40;
    printer.peer.dropAtEnd = how & 0x80;
    printer.peer.script(in);

    SharedConnection connection;
    connection.LibCreate(variant == Variant::Esc    ? SharedConnection::Esc
                         : variant == Variant::Cpcl ? SharedConnection::Cpcl
                                                    : SharedConnection::Tspl,
                         "KV-PX40");
    QByteArray block;
    int openResult = 0;
    const ReadStatus status = readBlock(connection, variant, options, &block, &openResult);
    if (status == ReadStatus::Ok) {
        FUZZ_CHECK(block.size() == 256 || block.size() == 512);
        FUZZ_CHECK(static_cast<unsigned char>(block[0]) == kFirstByte);
        if (options.checkChecksum) FUZZ_CHECK(checksumMatches(block));
    } else {
        FUZZ_CHECK(block.isEmpty());
    }
    FUZZ_CHECK(!printer.peer.connected()); // every path closes the port
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static FuzzPrinter printer;
    printer.reset();
    FuzzInput in(data, size);
    if (in.flag())
        checksums(in);
    else
        readOverPort(in, printer);
    return 0;
}
