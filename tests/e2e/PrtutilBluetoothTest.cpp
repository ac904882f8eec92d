// prtutil bt, head-length and the Wi-Fi firmware download as a separate process against a virtual
// printer served by the test. The PIN comes only from standard input and never shows unasked.
#include "support/PrtutilProcess.h"
#include "support/TcpServedPrinter.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
using Outcome = PrtutilOutcome;

// Each run gets its own shipped files folder, the fixed language 1033, the model and the served
// printer's descriptor before the command's own arguments. input is passed as prtutil's standard
// input.
Outcome prtutil(const TcpServedPrinter& sim, const QString& model, const QStringList& args,
                const QByteArray& input = {}) {
    ShippedFilesDir files;
    return RunPrtutil(QStringList{"--files-dir", files.path(), "--lang", "1033", "--model", model, "--port",
                                  sim.descriptor()} +
                          args,
                      input);
}
// The last argument, --pin-stdin, makes the PIN come from standard input. A refusal case drops it
// with mid, leaving the write with no PIN source.
const QStringList kWrite{"bt", "write",      "--state", "on", "--name", "Till 3", "--simple-pairing",
                         "on", "--pin-stdin"};
} // namespace

// The write stores the PIN from standard input in key 105 and never echoes it. A later read prints
// it as asterisks unless --show-pin is given.
TEST(PrtutilBluetooth, WriteThenReadOnKvRk10KeepsThePinMasked) {
    TcpServedPrinter sim(QStringLiteral("KV-RK10"));
    ASSERT_TRUE(sim.listening);
    const Outcome w = prtutil(sim, "KV-RK10", kWrite, "4321\n");
    EXPECT_EQ(w.exit, 0) << w.err.toStdString();
    EXPECT_FALSE(w.out.contains("4321"));
    EXPECT_EQ(sim.key(105), QByteArray("4321"));
    EXPECT_EQ(sim.key(106), QByteArray::fromHex("01"));

    const Outcome r = prtutil(sim, "KV-RK10", {"bt", "read"});
    EXPECT_EQ(r.exit, 0) << r.err.toStdString();
    EXPECT_EQ(r.out,
              "state: on\nname: Till 3\npin: ********\nsimple-pairing: on\napplet: off\nmulti-link: no\n");
    const Outcome shown = prtutil(sim, "KV-RK10", {"bt", "read", "--show-pin"});
    EXPECT_TRUE(shown.out.contains("pin: 4321\n"));
}

// All cases share one printer. Each case must exit with status 2 and add no "setkey" to the bytes
// received since that case began.
TEST(PrtutilBluetooth, RefusalsSendNothingAndExitTwo) {
    TcpServedPrinter sim(QStringLiteral("KV-PX60"));
    ASSERT_TRUE(sim.listening);
    const struct {
        const char* name;
        QString model;
        QStringList args;
        QByteArray input;
    } cases[] = {
        {"pin of three", "KV-PX60", kWrite, "432\n"},
        {"pin not from standard input", "KV-PX60", kWrite.mid(0, kWrite.size() - 1), ""},
        {"restore unconfirmed", "KV-PX60", {"bt", "restore"}, ""},
        {"model without the function", "KV-PX40", {"bt", "read"}, ""},
        {"head length outside the KV-RK10", "KV-PX60", {"head-length"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the bytes after this count are checked, so commands sent by earlier cases are not
        // held against this one.
        const qsizetype before = sim.received().size();
        const Outcome o = prtutil(sim, c.model, c.args, c.input);
        EXPECT_EQ(o.exit, 2) << o.err.toStdString();
        EXPECT_FALSE(sim.received().mid(before).contains("setkey"));
    }
}

TEST(PrtutilBluetooth, HeadLengthAndWifiFirmwareOnKvRk10) {
    TcpServedPrinter sim(QStringLiteral("KV-RK10"));
    ASSERT_TRUE(sim.listening);
    const Outcome h = prtutil(sim, "KV-RK10", {"head-length"});
    EXPECT_EQ(h.exit, 0) << h.err.toStdString();
    // The plain output and the JSON output come from the same printer state, read twice.
    EXPECT_EQ(h.out, "313.56 m\n");
    const Outcome j = prtutil(sim, "KV-RK10", {"--json", "head-length"});
    EXPECT_TRUE(j.out.contains("\"mileage\":12345")) << j.out.toStdString();

    QTemporaryDir dir;
    const QString file = dir.filePath("wifi.bin");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file is 9000 bytes, and the printer must end up with exactly these bytes as its Wi-Fi
    // firmware.
    f.write(QByteArray(9000, 'w'));
    f.close();
    const Outcome d = prtutil(sim, "KV-RK10", {"firmware", "download", file, "--wifi"});
    EXPECT_EQ(d.exit, 0) << d.err.toStdString();
    const QByteArray wire = sim.received();
    // The command that enters Wi-Fi update mode must reach the printer before the pack_length
    // query.
    EXPECT_LT(wire.indexOf("do \"wifi_enter_ota\""), wire.indexOf("getval \"pack_length\""));
    EXPECT_EQ(sim.printer.state().downloads.wifiFirmware, QByteArray(9000, 'w'));
}
