/*
 * Tests the Wi-Fi network scan. parseReply turns a printer reply into name and authentication
 * pairs, TObj_Ult_WifiAManage keeps the latest result per name, and run sends wifi_scan, waits and
 * reads the reply on a simulated KV-RK10. Each ParseCase pairs a raw reply with the expected list,
 * where nullopt means the previous list is kept.
 */
#include "wireless/WifiScan.h"
#include "device/SdkLibrary.h"
#include "device/TDevNewPrt.h"
#include "support/SimApp.h"

#include <gtest/gtest.h>

namespace {
struct ParseCase {
    const char* name;
    QByteArray reply;
    std::optional<std::vector<std::pair<QString, QString>>> found; // nullopt: the list stays
};

// Reduces each found network to its name and authentication so that optional lists can be compared
// with EXPECT_EQ. A nullopt input stays nullopt.
std::optional<std::vector<std::pair<QString, QString>>>
pairs(const std::optional<std::vector<TObj_Ult_WifiA>>& found) {
    if (!found) return std::nullopt;
    std::vector<std::pair<QString, QString>> out;
    for (const auto& n : *found)
        out.emplace_back(n.name, n.auth);
    return out;
}

class ScanParse : public testing::TestWithParam<ParseCase> {};
} // namespace

TEST_P(ScanParse, Reply) {
    EXPECT_EQ(pairs(WifiScan::parseReply(GetParam().reply)), GetParam().found);
}

using Found = std::vector<std::pair<QString, QString>>;
// A line counts only when it has [SSID], [AUTH] and [RSSI] in that order and a non-empty name. A
// five-byte reply, or one of only line breaks, keeps the old list, while lines without any network
// empty it. The length 40 takes every byte of the third literal, including the zero after the line
// and the terminating zero.
INSTANTIATE_TEST_SUITE_P(
    WifiScan, ScanParse,
    testing::Values(ParseCase{"OneNetwork", "[SSID]:Office [AUTH]:3 [RSSI]:-40\n", Found{{"Office", "3"}}},
                    ParseCase{
                        "LinesWithoutRssiOrNameAreSkipped",
                        "[SSID]:A [AUTH]:1\n[SSID]: [AUTH]:2 [RSSI]:-1\n\n[SSID]:B [AUTH]:4 [RSSI]:-9\n",
                        Found{{"B", "4"}}},
                    ParseCase{"NamesAreUtf8AndKeepBlanks",
                              QByteArray("[SSID]:Caf\xC3\xA9 2 [AUTH]:0 [RSSI]:-5\n\0junk", 40),
                              Found{{QString::fromUtf8("Café 2"), "0"}}},
                    ParseCase{"FiveBytesKeepTheList", "[SSID", std::nullopt},
                    ParseCase{"OnlyLineBreaksKeepTheList", "\n\n\n\n\n\n", std::nullopt},
                    ParseCase{"LinesButNoNetworkEmptyTheList", "nothing here\n", Found{}},
                    ParseCase{"MarkersOutOfOrder", "[AUTH]:3 [SSID]:X [RSSI]:-1\n", Found{}}),
    [](const testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

TEST(WifiScanResults, TheLastResultOfANameWins) {
    TObj_Ult_WifiAManage m;
    m.add({"Office", "3"});
    m.add({"Shop", "0"});
    m.add({"Office", "4"});
    // A later add under the same name replaces the earlier authentication, and names match
    // case-sensitively.
    EXPECT_EQ(m.authOf("Office"), "4");
    EXPECT_EQ(m.authOf("office"), std::nullopt);
    m.clear();
    EXPECT_TRUE(m.items().empty());
}

namespace {
struct ScanRig {
    // This is the same binding as WifiRig, without capabilities. The driver must be created before
    // its handle is set.
    explicit ScanRig(const char* model) : env(model) {
        link.CreateDriver(3);
        cpcl.PrinterCreator(&handle, model);
        link.Driver->SetHandle(handle);
        link.Driver->ModelName = model;
    }
    SimApp env;
    SdkLibrary esc{PrinterSdk::Family::Esc}, tspl{PrinterSdk::Family::Tspl}, cpcl{PrinterSdk::Family::Cpcl};
    TDevNewPrt link{SdkSet{&esc, &tspl, &cpcl}};
    SdkHandle handle = nullptr;
};
} // namespace

// The scan waits 3000 ms pumping, then reads; a late answer is read again every 10 ms for up to 6000 ms.
TEST(WifiScanRun, WaitsPumpedAndPicksUpALateAnswer) {
    const struct {
        const char* name;
        int delayMs;
        bool found;
    } cases[] = {{"at once", 0, true}, {"1 s after the wait", 4000, true}, {"too late", 9500, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScanRig rig("KV-RK10");
        // scanDelayMs delays the printer's answer to wifi_scan. A delay of 4000 lands 1000 ms
        // after the 3000 ms wait, and 9500 lands past 3000 + 6000.
        rig.env.printer.update([&](SimState& s) { s.keyZone.scanDelayMs = c.delayMs; });
        const std::uint32_t start = rig.env.clock.tickCount();
        std::optional<std::vector<TObj_Ult_WifiA>> found;
        ASSERT_TRUE(WifiScan::run(rig.link, &found).ok);
        EXPECT_EQ(found.has_value(), c.found);
        if (found) {
            EXPECT_EQ(found->size(), 3u);
        }
        const std::uint32_t took = rig.env.clock.tickCount() - start;
        EXPECT_GE(took, 3000u);
        // The upper bound is the delay plus 100 ms of polling slack, with a floor of 3100 ms. With
        // no answer it is 3000 + 6000 ms plus 200 ms of slack.
        EXPECT_LE(took, c.found ? std::uint32_t(std::max(3100, c.delayMs + 100)) : 9200u);
        // The event loop must be pumped at least 30 times while the scan waits.
        EXPECT_GE(rig.env.clock.pumpCount(), 30);
        EXPECT_TRUE(rig.env.printer.state().keyZone.doCommands.contains("wifi_scan"));
        EXPECT_FALSE(rig.link.IsOpen);
    }
}
