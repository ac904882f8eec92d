#include "device/DfuDownload.h"
#include "device/DfuFile.h"

#include <gtest/gtest.h>
#include <vector>

namespace {
constexpr int kPipeError = -9; // libusb's LIBUSB_ERROR_PIPE: the device stalled the request
constexpr int kNoDevice = -4;  // LIBUSB_ERROR_NO_DEVICE

// A device in DFU mode as the DFU 1.1 state machine has it, with the faults a real one shows.
struct ScriptedDfuDevice : DfuControl {
    std::uint8_t state = Dfu::Idle;
    std::uint8_t status = Dfu::kStatusOk;
    int busyPolls = 1;     // GETSTATUS answers dfuDNBUSY this many times after each block
    int pollMs = 5;        // the poll timeout it asks for
    int stallAtBlock = -1; // this block is refused with a stall and errSTALLEDPKT
    std::uint8_t manifestStatus = Dfu::kStatusOk; // errVERIFY: the check of the image fails
    bool resetsAfterManifest = false;             // gone after the first dfuMANIFEST status
    bool neverReady = false;                      // stays dfuDNBUSY
    QByteArray received;
    std::vector<std::uint8_t> requests;
    int busyLeft = 0;
    bool gone = false;

    int out(std::uint8_t request, std::uint16_t value, const QByteArray& data) override {
        requests.push_back(request);
        if (gone) return kNoDevice;
        switch (request) {
        case Dfu::Dnload:
            if (int(value) == stallAtBlock) {
                state = Dfu::Error;
                status = 0x0F;
                return kPipeError;
            }
            if (data.isEmpty()) {
                state = Dfu::ManifestSync;
                return 0;
            }
            received += data;
            state = Dfu::DnloadSync;
            busyLeft = busyPolls;
            return int(data.size());
        case Dfu::ClrStatus:
            state = Dfu::Idle;
            status = Dfu::kStatusOk;
            return 0;
        case Dfu::Abort:
            state = Dfu::Idle;
            return 0;
        }
        return kPipeError;
    }
    int in(std::uint8_t request, std::uint16_t, int, QByteArray* data) override {
        requests.push_back(request);
        if (gone) return kNoDevice;
        if (request != Dfu::GetStatus) return kPipeError;
        if (state == Dfu::DnloadSync || state == Dfu::DnBusy)
            state = neverReady || busyLeft-- > 0 ? Dfu::DnBusy : Dfu::DnloadIdle;
        else if (state == Dfu::ManifestSync)
            state = Dfu::Manifest;
        else if (state == Dfu::Manifest) {
            if (resetsAfterManifest) {
                gone = true;
                return kNoDevice;
            }
            status = manifestStatus;
            state = status == Dfu::kStatusOk ? Dfu::Idle : Dfu::Error;
        }
        *data = QByteArray(6, '\0');
        (*data)[0] = char(status);
        (*data)[1] = char(pollMs);
        (*data)[4] = char(state);
        return 6;
    }
    QString errorText(int rc) const override {
        return rc == kPipeError ? QStringLiteral("LIBUSB_ERROR_PIPE")
                                : QStringLiteral("LIBUSB_ERROR_NO_DEVICE");
    }
};

QByteArray image(int size) {
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = char(i * 7 + 3);
    return b;
}
} // namespace

// The standard's check value for "123456789" is CBF43926 after the final inversion; the suffix keeps the
// value before it.
TEST(DfuFile, CrcIsTheStandardCrc32WithoutItsFinalInversion) {
    EXPECT_EQ(dfuCrc("123456789"), ~0xCBF43926u);
}

// A .dfu file is sent without its suffix once the suffix checks; a .bin file as it is; anything else is
// refused before a byte goes out.
TEST(DfuFile, SuffixIsCheckedBeforeAnythingIsSent) {
    const QByteArray payload = image(3000);
    const QByteArray good = withDfuSuffix(payload, 0x1D6B, 0x0104);
    QByteArray badCrc = good;
    badCrc[10] = char(badCrc[10] ^ 1);
    const struct {
        const char* name;
        QByteArray bytes;
        const char* file;
        DfuFileProblem problem;
    } cases[] = {
        {"good suffix", good, "fw.dfu", DfuFileProblem::None},
        {"suffix for any device", withDfuSuffix(payload, 0xFFFF, 0xFFFF), "fw.DFU", DfuFileProblem::None},
        {"plain image", payload, "fw.bin", DfuFileProblem::None},
        {"a byte changed", badCrc, "fw.dfu", DfuFileProblem::BadCrc},
        {"another vendor", withDfuSuffix(payload, 0x0483, 0x0104), "fw.dfu", DfuFileProblem::OtherDevice},
        {"another product", withDfuSuffix(payload, 0x1D6B, 0xDF11), "fw.dfu", DfuFileProblem::OtherDevice},
        {"no suffix", payload, "fw.dfu", DfuFileProblem::NoSuffix},
        {"shorter than a suffix", QByteArray("UFD"), "fw.dfu", DfuFileProblem::NoSuffix},
        {"empty image", QByteArray(), "fw.bin", DfuFileProblem::Empty},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DfuFileCheck check = checkDfuFile(c.bytes, QString::fromLatin1(c.file), 0x1D6B, 0x0104);
        EXPECT_EQ(check.problem, c.problem) << check.detail.toStdString();
        if (check) EXPECT_EQ(check.image.payload, payload);
        if (c.problem == DfuFileProblem::OtherDevice) EXPECT_TRUE(check.detail.contains("1d6b:0104"));
    }
}

// A good image arrives byte for byte in transfer-size blocks, each waited for as long as the device asks,
// and the manifestation is followed to its end; progress counts what the device took.
TEST(DfuDownload, AGoodImageArrivesWhole) {
    for (bool resets : {false, true}) {
        SCOPED_TRACE(resets ? "device resets after manifestation" : "manifestation tolerant");
        ScriptedDfuDevice device;
        device.resetsAfterManifest = resets;
        std::vector<int> progress;
        int slept = 0;
        DfuDownloadOptions o;
        o.transferSize = 1024;
        o.progress = [&](int sent, int) { progress.push_back(sent); };
        o.sleep = [&](int ms) { slept += ms; };
        const QByteArray data = image(2500);
        const DfuOutcome r = dfuDownload(device, data, o);
        EXPECT_TRUE(r) << r.detail.toStdString();
        EXPECT_EQ(device.received, data);
        EXPECT_EQ(progress, (std::vector<int>{1024, 2048, 2500}));
        EXPECT_GE(slept, 3 * device.pollMs); // each block's busy poll was waited for
    }
}

// The device's own verdict is reported with its DFU names; a stalled block, a device stuck busy and a
// device in run-time mode end the download cleanly; a device left in error is cleared before.
TEST(DfuDownload, FailuresCarryTheDevicesStatus) {
    struct Case {
        const char* name;
        std::function<void(ScriptedDfuDevice&)> setUp;
        DfuOutcome::Result result;
        const char* detail;
    };
    const Case cases[] = {
        {"verify fails", [](ScriptedDfuDevice& d) { d.manifestStatus = Dfu::kErrVerify; },
         DfuOutcome::Result::DeviceError, "errVERIFY in dfuERROR"},
        {"stall mid-way", [](ScriptedDfuDevice& d) { d.stallAtBlock = 1; }, DfuOutcome::Result::DeviceError,
         "block 1: LIBUSB_ERROR_PIPE (errSTALLEDPKT in dfuERROR)"},
        {"busy for ever", [](ScriptedDfuDevice& d) { d.neverReady = true; }, DfuOutcome::Result::Stalled,
         "busy for more than"},
        {"run-time mode", [](ScriptedDfuDevice& d) { d.state = Dfu::AppIdle; },
         DfuOutcome::Result::NotInDfuMode, "appIDLE"},
        {"unplugged", [](ScriptedDfuDevice& d) { d.gone = true; }, DfuOutcome::Result::TransferFailed,
         "LIBUSB_ERROR_NO_DEVICE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedDfuDevice device;
        c.setUp(device);
        DfuDownloadOptions o;
        o.busyLimitMs = 200;
        o.sleep = [](int) {};
        const DfuOutcome r = dfuDownload(device, image(3000), o);
        EXPECT_EQ(r.result, c.result);
        EXPECT_TRUE(r.detail.contains(QLatin1String(c.detail))) << r.detail.toStdString();
        if (c.result == DfuOutcome::Result::DeviceError) EXPECT_EQ(device.state, Dfu::Idle); // cleared
    }

    ScriptedDfuDevice leftInError;
    leftInError.state = Dfu::Error;
    leftInError.status = 0x03;
    DfuDownloadOptions o;
    o.sleep = [](int) {};
    EXPECT_TRUE(dfuDownload(leftInError, image(100), o));
    EXPECT_EQ(leftInError.requests[1], Dfu::ClrStatus);
}

// Stop between blocks aborts the download with DFU_ABORT and says how far it came.
TEST(DfuDownload, StopAbortsBetweenBlocks) {
    ScriptedDfuDevice device;
    int blocks = 0;
    DfuDownloadOptions o;
    o.transferSize = 512;
    o.sleep = [](int) {};
    o.progress = [&](int, int) { ++blocks; };
    o.stopRequested = [&] { return blocks == 2; };
    const DfuOutcome r = dfuDownload(device, image(4096), o);
    EXPECT_EQ(r.result, DfuOutcome::Result::Stopped);
    EXPECT_EQ(device.requests.back(), Dfu::Abort);
    EXPECT_EQ(device.received.size(), 1024);
    EXPECT_EQ(device.state, Dfu::Idle);
}
