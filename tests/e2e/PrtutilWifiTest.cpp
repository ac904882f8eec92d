// prtutil wifi as a separate process against a virtual printer served by the test: the frames of a
// write, the listing of a read, and the refusals that send nothing. The password never shows.
#include "support/PrtutilProcess.h"
#include "support/TcpServedPrinter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
const QByteArray kPrefix("\x1B\x1C\x26\x20\x56\x31\x20", 7);
const QByteArray kPassword("secret12");

using Outcome = PrtutilOutcome;

Outcome prtutil(const TcpServedPrinter& sim, const QString& model, const QStringList& args,
                const QByteArray& input = {}) {
    ShippedFilesDir files;
    return RunPrtutil(QStringList{"--files-dir", files.path(), "--lang", "1033", "--model", model, "--port",
                                  sim.descriptor()} +
                          args,
                      input);
}

QByteArray setkey(const char* keyLowHigh, const QByteArray& value) {
    return kPrefix + "setkey\r\n" + QByteArray::fromHex("01") + QByteArray::fromHex(keyLowHigh) +
           char(value.size()) + value;
}
QByteArray field(const QByteArray& text) {
    return text + QByteArray(32 - text.size(), '\0');
}
const QStringList kStation{
    "wifi", "write", "--mode",       "sta",       "--ssid",      "Office",          "--dhcp",
    "off",  "--ip",  "192.168.1.10", "--gateway", "192.168.1.1", "--password-stdin"};
} // namespace

// The standard dialog's station write on the KV-PX60: state and mode, name, DHCP off, the addresses
// reversed, the password from standard input; then saved and reset. A read lists it, password masked.
TEST(PrtutilWifi, StationWriteOnStandardDialogSendsTheKeysAndReadsBackMasked) {
    TcpServedPrinter sim(QStringLiteral("KV-PX60"));
    ASSERT_TRUE(sim.listening);
    const Outcome w = prtutil(sim, "KV-PX60", kStation, kPassword + "\n");
    EXPECT_EQ(w.exit, 0) << w.err.toStdString();
    EXPECT_EQ(w.out, "Settings saved\n");

    const QByteArray wire = sim.received();
    const QByteArray keys =
        setkey("7800", QByteArray::fromHex("01")) + setkey("7C00", field("Office")) +
        setkey("8200", QByteArray::fromHex("00")) + setkey("8100", QByteArray::fromHex("0A01A8C0")) +
        setkey("8500", QByteArray::fromHex("0101A8C0")) + setkey("7D00", field(kPassword));
    EXPECT_TRUE(wire.contains(keys)) << wire.toHex(' ').toStdString();
    EXPECT_TRUE(wire.endsWith(kPrefix + "do \"reset_printer\"\r\n"));
    EXPECT_EQ(sim.key(125), field(kPassword));

    const Outcome r = prtutil(sim, "KV-PX60", {"wifi", "read"});
    EXPECT_EQ(r.exit, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("dialog: wifi-standard\nstate: on\nmode: sta\nsta.ssid: Office\n"
                                 "sta.dhcp: off\nsta.ip: 192.168.1.10\nsta.gateway: 192.168.1.1\n"
                                 "sta.password: ********\n"))
        << r.out.toStdString();
    const Outcome j = prtutil(sim, "KV-PX60", {"--json", "wifi", "read"});
    EXPECT_TRUE(j.out.contains("\"sta.password\":\"********\"")) << j.out.toStdString();
    for (const Outcome* o : {&w, &r, &j}) {
        EXPECT_FALSE(o->out.contains(kPassword));
        EXPECT_FALSE(o->err.contains(kPassword));
    }
}

// Refusals before anything is written: usage status 2 with the check's or the option's message, and no
// setkey on the wire.
struct RefusalCase {
    const char* name;
    QStringList args;
    QByteArray input;
    QByteArray message;
};

class PrtutilWifiRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(PrtutilWifiRefusal, SendsNothing) {
    TcpServedPrinter sim(QStringLiteral("KV-PX60"));
    ASSERT_TRUE(sim.listening);
    const Outcome o =
        prtutil(sim, "KV-PX60", QStringList{"wifi", "write"} + GetParam().args, GetParam().input);
    EXPECT_EQ(o.exit, 2);
    EXPECT_TRUE(o.err.contains(GetParam().message)) << o.err.toStdString();
    EXPECT_FALSE(sim.received().contains("setkey"));
}

const RefusalCase kRefusals[] = {
    {"BadStationAddress",
     {"--mode", "sta", "--ssid", "Office", "--dhcp", "off", "--ip", "192.168.1", "--password-stdin"},
     kPassword + "\n",
     "The IP address is not valid"},
    {"NoPasswordGiven", {"--mode", "sta", "--ssid", "Office", "--dhcp", "on"}, {}, "prtutil: "},
    {"NoModeChosen", {"--state", "on"}, {}, "prtutil: Please select Wi-Fi mode"},
    {"DhcpInAccessPointMode",
     {"--mode", "ap", "--ssid", "Office", "--dhcp", "on"},
     {},
     "--dhcp is not a setting here"},
    {"OffWithOtherSettings",
     {"--state", "off", "--ssid", "Office"},
     {},
     "--state off takes no other setting"},
};
INSTANTIATE_TEST_SUITE_P(Checks, PrtutilWifiRefusal, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// The KV-RK10's scan: one "SSID<TAB>AUTH" line per network; other models' dialogs have no scan.
TEST(PrtutilWifi, ScanListsTheNetworksOfTheKvRk10) {
    TcpServedPrinter sim(QStringLiteral("KV-RK10"));
    ASSERT_TRUE(sim.listening);
    const Outcome o = prtutil(sim, "KV-RK10", {"wifi", "scan"});
    EXPECT_EQ(o.exit, 0) << o.err.toStdString();
    EXPECT_EQ(o.out, "Office\t3\nGuest\t0\nLager 2\t4\n");

    TcpServedPrinter px60(QStringLiteral("KV-PX60"));
    const Outcome refused = prtutil(px60, "KV-PX60", {"wifi", "scan"});
    EXPECT_EQ(refused.exit, 2);
    EXPECT_TRUE(refused.err.contains("has no scan")) << refused.err.toStdString();
    EXPECT_FALSE(px60.received().contains("wifi_scan"));
}

// The restore wants --yes; with it the module is back at its factory values and the printer reset.
TEST(PrtutilWifi, RestoreNeedsYesAndResetsTheModule) {
    TcpServedPrinter sim(QStringLiteral("KV-RK25"));
    ASSERT_TRUE(sim.listening);
    const Outcome unconfirmed = prtutil(sim, "KV-RK25", {"wifi", "restore"});
    EXPECT_EQ(unconfirmed.exit, 2);
    EXPECT_FALSE(sim.received().contains("reset_wifi"));

    const Outcome w =
        prtutil(sim, "KV-RK25", kStation.mid(0, 10) + QStringList{"--password-stdin"}, kPassword + "\n");
    EXPECT_EQ(w.exit, 0) << w.err.toStdString(); // the basic dialog: every setkey acknowledged
    EXPECT_EQ(sim.key(124), field("Office"));
    const Outcome o = prtutil(sim, "KV-RK25", {"wifi", "restore", "--yes"});
    EXPECT_EQ(o.exit, 0) << o.err.toStdString();
    EXPECT_TRUE(
        sim.received().endsWith(kPrefix + "do \"reset_wifi\"\r\n" + kPrefix + "do \"reset_printer\"\r\n"));
    EXPECT_TRUE(sim.key(124).isEmpty());
}
