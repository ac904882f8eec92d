// prtutil params over block printers as a separate process against virtual printers served by the test:
// the GB53 round trip (set, save, load onto a second printer, diff) and the GB56 address.
#include "support/PrtutilProcess.h"
#include "support/TcpServedPrinter.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// The 16-bit sum of every byte but the last two, stored little-endian in those two.
void seal(QByteArray& block) {
    quint16 sum = 0;
    for (qsizetype i = 0; i < block.size() - 2; ++i)
        sum = quint16(sum + static_cast<unsigned char>(block[i]));
    block[block.size() - 2] = char(sum & 0xFF);
    block[block.size() - 1] = char(sum >> 8);
}
bool sealed(QByteArray block) {
    const QByteArray stored = block.right(2);
    seal(block);
    return block.right(2) == stored;
}

PrtutilOutcome prtutil(const TcpServedPrinter& sim, const QString& model, const QStringList& args) {
    ShippedFilesDir files;
    return RunPrtutil(QStringList{"--files-dir", files.path(), "--lang", "1033", "--model", model, "--port",
                                  sim.descriptor()} +
                      args);
}
} // namespace

TEST(PrtutilBlockParams, Gb53SetSaveLoadAndDiffOntoASecondPrinter) {
    TcpServedPrinter first(QStringLiteral("GB53")), second(QStringLiteral("GB53"));
    ASSERT_TRUE(first.listening && second.listening);
    const QByteArray original = first.block();
    const PrtutilOutcome set = prtutil(first, "GB53",
                                       {"params", "set", "serial.baud=5", "ir.protocol=3",
                                        "bt.auto_connect=on", "bt.device_class=Scanner01"});
    ASSERT_EQ(set.exit, 0) << set.err.toStdString();
    QByteArray expected = original;
    expected[4] = 5;
    expected[6] = 3;
    expected[38] = char(0x55);
    expected.replace(39, 15, QByteArray("Scanner01").leftJustified(15, '\0'));
    seal(expected);
    EXPECT_EQ(first.block(), expected);

    QTemporaryDir dir;
    const QString profile = dir.filePath("gb53.ini");
    const PrtutilOutcome save = prtutil(first, "GB53", {"params", "save", profile});
    ASSERT_EQ(save.exit, 0) << save.err.toStdString();
    const PrtutilOutcome before = prtutil(second, "GB53", {"params", "diff", profile});
    EXPECT_EQ(before.exit, 3);
    EXPECT_TRUE(before.out.contains("serial.baud: printer=0 file=5\n")) << before.out.toStdString();
    const PrtutilOutcome load = prtutil(second, "GB53", {"params", "load", profile});
    ASSERT_EQ(load.exit, 0) << load.err.toStdString();
    EXPECT_EQ(second.block(), expected);
    const PrtutilOutcome after = prtutil(second, "GB53", {"params", "diff", profile});
    EXPECT_EQ(after.exit, 0) << after.out.toStdString();
}

TEST(PrtutilBlockParams, Gb56AddressIsStoredAsTwelveDigits) {
    TcpServedPrinter sim(QStringLiteral("GB56"));
    ASSERT_TRUE(sim.listening);
    const PrtutilOutcome set = prtutil(sim, "GB56", {"params", "set", "net.ip=192.168.1.5"});
    ASSERT_EQ(set.exit, 0) << set.err.toStdString();
    EXPECT_EQ(sim.block().mid(77, 12), "192168001005");
    EXPECT_TRUE(sealed(sim.block()));
    EXPECT_EQ(prtutil(sim, "GB56", {"params", "get", "net.ip"}).out, "192.168.1.5\n");
    const PrtutilOutcome bad = prtutil(sim, "GB56", {"params", "set", "net.ip=192.168..5"});
    EXPECT_EQ(bad.exit, 2);
    EXPECT_EQ(sim.block().mid(77, 12), "192168001005");
}
