/*
 * Tests BlockExchange reading and writing a printer's parameter block through a SharedConnection
 * wired to a virtual printer that runs BlockHandler. BlockSim creates the handler, hands it to the
 * printer and opens the library chosen for the language, so each test starts with a USB connection
 * to a printer holding a block. The tests check the bytes sent per variant, read faults, retry
 * waits on the simulated clock, open failures and the checksum stored in the last two bytes.
 */
#include "device/BlockExchange.h"
#include "BlockHandler.h"
#include "device/SdkResult.h"
#include "device/SharedConnection.h"
#include "support/SimApp.h"

#include <gtest/gtest.h>

using namespace BlockExchange;

namespace {
// A shared connection whose ports lead to a virtual printer of `model` with the block handler.
class BlockSim : public SimApp {
public:
    // The language picks both the library opened and, through variantFor in the tests, the request
    // variant.
    explicit BlockSim(const QString& model, int language)
        : SimApp(model), handler(new BlockHandler(*findProfile(model))) {
        // The printer takes ownership, so the raw pointer stays valid only as long as the printer
        // exists.
        printer.registerHandler(std::unique_ptr<ProtocolHandler>(handler));
        copyShipped(ctx.g.languageFile);
        ctx.g.current.port = "USB";
        ctx.g.current.language = language;
        ctx.g.current.sdkModel = model;
        shared.LibCreate(SharedConnection::libFor(language), model);
    }
    BlockHandler* handler; // owned by the printer
    SharedConnection shared;
};

// Maps language 0 to Esc and 3 to Cpcl; every other language, 1 and 4 among them, maps to Tspl.
Variant variantFor(int language) {
    return language == 0 ? Variant::Esc : language == 3 ? Variant::Cpcl : Variant::Tspl;
}
} // namespace

TEST(BlockExchange, RequestsByVariantAndLanguage) {
    struct Case {
        const char* model;
        int language;
        QByteArray read, write;
    } cases[] = {
        {"KV-PX40", 1, "ZZZCR\n", "ZZZCW "},
        {"KV-PX41", 4, QByteArray("\x12\x62", 2), QByteArray("\x12\x63", 2)}, // ZPL: TSPL library, DC2
        {"GB5-II", 0, QByteArray("\x12\x62", 2), QByteArray("\x12\x63", 2)},
        {"KV-PX60", 3, QByteArray("\x12\x62", 2), QByteArray("\x12\x63", 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        BlockSim sim(c.model, c.language);
        QByteArray block;
        ASSERT_EQ(readBlock(sim.shared, variantFor(c.language), {}, &block), ReadStatus::Ok);
        EXPECT_EQ(sim.printer.received(), c.read);
        EXPECT_EQ(block, sim.handler->block());

        // Clears what the printer received so the write's frame is checked alone.
        sim.printer.clearRecord();
        block[42] = 4;
        block[255] = 0; // stale sum: the writer stores the right one
        // writeBlock stores a fresh checksum into the caller's block, so the expected frame is the
        // request followed by that updated block.
        ASSERT_EQ(writeBlock(sim.shared, variantFor(c.language), &block), WriteStatus::Ok);
        EXPECT_TRUE(checksumMatches(block));
        EXPECT_EQ(sim.printer.received(), c.write + block);
        EXPECT_EQ(sim.handler->block(), block);
        EXPECT_EQ(sim.handler->refusedWrites(), 0);
    }
}

TEST(BlockExchange, ReadFaults) {
    struct Case {
        const char* name;
        BlockHandler::Fault fault;
        int param, delayMs;
        bool checkSum;
        ReadStatus expected;
    } cases[] = {
        {"wrong first byte", BlockHandler::Fault::WrongFirstByte, 0, 0, true, ReadStatus::ReadFailed},
        {"wrong first byte, sum not tested", BlockHandler::Fault::WrongFirstByte, 0, 0, false,
         ReadStatus::ReadFailed},
        {"wrong checksum", BlockHandler::Fault::WrongChecksum, 0, 0, true, ReadStatus::ChecksumFailed},
        {"wrong checksum, sum not tested", BlockHandler::Fault::WrongChecksum, 0, 0, false, ReadStatus::Ok},
        {"two pieces within the first series", BlockHandler::Fault::TwoPieces, 200, 250, true,
         ReadStatus::Ok},
        {"two pieces in the second series", BlockHandler::Fault::TwoPieces, 200, 400, true, ReadStatus::Ok},
        {"second piece too late", BlockHandler::Fault::TwoPieces, 200, 2000, true, ReadStatus::ReadFailed},
        {"short block", BlockHandler::Fault::ShortBlock, 255, 0, true, ReadStatus::ReadFailed},
        {"short block, sum not tested", BlockHandler::Fault::ShortBlock, 200, 0, false,
         ReadStatus::ReadFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BlockSim sim("KV-PX40", 1);
        sim.handler->setFault(c.fault, c.param, c.delayMs);
        QByteArray block("untouched");
        ReadOptions options;
        options.checkChecksum = c.checkSum;
        EXPECT_EQ(readBlock(sim.shared, Variant::Tspl, options, &block), c.expected);
        // A failed read leaves the output as it was, so "untouched" shows that nothing was written
        // on failure.
        if (c.expected == ReadStatus::Ok) {
            EXPECT_EQ(block.size(), 256);
        } else {
            EXPECT_EQ(block, "untouched");
        }
        if (c.fault == BlockHandler::Fault::TwoPieces && c.expected == ReadStatus::Ok) {
            EXPECT_EQ(block, sim.handler->block());
        }
        EXPECT_FALSE(sim.printer.connected()); // the port is closed in every case
    }
}

// No answer: every series runs to its end, with the variant's waits, and the result is a read failure.
TEST(BlockExchange, NoAnswerRunsEverySeries) {
    struct Case {
        const char* model;
        int language;
        std::uint64_t sleptMs;
    } cases[] = {{"KV-PX40", 1, 200 + 100 + 50 + 100},
                 {"GB5-II", 0, 200 + 100 + 150 + 100},
                 {"KV-PX60", 3, 200 + 400 + 50 + 400 + 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        BlockSim sim(c.model, c.language);
        sim.printer.setFault(VirtualPrinter::Fault::NoReply);
        QByteArray block;
        // Only the sleep taken by this read counts: 450, 550 and 1150 ms for the three variants.
        const std::uint64_t before = sim.clock.totalSlept();
        EXPECT_EQ(readBlock(sim.shared, variantFor(c.language), {}, &block), ReadStatus::ReadFailed);
        EXPECT_EQ(sim.clock.totalSlept() - before, c.sleptMs);
        EXPECT_EQ(resultText(ReadStatus::ReadFailed), LangText("_Err_ReadData"));
    }
}

TEST(BlockExchange, Size256Or512) {
    struct Case {
        const char* model;
        int expected, size;
    } cases[] = {
        {"KV-VN16", 512, 512}, {"GB5-II", 512, 256}, {"GB5-II", 256, 256}}; // KV-VN16: "Para512Length"
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        BlockSim sim(c.model, 0);
        ReadOptions options;
        options.size = c.expected;
        // With size256or512 a 256-byte answer is accepted even when 512 was asked for, as the
        // GB5-II case with 512 shows.
        options.size256or512 = true;
        QByteArray block;
        ASSERT_EQ(readBlock(sim.shared, Variant::Esc, options, &block), ReadStatus::Ok);
        EXPECT_EQ(block.size(), c.size);
        EXPECT_EQ(block, sim.handler->block());
    }
}

TEST(BlockExchange, OpenFailures) {
    BlockSim sim("KV-PX40", 1);
    sim.shared.LibDestroy(SharedConnection::Tspl);
    SharedConnection fresh; // no printer object ever created: -6
    QByteArray block(256, '\0');
    block[0] = 0x78;
    Status failure;
    // The read returns the failure without showing a message; the status text puts the message
    // first and the code after it.
    EXPECT_EQ(readBlock(fresh, Variant::Tspl, {}, &block, &failure), ReadStatus::OpenFailed);
    EXPECT_EQ(failure.code, -6);
    EXPECT_EQ(failure.text(), LangText("_Err_OpenPort") + ":-6");
    EXPECT_EQ(resultText(ReadStatus::OpenFailed), LangText("_Err_OpenPort"));
    EXPECT_TRUE(sim.prompts.boxes.empty()); // the reader reports nothing itself

    // The write shows its own error box, with the code before the message.
    EXPECT_EQ(writeBlock(fresh, Variant::Tspl, &block), WriteStatus::OpenFailed);
    ASSERT_EQ(sim.prompts.boxes.size(), 1u);
    EXPECT_EQ(sim.prompts.boxes[0].text, "-6:" + LangText("_Err_OpenPort"));
    EXPECT_EQ(sim.prompts.boxes[0].icon, Prompts::Icon::Error);
    EXPECT_TRUE(sim.printer.received().isEmpty());

    // A busy port fails the open on a printer that exists, and the transport's reason is carried
    // in the detail.
    sim.printer.setFault(VirtualPrinter::Fault::BusyPort);
    EXPECT_EQ(readBlock(sim.shared, Variant::Tspl, {}, &block, &failure), ReadStatus::OpenFailed);
    EXPECT_EQ(failure.detail, "the virtual printer's port is busy"); // the transport's reason comes along
    // With false passed, the write adds no box; the count stays at one from the previous write.
    EXPECT_EQ(writeBlock(sim.shared, Variant::Tspl, &block, false, &failure), WriteStatus::OpenFailed);
    EXPECT_EQ(failure.text(),
              QString::number(SdkResult::OpenFailed) + ":" + LangText("_Err_OpenPort")); // code first
    EXPECT_EQ(failure.detail, "the virtual printer's port is busy");
    EXPECT_EQ(sim.prompts.boxes.size(), 1u);
}

TEST(BlockExchange, ChecksumIsTheByteSumLowByteFirst) {
    QByteArray b(256, '\0');
    b[0] = 0x78;
    for (int i = 1; i < 254; ++i)
        b[i] = char(0xFF);
    storeChecksum(b);
    // The sum covers bytes 0 to 253: 0x78 + 253 × 0xFF = 64635 = 0xFC7B, so byte 254 holds 0x7B
    // and byte 255 holds 0xFC.
    const int sum = (0x78 + 253 * 0xFF) & 0xFFFF;
    EXPECT_EQ(static_cast<unsigned char>(b[254]), sum & 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(b[255]), sum >> 8);
    EXPECT_TRUE(checksumMatches(b));
    b[100] = 0;
    EXPECT_FALSE(checksumMatches(b));
    // A block too short to hold a sum never matches.
    EXPECT_FALSE(checksumMatches(QByteArray("xy")));
}

TEST(BlockHandler, RefusesABrokenBlockAndRecordsCodePageCommands) {
    BlockSim sim("KV-PX40", 1);
    const QByteArray before = sim.handler->block();
    QByteArray bad = before;
    // Changing a byte without updating the sum makes the handler reject the write and keep its
    // block.
    bad[42] = 9; // sum not updated
    ASSERT_EQ(sim.shared.LibOpen("USB"), 0);
    const QByteArray frame = "ZZZCW " + bad;
    sim.shared.LibWrite(reinterpret_cast<const unsigned char*>(frame.constData()), int(frame.size()));
    EXPECT_EQ(sim.handler->refusedWrites(), 1);
    EXPECT_EQ(sim.handler->block(), before);

    // The handler records the code table from the first command and the country from the later
    // text, even though both come in a single write.
    const QByteArray cmds =
        QByteArray("\x1b\x74\x02", 3) + "! 0 0 200 300 1\r\nCOUNTRY PC850(Multilingual)\r\n";
    sim.shared.LibWrite(reinterpret_cast<const unsigned char*>(cmds.constData()), int(cmds.size()));
    EXPECT_EQ(sim.handler->escCodeTable(), 2);
    EXPECT_EQ(sim.handler->country(), "PC850(Multilingual)");
    sim.shared.LibClose();
}
