#include "downloads/DfuUpdate.h"
#include "support/TestApp.h"

#include <gtest/gtest.h>

namespace {
DfuDeviceInfo device(std::uint16_t vendor, std::uint16_t product, bool dfuMode) {
    DfuDeviceInfo d;
    d.vendor = vendor;
    d.product = product;
    d.dfuMode = dfuMode;
    d.altSettings = {0};
    return d;
}
} // namespace

// The wait lists the devices every half second and counts the seconds left down once each; a device in
// run-time mode, or one with other ids than asked for, is not what it waits for.
TEST(DfuUpdateWait, CountsDownUntilADeviceInDfuModeComes) {
    struct Case {
        const char* name;
        int seconds;
        int appearsAfterLists; // lists made before the DFU device shows (-1: never)
        std::optional<std::pair<std::uint16_t, std::uint16_t>> id;
        std::vector<int> ticks;
        bool found;
    };
    const Case cases[] = {
        {"already there", 30, 0, std::nullopt, {}, true},
        {"after a second and a half", 30, 3, std::nullopt, {30, 29}, true},
        {"never comes", 2, -1, std::nullopt, {2, 1}, false},
        {"another device only",
         1,
         0,
         std::make_pair(std::uint16_t(0x0483), std::uint16_t(0xDF11)),
         {1},
         false},
        {"no wait at all", 0, -1, std::nullopt, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int lists = 0;
        std::vector<int> ticks;
        int slept = 0;
        DfuUpdate::WaitOptions o;
        o.seconds = c.seconds;
        o.id = c.id;
        o.list = [&] {
            std::vector<DfuDeviceInfo> now{device(0x1D6B, 0x0001, false)}; // a working device, run-time mode
            if (c.appearsAfterLists >= 0 && lists++ >= c.appearsAfterLists)
                now.push_back(device(0x1D6B, 0x0104, true));
            return now;
        };
        o.tick = [&](int left) { ticks.push_back(left); };
        o.sleep = [&](int ms) { slept += ms; };
        const auto found = DfuUpdate::waitForDevices(o);
        EXPECT_EQ(ticks, c.ticks);
        ASSERT_EQ(found.size(), c.found ? 1u : 0u);
        if (c.found) EXPECT_EQ(found.front().id(), "1d6b:0104");
        if (!c.found) EXPECT_EQ(slept, c.seconds * 1000);
    }
}

// A refused file gives the message naming what is wrong, with the ids it found; the device's ids are only
// compared once a device is known.
TEST(DfuUpdateFile, RefusalsNameWhatIsWrong) {
    TestApp app;
    const QByteArray payload(2048, 'x');
    const DfuDeviceInfo printer = device(0x1D6B, 0x0104, true);
    const QByteArray forOther = withDfuSuffix(payload, 0x0483, 0xDF11);
    DfuImage image;
    const Status other = DfuUpdate::checkImage(forOther, "fw.dfu", &printer, &image);
    EXPECT_EQ(other.key, "Dfu_FileOtherDevice");
    EXPECT_EQ(other.args, QStringList({"0483:df11", "1d6b:0104"}));
    EXPECT_TRUE(DfuUpdate::checkImage(forOther, "fw.dfu", nullptr, &image)); // no device known yet
    EXPECT_EQ(image.payload, payload);
    EXPECT_EQ(DfuUpdate::checkImage(payload, "fw.dfu", &printer, &image).key, "Dfu_FileNoSuffix");
    QByteArray damaged = withDfuSuffix(payload, 0x1D6B, 0x0104);
    damaged[0] = 'y';
    EXPECT_EQ(DfuUpdate::checkImage(damaged, "fw.dfu", &printer, &image).key, "Dfu_FileBadCrc");

    const QString missing = app.dir.path() + "/none.bin";
    const Status unreadable = DfuUpdate::loadImage(missing, printer, &image);
    EXPECT_EQ(unreadable.key, "Dfu_FileUnreadable");
    EXPECT_TRUE(unreadable.detail.contains("none.bin"));
}

// The outcome keeps the device's own words in the detail; success names the bytes sent.
TEST(DfuUpdateOutcome, DetailCarriesTheDfuStateAndStatus) {
    TestApp app;
    DfuOutcome verify;
    verify.result = DfuOutcome::Result::DeviceError;
    verify.state = Dfu::Error;
    verify.status = Dfu::kErrVerify;
    verify.detail = "errVERIFY in dfuERROR";
    const Status s = DfuUpdate::statusOf(verify, 4096);
    EXPECT_FALSE(s);
    EXPECT_EQ(s.key, "Dfu_DeviceError");
    EXPECT_TRUE(s.args.value(0).contains("errVERIFY"));
    EXPECT_EQ(s.detail, "errVERIFY in dfuERROR"); // the device's words once
    DfuOutcome stalled = verify;
    stalled.detail = "block 3: LIBUSB_ERROR_PIPE";
    EXPECT_EQ(DfuUpdate::statusOf(stalled, 4096).detail, "block 3: LIBUSB_ERROR_PIPE [dfuERROR, errVERIFY]");

    const Status done = DfuUpdate::statusOf(DfuOutcome{}, 4096);
    EXPECT_TRUE(done);
    EXPECT_EQ(done.key, "Dfu_Done");
    EXPECT_EQ(done.args, QStringList{"4096"});
}
