#pragma once
#include <QByteArray>
#include <cstdint>
#include <functional>
#include <optional>

// The firmware loader a printer runs after 1D 75 55 AA: a USB DFU 1.1 device in DFU mode, as its class
// requests see it. Blocks of DFU_DNLOAD are taken in order (each answered dfuDNBUSY for `busyPolls`
// DFU_GETSTATUS first), the empty block starts the manifestation, after which the whole image is handed to
// the sink and the device is idle again. DFU_CLRSTATUS, DFU_GETSTATE and DFU_ABORT do what the standard
// says; a request in the wrong state stalls and sets errSTALLEDPKT. Not thread-safe: the caller locks.
class DfuDeviceModel {
public:
    struct Faults {
        bool verifyFails = false; // the manifestation ends in errVERIFY
        int stallAtBlock = -1;    // this block number is refused (a stall, errSTALLEDPKT)
        int busyPolls = 1;        // dfuDNBUSY answers after each block
        int pollMs = 1;           // bwPollTimeout the device asks for
    };
    static constexpr int kTransferSize = 1024;

    DfuDeviceModel(std::function<void(const QByteArray& image)> sink, const Faults& faults)
        : sink_(std::move(sink)), faults_(faults) {}

    // A class request to the DFU interface: the reply's bytes (empty for an OUT request), or nothing when
    // the device stalls it.
    std::optional<QByteArray> request(std::uint8_t requestType, std::uint8_t request, std::uint16_t value,
                                      const QByteArray& data, std::uint16_t length);

    std::uint8_t state() const { return state_; }
    std::uint8_t status() const { return status_; }
    const QByteArray& received() const { return received_; }
    int aborts() const { return aborts_; }

private:
    std::optional<QByteArray> stall(std::uint8_t status);
    QByteArray statusReply();
    std::function<void(const QByteArray&)> sink_;
    Faults faults_;
    std::uint8_t state_ = 2; // dfuIDLE
    std::uint8_t status_ = 0;
    int nextBlock_ = 0;
    int busyLeft_ = 0;
    QByteArray received_;
    int aborts_ = 0;
};
