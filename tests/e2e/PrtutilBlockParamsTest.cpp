// prtutil params over block printers as a separate process against virtual printers served by the test:
// the GB53 round trip (set, save, load onto a second printer, diff) and the GB56 address.
#include "support/PrtsimProcess.h"
#include "support/PrtutilProcess.h"
#include "support/TcpServedPrinter.h"

#include <QFile>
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
    EXPECT_TRUE(before.out.contains("serial.baud: printer=9600 file=4800\n")) << before.out.toStdString();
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

namespace {
// Plants a block on the printer as `block write` does, from its hex.
bool plant(const TcpServedPrinter& sim, const QString& model, QByteArray block, const QTemporaryDir& dir) {
    seal(block);
    QFile hex(dir.filePath("planted.hex"));
    if (!hex.open(QIODevice::WriteOnly)) return false;
    hex.write(block.toHex(' ') + "\n");
    hex.close();
    return prtutil(sim, model, {"block", "write", hex.fileName()}).exit == 0;
}
} // namespace

// Values as the GB53 form shows them: set by the item's text, stored as its code, shown by its text; a
// stored code the form shows as another item's is printed as that item, with a note, and is no difference.
TEST(PrtutilBlockParams, Gb53ValuesInTheFormsWords) {
    TcpServedPrinter sim(QStringLiteral("GB53"));
    ASSERT_TRUE(sim.listening);
    const PrtutilOutcome set = prtutil(
        sim, "GB53", {"params", "set", "serial.baud=4800", "serial.parity=even", "text.codepage=PC850"});
    ASSERT_EQ(set.exit, 0) << set.err.toStdString();
    EXPECT_EQ(sim.block()[4], 5);
    EXPECT_EQ(sim.block()[59], 9);
    EXPECT_EQ(sim.block()[37], 2);
    const PrtutilOutcome show = prtutil(sim, "GB53", {"params", "show"});
    EXPECT_TRUE(show.out.contains("serial.baud=4800\n")) << show.out.toStdString();
    EXPECT_TRUE(show.out.contains("serial.parity=EVEN\n"));
    EXPECT_TRUE(show.out.contains("serial.stop_bits=1\n"));

    const PrtutilOutcome list = prtutil(sim, "GB53", {"--json", "params", "list", "--verbose"});
    EXPECT_TRUE(list.out.contains("\"form\":\"gb53\"")) << list.out.toStdString();
    EXPECT_TRUE(list.out.contains("\"class\":\"T_frmParaSet_GB53\""));
    EXPECT_TRUE(list.out.contains("4800 (5), 9600 (0)"));

    QTemporaryDir dir;
    QByteArray odd = sim.block();
    odd[4] = 7;  // no item has 7: the form shows "4800" and writes 5
    odd[59] = 3; // no parity item has 3: the form selects nothing and keeps it
    ASSERT_TRUE(plant(sim, "GB53", odd, dir));
    const PrtutilOutcome get = prtutil(sim, "GB53", {"params", "get", "serial.baud", "serial.parity"});
    EXPECT_EQ(get.out, "4800\n#3\n");
    EXPECT_TRUE(
        get.err.contains("serial.baud: the printer stores 7, which the form shows as 4800 and writes as 5"))
        << get.err.toStdString();
    EXPECT_FALSE(get.err.contains("serial.parity:"));
    const QString profile = dir.filePath("odd.ini");
    ASSERT_EQ(prtutil(sim, "GB53", {"params", "save", profile}).exit, 0);
    const PrtutilOutcome diff = prtutil(sim, "GB53", {"params", "diff", profile});
    EXPECT_EQ(diff.exit, 0) << diff.out.toStdString();
    const PrtutilOutcome load = prtutil(sim, "GB53", {"params", "load", profile});
    EXPECT_EQ(load.exit, 0) << load.err.toStdString();
    EXPECT_EQ(sim.block()[4], 7); // nothing differed, nothing was written
}

// A profile written before values were the form's words holds named items as codes, and loads as it did.
TEST(PrtutilBlockParams, AProfileOfVersionOneHoldsCodes) {
    TcpServedPrinter sim(QStringLiteral("GB53"));
    ASSERT_TRUE(sim.listening);
    QTemporaryDir dir;
    QFile old(dir.filePath("old.ini"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("[Profile]\nForm=T_frmParaSet_GB53\nModel=GB53\nVersion=1\n\n[Parameters]\n"
              "serial.baud=5\nserial.stop_bits=1\nserial.data_bits=2\n");
    old.close();
    const PrtutilOutcome diff = prtutil(sim, "GB53", {"params", "diff", old.fileName()});
    EXPECT_EQ(diff.exit, 3);
    EXPECT_TRUE(diff.out.contains("serial.stop_bits: printer=1 file=2\n")) << diff.out.toStdString();
    ASSERT_EQ(prtutil(sim, "GB53", {"params", "load", old.fileName()}).exit, 0);
    EXPECT_EQ(sim.block()[4], 5);
    EXPECT_EQ(sim.block()[60], 1); // code 1: two stop bits
    EXPECT_EQ(sim.block()[58], 2); // code 2: seven data bits
    EXPECT_EQ(prtutil(sim, "GB53", {"params", "diff", old.fileName()}).exit, 0);
}

// The GB54 asks "font_language" before anything else, as its form does, and offers the fonts of the reply.
TEST(PrtutilBlockParams, Gb54FontsFollowTheFontLanguageReply) {
    PrtsimProcess sim(QStringLiteral("GB54"));
    ASSERT_NE(sim.port(), 0) << sim.firstLine().toStdString();
    ShippedFilesDir files;
    const auto run = [&](const QStringList& args) {
        return RunPrtutil(QStringList{"--files-dir", files.path(), "--lang", "1033", "--model", "GB54",
                                      "--port", QStringLiteral("NET,127.0.0.1:%1").arg(sim.port())} +
                          args);
    };
    ASSERT_EQ(run({"setval", "font_language", "7"}).exit, 0);
    const PrtutilOutcome unknown = run({"params", "set", "text.english_font=12x24"});
    EXPECT_EQ(unknown.exit, 2);
    EXPECT_TRUE(unknown.err.contains("reply \"7\" to \"font_language\" gives no fonts"))
        << unknown.err.toStdString();

    ASSERT_EQ(run({"setval", "font_language", "4"}).exit, 0);
    const PrtutilOutcome list = run({"params", "list"});
    EXPECT_TRUE(list.out.contains("text.english_font\t\t12x24 (12)\n")) << list.out.toStdString();
    const PrtutilOutcome set = run({"params", "set", "text.english_font=12x24"});
    ASSERT_EQ(set.exit, 0) << set.err.toStdString();
    QTemporaryDir dir;
    ASSERT_EQ(run({"block", "read", "--out", dir.filePath("block.hex")}).exit, 0);
    QFile hex(dir.filePath("block.hex"));
    ASSERT_TRUE(hex.open(QIODevice::ReadOnly));
    const QByteArray block = QByteArray::fromHex(hex.readAll());
    ASSERT_GT(block.size(), 82);
    EXPECT_EQ(block[65], 12);
    EXPECT_EQ(block[82], 24);
}
