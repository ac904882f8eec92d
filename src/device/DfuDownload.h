#pragma once
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

// The download of a firmware image to a device in USB DFU mode (DFU 1.1): blocks of the device's transfer
// size by DFU_DNLOAD, each followed by DFU_GETSTATUS until the device has taken it, then the empty block
// that starts the manifestation, whose end is read the same way. A device in the error state is cleared
// first; Stop ends the download with DFU_ABORT. UI-free; the USB side is behind DfuControl.

namespace Dfu {
enum Request : std::uint8_t {
    Detach = 0,
    Dnload = 1,
    Upload = 2,
    GetStatus = 3,
    ClrStatus = 4,
    GetState = 5,
    Abort = 6
};
enum State : std::uint8_t {
    AppIdle = 0,
    AppDetach = 1,
    Idle = 2,
    DnloadSync = 3,
    DnBusy = 4,
    DnloadIdle = 5,
    ManifestSync = 6,
    Manifest = 7,
    ManifestWaitReset = 8,
    UploadIdle = 9,
    Error = 10
};
constexpr std::uint8_t kStatusOk = 0x00;
constexpr std::uint8_t kErrVerify = 0x07;
// "errVERIFY", "dfuDNBUSY" …: the names the DFU standard gives, for details and logs.
QString statusName(std::uint8_t status);
QString stateName(std::uint8_t state);
} // namespace Dfu

// Class requests to the DFU interface. Each returns the bytes moved, or a negative libusb error code.
class DfuControl {
public:
    virtual ~DfuControl() = default;
    virtual int out(std::uint8_t request, std::uint16_t value, const QByteArray& data) = 0;
    virtual int in(std::uint8_t request, std::uint16_t value, int length, QByteArray* data) = 0;
    virtual QString errorText(int rc) const = 0; // libusb's name of an error code
};

struct DfuOutcome {
    enum class Result { Done, Stopped, DeviceError, TransferFailed, NotInDfuMode, Stalled };
    Result result = Result::Done;
    std::uint8_t state = 0, status = 0; // the last status the device gave
    QString detail;                     // in English: what failed and how the device reported it
    explicit operator bool() const { return result == Result::Done; }
};

struct DfuDownloadOptions {
    int transferSize = 1024;                           // wTransferSize of the DFU functional descriptor
    int busyLimitMs = 60000;                           // longest the device may stay busy with one block
    std::function<void(int sent, int total)> progress; // after each block the device took
    std::function<bool()> stopRequested;               // asked between blocks
    std::function<void(int ms)> sleep;                 // the device's poll timeout
};

DfuOutcome dfuDownload(DfuControl& device, const QByteArray& image, const DfuDownloadOptions& options);
