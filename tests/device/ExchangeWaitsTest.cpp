// What each exchange costs, on the virtual clock: a responsive printer costs the protocol's own pauses and
// nothing more (its reply is there when the read starts); a silent one the pauses plus one read timeout
// for each read that waits for a reply's first byte; and discarding pending input ends however long a
// printer keeps sending.
#include "WaitRig.h"
#include "device/BlockExchange.h"
#include "device/CommandHelpers.h"
#include "device/KeyProtocolShared.h"
#include "device/PortTimeouts.h"

#include <functional>
#include <gtest/gtest.h>

namespace {
struct ExchangeCase {
    const char* name;
    const char* model;
    int language;
    int silentMs;     // the protocol's pauses and read series when nothing comes back
    int waitingReads; // reads that wait for a first byte (each costs one read timeout on a silent printer)
    int responsiveMs; // ... when the printer answers at once
    std::function<void(WaitRig&)> run;
};

const int kReadTimeoutMs = defaultTimeouts(PortDescriptor::Kind::Net).readMs;

void PrintTo(const ExchangeCase& c, std::ostream* os) {
    *os << c.name;
}

void openLink(WaitRig& r) {
    ASSERT_TRUE(r.link.Open(false));
}
void openShared(WaitRig& r) {
    ASSERT_TRUE(r.shared.LibOpenOrReport());
}

const ExchangeCase kExchanges[] = {
    {"GetKey1", "KV-PX60", 3, 50, 1, 50,
     [](WaitRig& r) {
         openLink(r);
         std::uint8_t v = 0;
         r.link.GetKey1(1, 203, &v);
     }},
    {"GetKeyText", "KV-PX60", 3, 100, 1, 100,
     [](WaitRig& r) {
         openLink(r);
         QString text;
         r.link.GetKeyText(1, 104, 32, &text);
     }},
    {"GetKeyBlock", "KV-PX60", 3, 100, 1, 100,
     [](WaitRig& r) {
         openLink(r);
         unsigned char mac[6];
         r.link.GetKeyBlock(1, 107, 6, mac);
     }},
    {"SetKey1Ack", "KV-PX60", 3, 100, 1, 100,
     [](WaitRig& r) {
         openLink(r);
         r.link.SetKey1Ack(1, 203, 3);
     }},
    {"SetKey1ThenWaitAck", "KV-PX60", 3, 5 * 50, 1, 0,
     [](WaitRig& r) {
         openLink(r);
         r.link.SetKey1(1, 203, 3);
         r.link.WaitAck(203);
     }},
    {"SaveThenWaitStatus", "KV-PX60", 3, 5 * 50, 1, 0,
     [](WaitRig& r) {
         openLink(r);
         r.link.SaveParams();
         r.link.WaitStatus();
     }},
    {"LinkGetVal", "KV-PX60", 3, 50 + 2000, 1, 50,
     [](WaitRig& r) {
         openLink(r);
         r.link.GetVal("\"version\"");
     }},
    {"SelfTest", "KV-PX60", 3, 0, 0, 0, [](WaitRig& r) { r.link.SelfTest(true); }},
    {"CmdGetVal", "KV-PX60", 3, 50, 1, 50,
     [](WaitRig& r) {
         openShared(r);
         CmdGetVal("\"version\"");
     }},
    // 30 ms, 50 ms, then the optional reply taken as it is (not waited for).
    {"CmdSetValRead", "KV-PX60", 3, 30 + 50, 0, 30 + 50,
     [](WaitRig& r) {
         openShared(r);
         CmdSetValRead("\"wifi_mode\"", "1");
     }},
    {"CmdGetValBytes", "KV-PX60", 3, 50, 1, 50,
     [](WaitRig&) {
         unsigned char reply[2];
         CmdGetValBytes("\"arabic_mode\"", reply, 2);
     }},
    {"LibGetKey1", "KV-PX40", 1, 50, 1, 50,
     [](WaitRig&) {
         std::uint8_t v = 0;
         LibGetKey1(1, 203, &v);
     }},
    {"LibGetKeyText", "KV-PX40", 1, 50, 1, 50,
     [](WaitRig& r) {
         openShared(r);
         LibGetKeyText(1, 104, 32);
     }},
    {"ReadPrintLength", "KV-PX40", 1, 20, 1, 20,
     [](WaitRig&) {
         QString length, error;
         ReadPrintLength(true, &length, &error);
     }},
    // The block read: 200 ms, two reads 100 ms apart, 50 ms, and two more when the block is still short;
    // the first read of each series waits for the block.
    {"BlockRead", "KV-PX40", 1, 200 + 100 + 50 + 100, 2, 200 + 50,
     [](WaitRig& r) {
         QByteArray block;
         BlockExchange::readBlock(r.shared, BlockExchange::Variant::Tspl, {}, &block);
     }},
};

class ExchangeWaits : public ::testing::TestWithParam<std::tuple<ExchangeCase, bool>> {};

// A silent printer costs the protocol's waits and one read timeout per waiting read; a responsive one
// the protocol's waits.
TEST_P(ExchangeWaits, CostTheProtocolsWaitsAndAReadTimeoutOnlyWhenNothingComes) {
    const auto& [c, silent] = GetParam();
    WaitRig rig(c.model, c.language);
    rig.printer.setRecording(false);
    if (silent) rig.printer.setFault(VirtualPrinter::Fault::NoReply);
    const std::uint32_t start = rig.clock.tickCount();
    c.run(rig);
    const int took = int(rig.clock.tickCount() - start);
    if (silent) {
        EXPECT_EQ(took, c.silentMs + c.waitingReads * kReadTimeoutMs);
    } else {
        // At most the short gap a read without a wait keeps listening after the padding of a text.
        EXPECT_GE(took, c.responsiveMs);
        EXPECT_LE(took, c.responsiveMs + defaultTimeouts(PortDescriptor::Kind::Net).pollGapMs);
    }
    int waiting = 0;
    for (const ReadRequest& r : rig.port.requests)
        if (r.firstByteMs != 0) ++waiting;
    if (silent)
        EXPECT_EQ(waiting, c.waitingReads);
    else
        EXPECT_LE(waiting, c.waitingReads);
}

INSTANTIATE_TEST_SUITE_P(All, ExchangeWaits,
                         ::testing::Combine(::testing::ValuesIn(kExchanges), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "_Silent" : "_Responsive");
                         });

// The padding after a text's zero byte is gone before the next request, so the next answer is its own.
TEST(ExchangeWaitsReplies, TheRestOfATextReplyIsDiscardedAndNotTakenAsTheNextAnswer) {
    WaitRig rig("KV-PX60", 3);
    ASSERT_TRUE(rig.link.Open(false));
    QString text;
    ASSERT_EQ(rig.link.GetKeyText(1, 104, 32, &text), 1);
    EXPECT_EQ(text, "Printer_BT");
    std::uint8_t v = 0;
    ASSERT_EQ(rig.link.GetKey1(1, 106, &v), 1);
    EXPECT_EQ(v, 1);

    rig.link.Close();
    ASSERT_TRUE(rig.shared.LibOpenOrReport());
    rig.printer.update([](SimState& s) { s.keyZone.values["version"] = QByteArray("V2.5\0\0\0\0", 8); });
    EXPECT_EQ(CmdGetVal("\"version\""), "V2.5");
    EXPECT_EQ(CmdGetVal("\"wifi_mode\""), "1");
}

// A drain against a printer that keeps sending: ends at the first read that brings nothing, reads in
// large pieces, and never takes longer than its time bound (plus the one read running when it passes)
// nor reads more than its size bound.
TEST(DrainInputBounds, APrinterThatKeepsSendingCannotHoldTheTool) {
    const struct {
        const char* name;
        int periodMs; // a byte every periodMs
        int maxMs;
    } drips[] = {
        {"a byte every 30 ms", 30, 0},
        {"a byte every 490 ms", 490, 0},
        {"a byte every millisecond", 1, 2 * kDrainLimitMs},
    };
    for (const auto& d : drips) {
        SCOPED_TRACE(d.name);
        for (bool viaLink : {true, false}) {
            WaitRig rig("KV-PX60", 3);
            ASSERT_TRUE(viaLink ? rig.link.Open(false) : rig.shared.LibOpenOrReport());
            rig.port.drip(d.periodMs);
            const std::uint32_t start = rig.clock.tickCount();
            if (viaLink)
                rig.link.DrainInput();
            else
                LibDrainInput(2, false);
            EXPECT_LE(int(rig.clock.tickCount() - start), d.maxMs);
            for (std::size_t capacity : rig.port.capacities)
                EXPECT_EQ(capacity, std::size_t(kDrainPieceBytes));
        }
    }
}

TEST(DrainInputBounds, AFloodIsReadInLargePiecesUpToTheSizeBound) {
    WaitRig rig("KV-PX60", 3);
    ASSERT_TRUE(rig.link.Open(false));
    rig.printer.queueReply(QByteArray(kDrainLimitBytes + 1000, 'F'));
    rig.link.DrainInput();
    EXPECT_EQ(rig.port.capacities.size(), std::size_t(kDrainLimitBytes / kDrainPieceBytes));
    unsigned char rest[2000];
    int count = 0;
    ASSERT_EQ(
        rig.link.Driver->Sdk()->ReadDataNow(rig.link.Driver->Handle, rest, int(sizeof rest), -1, &count), 0);
    EXPECT_EQ(count, 1000);
}

TEST(DrainInputBounds, NothingPendingIsOneReadThatDoesNotWait) {
    WaitRig rig("KV-PX60", 3);
    ASSERT_TRUE(rig.link.Open(false));
    const std::uint32_t start = rig.clock.tickCount();
    rig.link.DrainInput();
    EXPECT_EQ(rig.clock.tickCount(), start);
    ASSERT_EQ(rig.port.requests.size(), 1u);
    EXPECT_EQ(rig.port.requests[0].firstByteMs, 0);
}
} // namespace
