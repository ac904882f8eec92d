/*
 * Tests the RFID tag exchange against in-process virtual printers of two variants, KV-RK10 on CPCL
 * and JS21R on TSPL. The tests cover reply verdicts, checks on typed input, the exact bytes each
 * variant sends, and the message, data and virtual wait of each outcome. They also cover stopping
 * an operation part-way, the power and RSSI settings, and a failed open. Each test builds an
 * RfidRig that binds the installed shared connection to the model's virtual printer. RfidExchange
 * is called without a connection argument, and the tests then read what the printer received and
 * how far the virtual clock moved.
 */
#include "RfidSupport.h"
#include "support/CaseName.h"
#include "tools/RfidExchange.h"

#include <gtest/gtest.h>

using Rfid::ReplyVerdict;
using Rfid::Verdict;

namespace {
// Builds a QByteArray of an exact size, keeping embedded zero bytes that a plain string literal
// would cut off.
QByteArray b(const char* text, int size) {
    return QByteArray(text, size);
}
// Wraps a command in the fixed prefix bytes and CR LF, the framing every expected setval line is
// written with.
QByteArray line(const QByteArray& text) {
    return QByteArray::fromHex("1B1C2620563120") + text + "\r\n";
}
// Language numbers passed to RfidRig for the TSPL and the CPCL model.
constexpr int kTspl = 1, kCpcl = 3;
} // namespace

// WriteTag's verdict from its single read of at most 6 bytes.
struct WriteVerdictCase {
    const char* name;
    QByteArray reply;
    Verdict verdict;
};
class RfidWriteVerdict : public ::testing::TestWithParam<WriteVerdictCase> {};
TEST_P(RfidWriteVerdict, FromReply) {
    // Six-byte replies are compared in any case, two-byte replies only exactly: "OK" gives no
    // verdict, while "OK\0ok\0" succeeds.
    EXPECT_EQ(ReplyVerdict::write(GetParam().reply), GetParam().verdict);
}
// Each case is named from its index and text through CaseName, so a failing reply can be found in
// the output.
INSTANTIATE_TEST_SUITE_P(
    Replies, RfidWriteVerdict,
    ::testing::Values(WriteVerdictCase{"ok ok", b("ok\0ok\0", 6), Verdict::Success},
                      WriteVerdictCase{"OK ok six bytes ignore case", b("OK\0ok\0", 6), Verdict::Success},
                      WriteVerdictCase{"NG NG", b("NG\0NG\0", 6), Verdict::Failure},
                      WriteVerdictCase{"ng Ng six bytes ignore case", b("ng\0Ng\0", 6), Verdict::Failure},
                      WriteVerdictCase{"six other bytes", b("okok\0\0", 6), Verdict::None},
                      WriteVerdictCase{"two bytes ok", "ok", Verdict::Success},
                      WriteVerdictCase{"two bytes OK need exact case", "OK", Verdict::None},
                      WriteVerdictCase{"three bytes NG zero", b("NG\0", 3), Verdict::Failure},
                      WriteVerdictCase{"five bytes error", "error", Verdict::None},
                      WriteVerdictCase{"one byte", "o", Verdict::None},
                      WriteVerdictCase{"nothing", "", Verdict::None}),
    [](const auto& info) { return CaseName(info.index, info.param.name); });

// Read replies that mean failure, and what is shown of the others.
TEST(RfidReadVerdict, FailuresAreExactlyNgZeroAndLowerCaseError) {
    // Only "NG" followed by exactly one zero byte, in either case, or lowercase "error" count as a
    // failed read. "NG" with no zero byte or with two zero bytes does not.
    EXPECT_TRUE(ReplyVerdict::readFailed(b("NG\0", 3)));
    EXPECT_TRUE(ReplyVerdict::readFailed(b("ng\0", 3)));
    EXPECT_TRUE(ReplyVerdict::readFailed("error"));
    EXPECT_FALSE(ReplyVerdict::readFailed("Error"));
    EXPECT_FALSE(ReplyVerdict::readFailed("NG"));
    EXPECT_FALSE(ReplyVerdict::readFailed(b("NG\0\0", 4)));
    EXPECT_EQ(ReplyVerdict::shownData(b("0A1B\0", 5)), "0A1B"); // the end zero is not shown
    // writeRead compares the data read back with the data written, ignoring case, so 0a1b matches
    // 0A1B; "error" counts as a failure, not as no verdict.
    EXPECT_EQ(ReplyVerdict::writeRead(b("0a1b\0", 5), "0A1B"), Verdict::Success);
    EXPECT_EQ(ReplyVerdict::writeRead(b("0A1C\0", 5), "0A1B"), Verdict::None);
    EXPECT_EQ(ReplyVerdict::writeRead("error", "0A1B"), Verdict::Failure);
    EXPECT_TRUE(ReplyVerdict::settingAccepted(b("OK\0", 3)));
    EXPECT_FALSE(ReplyVerdict::settingAccepted(b("NG\0", 3)));
}

// Typed and pasted values: what passes and what is sent.
TEST(RfidInputs, ChecksBeforeAnythingIsSent) {
    // Lengths outside 1 to 12, empty, negative and fractional text are refused; surrounding spaces
    // are trimmed.
    for (const char* bad : {"0", "13", "", "-1", "1.5", "012345"})
        EXPECT_FALSE(Rfid::readLength(bad)) << bad;
    EXPECT_EQ(Rfid::readLength(" 12 "), 12);
    EXPECT_EQ(Rfid::readLength("1"), 1);
    EXPECT_EQ(Rfid::readLength("3"), 3);

    // Tag data comes back in upper case. Odd length, quotes, commas, spaces, letters that are not
    // hex, and 26 digits where 24 pass are all refused.
    EXPECT_EQ(Rfid::tagData("0a1b2c3d"), "0A1B2C3D");
    EXPECT_EQ(Rfid::tagData("ABcd0123000043212222DCBA"), "ABCD0123000043212222DCBA");
    // A paste bypasses the key filter; the data sits in quotes.
    for (const char* bad : {"0A1", "", "0A\"B", "0A1B,w", "GG", "0A1B2C3D4E5F6A7B8C9D0E1F22", "0A 1B"})
        EXPECT_FALSE(Rfid::tagData(bad)) << bad;

    // Settings are trimmed and must be plain decimal digits within the given maximum: power
    // accepts 150 but not 151, and RSSI accepts 255 but not 256.
    EXPECT_EQ(Rfid::decimalSetting(" 150 ", Rfid::kMaxPower), "150");
    EXPECT_EQ(Rfid::decimalSetting("0", Rfid::kMaxPower), "0");
    EXPECT_EQ(Rfid::decimalSetting("255", Rfid::kMaxRssi), "255");
    for (const char* bad : {"151", "-1", "+5", "1e2", "", "12\""})
        EXPECT_FALSE(Rfid::decimalSetting(bad, Rfid::kMaxPower)) << bad;
    EXPECT_FALSE(Rfid::decimalSetting("256", Rfid::kMaxRssi));

    // lengthHint halves an even-length hex string, so four digits give 2; an odd length gives
    // nothing.
    EXPECT_EQ(Rfid::lengthHint("0A1B"), 2);
    EXPECT_FALSE(Rfid::lengthHint("0A1"));
    // Plain substitution: a "%" of the text (or of an argument) is no format.
    EXPECT_EQ(Rfid::fillPlaceholders("%s to %s %d%%", {"0", "%s150"}), "0 to %s150 %d%%");
}

// The bytes of a 12-byte read per variant: KV-RK10 has no preamble and the CPCL trailer, JS21R the
// CLS preamble and nothing after.
TEST(RfidBytes, ReadPerVariant) {
    // Both variants begin with this same do line, and the setval asks for 12 bytes.
    const QByteArray doPrint = QByteArray::fromHex("1B1C2620563120") + "do \"rfid_print\"\r\n";
    const QByteArray setval = line("setval \"rfid_wr\" \"r,h,2,1,12\"");
    {
        RfidRig rig("KV-RK10", kCpcl);
        const auto out = RfidExchange::readTag(RfidVariant::of("KV-RK10"), 12);
        // KV-RK10 adds the CPCL print trailer after the setval, and message 142 comes with the
        // tag's data read back.
        EXPECT_EQ(rig.printer.received(), doPrint + setval + "! 0 200 200 240 1\r\nPRINT\r\n");
        EXPECT_EQ(out.message, 142);
        EXPECT_EQ(out.data, "E28011606000020A1B2C3D4E");
    }
    {
        RfidRig rig("JS21R", kTspl);
        const auto out = RfidExchange::readTag(RfidVariant::of("JS21R"), 12);
        EXPECT_EQ(rig.printer.received(), doPrint + "CLS\r\n" + setval);
        EXPECT_EQ(out.message, 142);
    }
}

// Write and read: one setval, or (KV-RK10) a write and a read, and the trailer only after the 3-s wait.
TEST(RfidBytes, WriteAndReadPerVariant) {
    {
        RfidRig rig("JS21R", kTspl);
        const auto out = RfidExchange::writeAndReadTag(RfidVariant::of("JS21R"), 4, "0A1B2C3D");
        // JS21R writes and reads with a single setval that carries both the length and the data.
        EXPECT_TRUE(rig.printer.received().endsWith(line("setval \"rfid_wr\" \"s,h,2,1,4,0A1B2C3D\"")));
        EXPECT_EQ(out.message, 144);
        EXPECT_EQ(out.data, "0A1B2C3D");
    }
    {
        RfidRig rig("KV-RK10", kCpcl);
        std::uint32_t trailerAt = 0;
        const std::uint32_t start = rig.clock.tickCount();
        // Records the virtual time of the first sleep after PRINT has arrived, so the trailer's
        // timing can be measured from start.
        rig.clock.onSleep = [&](std::uint32_t now) {
            if (!trailerAt && rig.printer.received().endsWith("PRINT\r\n")) trailerAt = now;
        };
        const auto out = RfidExchange::writeAndReadTag(RfidVariant::of("KV-RK10"), 4, "0A1B2C3D");
        EXPECT_TRUE(rig.printer.received().contains(line("setval \"rfid_wr\" \"w,h,2,1,0A1B2C3D\"") +
                                                    line("setval \"rfid_wr\" \"r,h,2,1,4\"") +
                                                    "! 0 200 200 240 1\r\nPRINT\r\n"));
        EXPECT_GE(trailerAt - start, 3000u);
        EXPECT_EQ(out.message, 144);
        // The virtual printer's tag now begins with the data written.
        EXPECT_EQ(rig.state().rfid.tag.left(8), "0A1B2C3D");
    }
}

// The outcome of each tag operation for each way the reader answers, and the virtual time it took.
enum class Op { Read, Write, WriteRead };
struct OutcomeCase {
    const char* name;
    Op op;
    const char* fault; // "", "no-tag", "error", "mismatch", "silent", "delay"
    int delayMs;
    int message;
    bool errorBox;
    const char* data;
    int minMs, maxMs; // virtual time spent
};
class RfidOutcome : public ::testing::TestWithParam<OutcomeCase> {};
TEST_P(RfidOutcome, MessageDataAndWait) {
    const OutcomeCase& c = GetParam();
    RfidRig rig("JS21R", kTspl);
    const QByteArray fault(c.fault);
    // Each fault text sets the simulated reader's flags; "delay" only sets delayMs, and "silent"
    // makes the printer send no reply instead.
    rig.printer.update([&](SimState& s) {
        s.rfid.noTag = fault == "no-tag";
        s.rfid.error = fault == "error";
        s.rfid.mismatch = fault == "mismatch";
        s.rfid.delayMs = c.delayMs;
    });
    if (fault == "silent") rig.printer.setFault(VirtualPrinter::Fault::NoReply);
    const RfidVariant v = RfidVariant::of("JS21R");
    const std::uint32_t start = rig.clock.tickCount();
    const RfidExchange::Outcome out = c.op == Op::Read    ? RfidExchange::readTag(v, 4)
                                      : c.op == Op::Write ? RfidExchange::writeTag(v, "0A1B2C3D")
                                                          : RfidExchange::writeAndReadTag(v, 4, "0A1B2C3D");
    const std::uint32_t spent = rig.clock.tickCount() - start;
    EXPECT_TRUE(out.open.ok);
    EXPECT_EQ(out.message, c.message);
    EXPECT_EQ(out.errorBox, c.errorBox);
    EXPECT_EQ(out.data, QString::fromLatin1(c.data));
    // The time bounds separate the waits. A read waits 1 s and then up to 5 s more, so an answer
    // at 5.9 s is taken and one at 6.2 s is not. A write-and-read waits 3 s and then up to 6 s, so
    // an answer at 8.9 s is taken.
    EXPECT_GE(spent, std::uint32_t(c.minMs));
    EXPECT_LE(spent, std::uint32_t(c.maxMs));
    // Whatever the outcome, the printer object is released afterwards.
    EXPECT_EQ(rig.shared.LibHandle(), nullptr); // released
}
// A write with an error and a silent write both give 145 with no error box, so a write without a
// verdict looks the same either way.
INSTANTIATE_TEST_SUITE_P(
    Answers, RfidOutcome,
    ::testing::Values(
        OutcomeCase{"read", Op::Read, "", 0, 142, false, "E2801160", 1000, 1100},
        OutcomeCase{"read no tag", Op::Read, "no-tag", 0, 141, true, "", 1000, 1100},
        OutcomeCase{"read error", Op::Read, "error", 0, 141, true, "", 1000, 1100},
        OutcomeCase{"read silent waits 1 s then 5 s", Op::Read, "silent", 0, 141, true, "", 6000, 6100},
        OutcomeCase{"read answer at 5.9 s", Op::Read, "delay", 5900, 142, false, "E2801160", 5900, 6000},
        OutcomeCase{"read answer at 6.2 s too late", Op::Read, "delay", 6200, 141, true, "", 6000, 6100},
        OutcomeCase{"write", Op::Write, "", 0, 144, false, "", 3000, 3100},
        OutcomeCase{"write no tag", Op::Write, "no-tag", 0, 143, false, "", 3000, 3100},
        OutcomeCase{"write error no verdict", Op::Write, "error", 0, 145, false, "", 3000, 3100},
        OutcomeCase{"write silent no verdict", Op::Write, "silent", 0, 145, false, "", 3000, 3100},
        OutcomeCase{"write and read", Op::WriteRead, "", 0, 144, false, "0A1B2C3D", 3000, 3100},
        OutcomeCase{"write and read no tag", Op::WriteRead, "no-tag", 0, 143, false, "", 3000, 3100},
        OutcomeCase{"write and read error", Op::WriteRead, "error", 0, 143, false, "", 3000, 3100},
        OutcomeCase{"write and read mismatch", Op::WriteRead, "mismatch", 0, 145, false, "1A1B2C3D", 3000,
                    3100},
        OutcomeCase{"write and read silent 3 s then 6 s", Op::WriteRead, "silent", 0, 145, false, "", 9000,
                    9100},
        OutcomeCase{"write and read answer at 8.9 s", Op::WriteRead, "delay", 8900, 144, false, "0A1B2C3D",
                    8900, 9000}),
    [](const auto& info) { return CaseName(info.index, info.param.name); });

// A stop asked during a tag operation's wait ends it at the next step: no verdict, no message, the port
// released; the reader's late answer is not taken for a result.
TEST(RfidStop, EndsATagOperationAtItsNextWaitStep) {
    for (const Op op : {Op::Read, Op::Write, Op::WriteRead}) {
        SCOPED_TRACE(int(op));
        RfidRig rig("JS21R", kTspl);
        const RfidVariant v = RfidVariant::of("JS21R");
        const std::uint32_t start = rig.clock.tickCount();
        // The stop check turns true once 500 virtual ms have passed, which falls inside the first
        // wait of each of the three operations.
        const RfidExchange::StopCheck stopped = [&] { return rig.clock.tickCount() - start >= 500; };
        const RfidExchange::Outcome out = op == Op::Read ? RfidExchange::readTag(v, 4, stopped)
                                          : op == Op::Write
                                              ? RfidExchange::writeTag(v, "0A1B2C3D", stopped)
                                              : RfidExchange::writeAndReadTag(v, 4, "0A1B2C3D", stopped);
        EXPECT_TRUE(out.open.ok);
        EXPECT_TRUE(out.stopped);
        EXPECT_EQ(out.message, 0);
        EXPECT_TRUE(out.data.isEmpty());
        // Ending before kReadSettleMs shows the operation left at its next wait step rather than
        // finishing the wait.
        EXPECT_LT(rig.clock.tickCount() - start, std::uint32_t(RfidExchange::kReadSettleMs));
        EXPECT_EQ(rig.shared.LibHandle(), nullptr);
    }
}

// Power and RSSI: the value as typed, the reader's "ok" (any case) or not; read back with the version
// only where the model has one.
TEST(RfidSettings, WriteReadBackAndCalibrate) {
    RfidRig rig("KV-RK10", kCpcl);
    // An accepted setting gives message 144; the same write to a silent printer gives 148.
    EXPECT_EQ(RfidExchange::writeSetting(RfidExchange::Setting::Power, "120").message, 144);
    EXPECT_EQ(RfidExchange::writeSetting(RfidExchange::Setting::Rssi, "200").message, 144);
    // The value goes out exactly as typed, in a setval line for the power-level key.
    EXPECT_TRUE(rig.printer.received().contains(line("setval \"rfid_power_level\" \"120\"")));
    const auto s = RfidExchange::readSettings(RfidVariant::of("KV-RK10"));
    EXPECT_EQ(s.power, "120");
    EXPECT_EQ(s.rssi, "200");
    EXPECT_EQ(s.version, "R1.0");
    // Calibration goes out as a do command, which the virtual printer records in its key zone.
    EXPECT_EQ(RfidExchange::calibrate().message, 149);
    EXPECT_TRUE(rig.state().keyZone.doCommands.contains("rfid_calibrate"));

    rig.printer.setFault(VirtualPrinter::Fault::NoReply);
    EXPECT_EQ(RfidExchange::writeSetting(RfidExchange::Setting::Power, "20").message, 148);
}

TEST(RfidSettings, NoVersionOutsideItsList) {
    RfidRig rig("JS21R", kTspl);
    EXPECT_TRUE(RfidExchange::readSettings(RfidVariant::of("JS21R")).version.isEmpty());
    // JS21R is not in the version list, so no get of rfid_version is sent at all.
    EXPECT_FALSE(rig.state().keyZone.getVals.contains("rfid_version"));
}

// A failed open ends the operation before anything is sent.
TEST(RfidFrame, FailedOpenSendsNothing) {
    RfidRig rig("JS21R", kTspl);
    // BusyPort makes the open fail, and readTag returns before writing anything: no message, and
    // nothing received.
    rig.printer.setFault(VirtualPrinter::Fault::BusyPort);
    const auto out = RfidExchange::readTag(RfidVariant::of("JS21R"), 12);
    EXPECT_FALSE(out.open.ok);
    EXPECT_EQ(out.message, 0);
    EXPECT_TRUE(rig.printer.received().isEmpty());
}

// The six variant lists: KV-RK10 in five, the print-preamble list empty.
TEST(RfidVariants, Rk10InFiveListsPrintPreambleInNone) {
    const RfidVariant rk = RfidVariant::of("KV-RK10");
    // KV-RK10 is in every list except the print-preamble one; JS21R is in none of them, and its
    // preamble is CLS.
    EXPECT_TRUE(rk.noPreamble && rk.cpclStart && rk.printAfter && rk.splitWrite && rk.version);
    EXPECT_FALSE(rk.printPreamble);
    const RfidVariant js = RfidVariant::of("JS21R");
    EXPECT_FALSE(js.noPreamble || js.printPreamble || js.cpclStart || js.printAfter || js.splitWrite ||
                 js.version);
    EXPECT_EQ(Rfid::preamble(js), "CLS\r\n");
}
