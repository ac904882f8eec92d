/*
 * Checks the simulated printer on its own. Bytes delivered in any split are kept whole in
 * received() and cut into a command list, where commands the parser knows change the printer's
 * state and the rest are kept as raw runs. Replies come from built-in status answers, from
 * patterns set with replyOn or from queueReply. They leave through fetch, which the faults can
 * drop, cut short or delay, and a fault can also refuse the connection. The fixture gives each
 * test the GB5-II profile, a clock held in `now` and an open connection, and the last test checks
 * the saved state file of key numbers and values.
 */
#include "VirtualPrinter.h"
#include "ModelProfile.h"
#include "StateFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// With an end byte of -1 it takes all that is ready, up to 256 bytes; with 0 it stops after the
// first zero byte, as the scripted-reply test shows.
QByteArray fetchAll(VirtualPrinter& p, int endByte = -1) {
    unsigned char buf[256];
    const std::size_t n = p.fetch(buf, sizeof buf, endByte);
    return QByteArray(reinterpret_cast<char*>(buf), qsizetype(n));
}

void send(VirtualPrinter& p, const QByteArray& bytes) {
    p.deliver(reinterpret_cast<const unsigned char*>(bytes.constData()), std::size_t(bytes.size()));
}

class VirtualPrinterTest : public ::testing::Test {
protected:
    // The printer's clock; LateReply's delay counts in its units (199 is too early, 200 on time).
    std::uint32_t now = 5000;
    // GB5-II must be among the profiles, since the lookup's result is dereferenced.
    VirtualPrinter printer{*findProfile("GB5-II")};
    void SetUp() override {
        printer.setTimeSource([this] { return now; });
        ASSERT_TRUE(printer.acceptConnection());
    }
};

TEST_F(VirtualPrinterTest, RecordsCommandsAndRawBytesAcrossSplitDeliveries) {
    // ESC and FS p are split across deliveries, so the parser must hold an unfinished command
    // until its last byte arrives; ESC a's argument 0x31 sets alignment 1.
    send(printer, QByteArray("AB\x1B", 3));
    send(printer, QByteArray("\x61\x31"
                             "CD\x1C\x70\x02",
                             7));
    send(printer, QByteArray("\x00", 1));
    EXPECT_EQ(printer.received(), QByteArray("AB\x1B\x61\x31"
                                             "CD\x1C\x70\x02\x00",
                                             11));
    const auto cmds = printer.commands();
    ASSERT_EQ(cmds.size(), 4u);
    EXPECT_EQ(cmds[0].kind, "raw");
    EXPECT_EQ(cmds[0].bytes, "AB");
    EXPECT_EQ(cmds[1].kind, "ESC a");
    EXPECT_EQ(cmds[2].bytes, "CD");
    EXPECT_EQ(cmds[3].kind, "FS p");
    EXPECT_EQ(printer.state().esc.alignment, 1);
    EXPECT_EQ(printer.state().esc.printed, QStringList({"FS p 2 0"}));
}

TEST_F(VirtualPrinterTest, DecodesFsqColumnFormat) {
    // One image 1 x 1 byte (8 x 8 dots): column 0 is 0x80 (top dot), column 7 is 0xFF (full column).
    QByteArray fsq("\x1C\x71\x01\x01\x00\x01\x00", 7);
    // Column 6 is 0x01, so only its bottom dot (6, 7) is set.
    fsq += QByteArray("\x80\x00\x00\x00\x00\x00\x01\xFF", 8);
    send(printer, fsq);
    const auto images = printer.state().esc.nvBitImages;
    ASSERT_EQ(images.size(), 1u);
    const SimRaster& r = images[0];
    ASSERT_EQ(r.width, 8);
    ASSERT_EQ(r.height, 8);
    EXPECT_TRUE(r.dot(0, 0));
    EXPECT_FALSE(r.dot(0, 1));
    EXPECT_TRUE(r.dot(6, 7));
    EXPECT_FALSE(r.dot(6, 6));
    for (int y = 0; y < 8; ++y)
        EXPECT_TRUE(r.dot(7, y));
    EXPECT_EQ(printer.commands().back().kind, "FS q");
}

TEST_F(VirtualPrinterTest, DecodesNvGraphicsRasterRows) {
    // GS ( L define, key "K1", 10 x 2 dots: rows of 2 bytes, MSB left.
    QByteArray params("\x30\x43\x30"
                      "K1"
                      "\x01\x0A\x00\x02\x00\x31",
                      11);
    // Row 0 is C0 40: dots 0 and 1, then 0x40 in the second byte is dot 8 + 1 = 9; row 1 is 00 80:
    // dot 8.
    params += QByteArray("\xC0\x40\x00\x80", 4);
    QByteArray cmd("\x1D\x28\x4C", 3);
    // pL, pH: the parameter length, 15, low byte first; the low byte alone carries it below 256.
    cmd += char(params.size());
    cmd += char(0);
    send(printer, cmd + params);
    const auto graphics = printer.state().esc.nvGraphics;
    ASSERT_EQ(graphics.count("K1"), 1u);
    const SimRaster& g = graphics.at("K1");
    EXPECT_EQ(g.width, 10);
    EXPECT_TRUE(g.dot(0, 0));
    EXPECT_TRUE(g.dot(1, 0));
    EXPECT_TRUE(g.dot(9, 0));
    EXPECT_FALSE(g.dot(2, 0));
    EXPECT_TRUE(g.dot(8, 1));
}

TEST_F(VirtualPrinterTest, AnswersTheRealTimeStatusRequest) {
    // Two status requests, two one-byte answers in order.
    send(printer, QByteArray("\x10\x04\x01\x10\x04\x02", 6));
    EXPECT_EQ(fetchAll(printer), QByteArray("\x16\x12", 2));
    send(printer, QByteArray("\x10\x04\x09", 3)); // not a status request: raw bytes, no reply
    EXPECT_EQ(fetchAll(printer), "");
    EXPECT_EQ(printer.commands().back().kind, "raw");
}

TEST_F(VirtualPrinterTest, ScriptedRepliesOnceOrRepeatedly) {
    // Without the third argument a reply fires once, so the second ZZZCR gets none; a pattern may
    // span deliveries.
    printer.replyOn("ZZZCR", "BLOCK");
    printer.replyOn("?", "!", true);
    send(printer, "xxZZZ");
    EXPECT_EQ(fetchAll(printer), "");
    send(printer, "CR\n");
    EXPECT_EQ(fetchAll(printer), "BLOCK");
    send(printer, "ZZZCR?");
    EXPECT_EQ(fetchAll(printer), "!");
    send(printer, "?");
    EXPECT_EQ(fetchAll(printer), "!");
    printer.queueReply(QByteArray("a\0b", 3));
    EXPECT_EQ(fetchAll(printer, 0), QByteArray("a\0", 2));
    EXPECT_EQ(fetchAll(printer, 0), "b");
}

TEST_F(VirtualPrinterTest, Faults) {
    // The queued reply is lost, not held back.
    printer.setFault(VirtualPrinter::Fault::NoReply);
    printer.queueReply("lost");
    EXPECT_EQ(fetchAll(printer), "");

    printer.setFault(VirtualPrinter::Fault::PartialReply, 3);
    printer.queueReply("0123456");
    EXPECT_EQ(fetchAll(printer), "012");
    // Without a count, four bytes give two.
    printer.setFault(VirtualPrinter::Fault::PartialReply);
    printer.queueReply("0123");
    EXPECT_EQ(fetchAll(printer), "01");

    printer.setFault(VirtualPrinter::Fault::LateReply, 200);
    printer.queueReply("late");
    now += 199;
    EXPECT_EQ(fetchAll(printer), "");
    now += 1;
    EXPECT_EQ(fetchAll(printer), "late");

    // A scripted request drops the link before its reply; later bytes are not recorded.
    printer.setFault(VirtualPrinter::Fault::DropConnection);
    printer.replyOn("x", "never");
    send(printer, "x");
    EXPECT_FALSE(printer.connected());
    EXPECT_EQ(fetchAll(printer), "");
    send(printer, "ignored while disconnected");
    EXPECT_EQ(printer.received().right(1), "x");

    printer.setFault(VirtualPrinter::Fault::BusyPort);
    EXPECT_FALSE(printer.acceptConnection());
    printer.setFault(VirtualPrinter::Fault::None);
    EXPECT_TRUE(printer.acceptConnection());
}

TEST(SimStateFile, RoundTripsAndRejectsGarbage) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/state.txt";
    std::map<int, QByteArray> keys{{312, QByteArray("\x01", 1)}, {104, "PX40"}};
    QString error;
    std::map<int, QByteArray> loaded;
    ASSERT_TRUE(loadState(path, &loaded, &error)); // missing file: empty state
    EXPECT_TRUE(loaded.empty());
    ASSERT_TRUE(saveState(path, keys, &error)) << error.toStdString();
    ASSERT_TRUE(loadState(path, &loaded, &error)) << error.toStdString();
    EXPECT_EQ(loaded, keys);

    // No '=', a key that is not a number, a value that is not hex, and a key as large as 70000 are
    // each refused, naming the line.
    for (const char* bad : {"312\n", "abc=01\n", "312=0g\n", "70000=01\n"}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bad);
        f.close();
        EXPECT_FALSE(loadState(path, &loaded, &error)) << bad;
        EXPECT_TRUE(error.contains("line 1"));
    }
}
} // namespace
