#pragma once
#include "device/DfuDownload.h"
#include "device/DfuFile.h"
#include "device/DfuUsbDevice.h"
#include "diag/Status.h"

#include <functional>
#include <optional>
#include <vector>

// The firmware update of a printer that has left its normal mode for USB DFU: find the device, check the
// file against it, download, and say the outcome in the interface language. Shared by the update tool
// and prtutil; UI-free. Failures are Status values whose detail keeps the device's own words (DFU state
// and status names, libusb's error).
namespace DfuUpdate {

constexpr qint64 kMaxImageBytes = 64LL * 1024 * 1024;
constexpr int kPollMs = 500; // how often the USB devices are listed while waiting

// The devices in DFU mode, those with `id` (vendor, product) only when it is given.
std::vector<DfuDeviceInfo> inDfuMode(const std::vector<DfuDeviceInfo>& all,
                                     const std::optional<std::pair<std::uint16_t, std::uint16_t>>& id);

struct WaitOptions {
    int seconds = 30;
    std::optional<std::pair<std::uint16_t, std::uint16_t>> id;
    std::function<std::vector<DfuDeviceInfo>()> list; // the USB devices now (listDfuDevices by default)
    std::function<void(int secondsLeft)> tick;        // once per whole second left
    std::function<bool()> stopRequested;
    std::function<void(int ms)> sleep;
};
// Lists the devices until one or more in DFU mode appear or the time is up. Several found at once are
// all returned: the caller lets the user choose (or refuses, without --device).
std::vector<DfuDeviceInfo> waitForDevices(const WaitOptions& o);

// Checks a file's bytes: a ".dfu" file's suffix (CRC, and vendor and product against `device` when it is
// given). Nothing is sent for a refused file. *image gets what goes to the device.
Status checkImage(const QByteArray& bytes, const QString& fileName, const DfuDeviceInfo* device,
                  DfuImage* image);
// Reads (a regular file of at most kMaxImageBytes) and checks the file for `device`.
Status loadImage(const QString& path, const DfuDeviceInfo& device, DfuImage* image);

// Downloads the checked image to the opened device and reads its final status.
Status download(DfuControl& device, const DfuImage& image, int transferSize,
                const std::function<void(int sent, int total)>& progress,
                const std::function<bool()>& stopRequested, const std::function<void(int ms)>& sleep);

// The outcome of a download in the interface language ("Dfu_Failed_DeviceError" with the status in
// plain words), the device's state and status names in the detail.
Status statusOf(const DfuOutcome& outcome, int bytes);

// "errVERIFY" in plain words of the interface language.
QString plainStatus(std::uint8_t status);

} // namespace DfuUpdate
