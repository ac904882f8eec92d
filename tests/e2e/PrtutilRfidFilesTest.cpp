// prtutil rfid and prtutil files as a separate process against a JS21R virtual printer served by the
// test: the done-when walk-through, the refusals (status 2, nothing sent) and the failures.
#include "support/PrtutilProcess.h"
#include "support/TcpServedPrinter.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Runs prtutil with a fresh copy of the shipped files, English messages and model JS21R fixed, so
// each test passes only the served printer and the subcommand's own arguments.
PrtutilOutcome prtutil(const TcpServedPrinter& sim, const QStringList& args) {
    ShippedFilesDir files;
    return RunPrtutil(QStringList{"--files-dir", files.path(), "--lang", "1033", "--model", "JS21R", "--port",
                                  sim.descriptor()} +
                      args);
}
} // namespace

// A four-byte write given in lower case is checked by reading it back: the JSON result gives
// verdict ok with the data in upper case, and stderr announces a wait of up to 9 s.
TEST(PrtutilRfid, WriteWithReadBackAndPower) {
    TcpServedPrinter sim(QStringLiteral("JS21R"));
    ASSERT_TRUE(sim.listening);
    const PrtutilOutcome w =
        prtutil(sim, {"--json", "rfid", "write", "0a1b2c3d", "--verify", "--length", "4"});
    EXPECT_EQ(w.exit, 0) << w.err.toStdString();
    EXPECT_TRUE(w.out.contains("\"verdict\":\"ok\"")) << w.out.toStdString();
    EXPECT_TRUE(w.out.contains("\"data\":\"0A1B2C3D\""));
    EXPECT_TRUE(w.err.contains("waiting up to 9 s"));

    // A power of 120 set in one run must be the first line of the settings read by the next run.
    EXPECT_EQ(prtutil(sim, {"rfid", "power", "120"}).exit, 0);
    const PrtutilOutcome s = prtutil(sim, {"rfid", "settings"});
    EXPECT_EQ(s.exit, 0) << s.err.toStdString();
    EXPECT_TRUE(s.out.startsWith("power=120\n")) << s.out.toStdString();
}

// Each argument list is malformed or out of range: an odd number of hex digits, a double quote,
// power 151, RSSI -1 or length 13. Each must end with status 2, and the printer must receive no
// byte at all.
TEST(PrtutilRfid, RefusalsSendNothing) {
    TcpServedPrinter sim(QStringLiteral("JS21R"));
    ASSERT_TRUE(sim.listening);
    for (const QStringList& args :
         {QStringList{"rfid", "write", "0A1"}, QStringList{"rfid", "write", "0A\"B"},
          QStringList{"rfid", "power", "151"}, QStringList{"rfid", "rssi", "-1"},
          QStringList{"rfid", "read", "--length", "13"}})
        EXPECT_EQ(prtutil(sim, args).exit, 2) << args.join(' ').toStdString();
    EXPECT_TRUE(sim.received().isEmpty());
}

TEST(PrtutilRfid, ReadWithoutTagFails) {
    TcpServedPrinter sim(QStringLiteral("JS21R"));
    ASSERT_TRUE(sim.listening);
    // With no tag present the read must fail with status 1 and the reading-failure text.
    sim.printer.update([](SimState& s) { s.rfid.noTag = true; });
    const PrtutilOutcome r = prtutil(sim, {"rfid", "read"});
    EXPECT_EQ(r.exit, 1);
    EXPECT_TRUE(r.err.contains("Reading failed")) << r.err.toStdString();
}

TEST(PrtutilFiles, DownloadListRunDelete) {
    TcpServedPrinter sim(QStringLiteral("JS21R"));
    ASSERT_TRUE(sim.listening);
    // One file goes through download to DRAM, listing, space, run and delete, each a separate run
    // against the same printer, whose state carries over from run to run.
    QTemporaryDir dir;
    const QString path = dir.filePath("label.bas");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\"LABEL.BAS\"\r\nSIZE 40 mm,30 mm\r\nCLS\r\nTEXT 10,10,\"3\",0,1,1,\"HELLO\"\r\nPRINT "
                "1\r\nEOP\r\n");
    }
    const PrtutilOutcome d = prtutil(sim, {"files", "download", path, "--memory", "dram"});
    EXPECT_EQ(d.exit, 0) << d.err.toStdString();
    EXPECT_TRUE(d.err.contains("label.bas 0/0 KiB"));
    const PrtutilOutcome l = prtutil(sim, {"files", "list", "--memory", "dram"});
    // The listed name is LABEL.BAS, the name on the file's first line, though the local file is
    // label.bas.
    EXPECT_EQ(l.out, "LABEL.BAS\n");
    const PrtutilOutcome sp = prtutil(sim, {"--json", "files", "space"});
    EXPECT_TRUE(sp.out.contains("\"totalKB\":4096")) << sp.out.toStdString();
    EXPECT_EQ(prtutil(sim, {"files", "run", "LABEL.BAS"}).exit, 0);
    sim.received();
    ASSERT_FALSE(sim.printer.state().paper.empty());
    // Running the stored file printed one page whose only text line is HELLO, the string of its
    // TEXT command.
    EXPECT_EQ(sim.printer.state().paper.back().lines, QStringList{"HELLO"});
    EXPECT_EQ(prtutil(sim, {"files", "delete", "LABEL.BAS", "--memory", "dram"}).exit, 0);
    sim.received();
    EXPECT_TRUE(sim.printer.state().files.dram.empty());
}

TEST(PrtutilFiles, RefusalsSendNothing) {
    TcpServedPrinter sim(QStringLiteral("JS21R"));
    ASSERT_TRUE(sim.listening);
    // Each is refused with status 2 before any byte goes out: a wildcard name, a name with a
    // double quote, and delete-all with --both or with --yes alone.
    for (const QStringList& args :
         {QStringList{"files", "delete", "*"}, QStringList{"files", "run", "A\"B"},
          QStringList{"files", "delete-all", "--both"}, QStringList{"files", "delete-all", "--yes"}})
        EXPECT_EQ(prtutil(sim, args).exit, 2) << args.join(' ').toStdString();
    EXPECT_TRUE(sim.received().isEmpty());
}
