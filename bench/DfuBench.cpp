// Wall time of a 1 MiB firmware download through the DFU download state machine against the printer's
// firmware loader (the virtual printer's DFU device model, in process), against the waits the device
// asks for (its poll timeout after every block), as asked and as the system's sleeps kept them.
//   bench_dfu [runs]
#include "DfuDeviceModel.h"
#include "device/DfuDownload.h"

#include <QByteArray>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {
// The loader behind the DFU class requests, as a USB device would carry them.
class ModelControl : public DfuControl {
public:
    explicit ModelControl(DfuDeviceModel& model) : model_(model) {}
    int out(std::uint8_t request, std::uint16_t value, const QByteArray& data) override {
        const auto r = model_.request(0x21, request, value, data, std::uint16_t(data.size()));
        return r ? int(data.size()) : -9;
    }
    int in(std::uint8_t request, std::uint16_t value, int length, QByteArray* data) override {
        const auto r = model_.request(0xA1, request, value, {}, std::uint16_t(length));
        if (!r) return -9;
        *data = *r;
        return int(r->size());
    }
    QString errorText(int) const override { return QStringLiteral("stall"); }

private:
    DfuDeviceModel& model_;
};
} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const QByteArray image(1024 * 1024, '\x5A');
    double best = 0, bestSleeps = 0;
    long long waitedMs = 0;
    for (int run = 0; run < runs; ++run) {
        DfuDeviceModel::Faults faults;
        faults.pollMs = 1;
        faults.busyPolls = 1;
        bool kept = false;
        DfuDeviceModel model([&](const QByteArray& got) { kept = got == image; }, faults);
        ModelControl control(model);
        long long slept = 0;
        double sleptReally = 0; // the sleeps as the system kept them (each a little longer than asked)
        DfuDownloadOptions o;
        o.transferSize = DfuDeviceModel::kTransferSize;
        o.sleep = [&](int ms) {
            slept += ms;
            const auto from = std::chrono::steady_clock::now();
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            sleptReally +=
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
        };
        const auto start = std::chrono::steady_clock::now();
        const DfuOutcome r = dfuDownload(control, image, o);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (!r || !kept) {
            std::fprintf(stderr, "download failed: %s\n", qPrintable(r.detail));
            return 1;
        }
        if (run == 0 || ms < best) {
            best = ms;
            bestSleeps = sleptReally;
        }
        waitedMs = slept;
    }
    std::printf("dfu download 1 MiB: %.1f ms; the device's poll waits %lld ms asked (ratio %.3f), %.1f ms as "
                "slept (ratio %.3f)\n",
                best, waitedMs, best / double(waitedMs), bestSleeps, best / bestSleeps);
    return 0;
}
