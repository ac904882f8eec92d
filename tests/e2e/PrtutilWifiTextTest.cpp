// prtutil wifi on a printer with a text-command Wi-Fi dialog (KV-VN15), as a separate process against a
// virtual printer served by the test: the setvals of a write, the listing of a read, the port switch,
// the factory reset and the refusals. The password never shows.
#include "support/PrtutilProcess.h"
#include "support/TcpServedPrinter.h"

#include <gtest/gtest.h>

namespace {
const QByteArray kPassword("Secret#99");

PrtutilOutcome prtutil(const TcpServedPrinter& sim, const QStringList& args, const QByteArray& input = {}) {
    ShippedFilesDir files;
    return RunPrtutil(QStringList{"--files-dir", files.path(), "--lang", "1033", "--model", "KV-VN15",
                                  "--port", sim.descriptor()} +
                          args,
                      input);
}
QStringList setVals(const TcpServedPrinter& sim) {
    sim.received();
    return sim.printer.state().keyZone.setVals;
}
} // namespace

TEST(PrtutilWifiText, StationWriteReadBackPortAndRestore) {
    TcpServedPrinter sim(QStringLiteral("KV-VN15"));
    ASSERT_TRUE(sim.listening);
    const PrtutilOutcome w = prtutil(sim,
                                     {"wifi", "write", "--mode", "sta", "--ssid", "Cafe", "--dhcp", "off",
                                      "--ip", "192.168.1.10", "--password-stdin"},
                                     kPassword + "\n");
    EXPECT_EQ(w.exit, 0) << w.err.toStdString();
    EXPECT_EQ(w.out, "Settings saved\nThe printer restarts by itself; wait for it.\n");
    EXPECT_EQ(setVals(sim), QStringList({"wifi_mode=1", "wifi_password=" + kPassword, "wifi_name=Cafe",
                                         "wifi_dhcp=disable", "wifi_ip=192.168.1.10"}));

    const PrtutilOutcome r = prtutil(sim, {"wifi", "read"});
    EXPECT_EQ(r.exit, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "dialog: wifi-vn15\nmac: 00:11:22:33:44:66\nversion: 1.0.3\n"
                     "mode: sta\nssid: Cafe\npassword: ********\ndhcp: off\nip: 192.168.1.10\nchannel: 6\n");

    EXPECT_EQ(prtutil(sim, {"wifi", "port", "off"}).exit, 0);
    EXPECT_EQ(sim.printer.state().keyZone.values.at("wifi_port"), "disable");

    EXPECT_EQ(prtutil(sim, {"wifi", "restore", "--yes"}).exit, 0);
    sim.received();
    EXPECT_EQ(sim.printer.state().keyZone.values.at("wifi_name"), "Office");

    for (const PrtutilOutcome* o : {&w, &r})
        EXPECT_FALSE(o->out.contains(kPassword) || o->err.contains(kPassword));
}

// Refusals (status 2) send nothing: an option these dialogs lack, a missing one the write sends, a
// failed check, the factory reset without --yes.
TEST(PrtutilWifiText, RefusalsSendNothing) {
    TcpServedPrinter sim(QStringLiteral("KV-VN15"));
    ASSERT_TRUE(sim.listening);
    const QStringList ap{"wifi",      "write", "--mode",          "ap", "--ssid", "Shop",
                         "--channel", "3",     "--password-stdin"};
    const struct {
        QStringList args;
        const char* error;
    } cases[] = {
        {ap + QStringList{"--ip", "10"}, "The IP address is not valid."},
        {ap + QStringList{"--ip", "10.0.0.1", "--gateway", "10.0.0.2"}, "--gateway"},
        {ap, "--ip is needed"},
        {{"wifi", "write", "--mode", "sta", "--ssid", "Cafe", "--dhcp", "on", "--channel", "2"}, "--channel"},
        {{"wifi", "restore"}, "--yes"},
    };
    for (const auto& c : cases) {
        const PrtutilOutcome o = prtutil(sim, c.args, kPassword + "\n");
        EXPECT_EQ(o.exit, 2) << c.args.join(' ').toStdString();
        EXPECT_TRUE(o.err.contains(QLatin1String(c.error))) << o.err.toStdString();
    }
    EXPECT_TRUE(setVals(sim).isEmpty());
    EXPECT_TRUE(sim.printer.state().keyZone.doCommands.isEmpty());
}

// The port switch is the KV-VN15 dialog's alone.
TEST(PrtutilWifiText, PortSwitchOnlyOnTheVn15Dialog) {
    TcpServedPrinter sim(QStringLiteral("KV-RK26"));
    ASSERT_TRUE(sim.listening);
    ShippedFilesDir files;
    const PrtutilOutcome o = RunPrtutil({"--files-dir", files.path(), "--lang", "1033", "--model", "KV-RK26",
                                         "--port", sim.descriptor(), "wifi", "port", "on"});
    EXPECT_EQ(o.exit, 2);
    EXPECT_TRUE(setVals(sim).isEmpty());
}

// A channel reply that names no channel of the list is shown as not read, never as the list's first item.
TEST(PrtutilWifiText, AnUnknownChannelIsNotShownAsChannelOne) {
    TcpServedPrinter sim(QStringLiteral("KV-VN15"));
    ASSERT_TRUE(sim.listening);
    sim.printer.update([](SimState& s) { s.keyZone.values["wifi_ap_channel"] = "99"; });
    const PrtutilOutcome r = prtutil(sim, {"wifi", "read"});
    EXPECT_EQ(r.exit, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.endsWith("\nchannel: \n")) << r.out.toStdString();
}
