/*
 * Runs the DFU loader as a state machine that is driven one class request at a time. request
 * checks the direction and the current state and then either advances state_ or calls stall, which
 * drops into Error and makes the caller see a stall. DFU_GETSTATUS polls move a taken block or the
 * manifestation on, and statusReply reports the outcome.
 */
#include "DfuDeviceModel.h"

#include "device/DfuDownload.h"

namespace {
// The host's side of DFU (its requests and the device's states) is the tool's own; the loader answers it.
using namespace Dfu;
constexpr std::uint8_t kErrNotDone = 0x09, kErrStalledPkt = 0x0F;
constexpr std::uint8_t kDeviceToHost = 0x80;
} // namespace

std::optional<QByteArray> DfuDeviceModel::stall(std::uint8_t status) {
    state_ = Error;
    status_ = status;
    return std::nullopt;
}

// bwPollTimeout goes in bytes 1 to 3, low byte first, so pollMs 1000 gives E8 03 00; the last byte
// stays zero.
QByteArray DfuDeviceModel::statusReply() {
    QByteArray r(6, '\0');
    r[0] = char(status_);
    r[1] = char(faults_.pollMs & 0xFF);
    r[2] = char((faults_.pollMs >> 8) & 0xFF);
    r[3] = char((faults_.pollMs >> 16) & 0xFF);
    r[4] = char(state_);
    return r;
}

std::optional<QByteArray> DfuDeviceModel::request(std::uint8_t requestType, std::uint8_t request,
                                                  std::uint16_t value, const QByteArray& data,
                                                  std::uint16_t length) {
    const bool in = requestType & kDeviceToHost;
    switch (request) {
    case Dnload:
        if (in || (state_ != Idle && state_ != DnloadIdle)) return stall(kErrStalledPkt);
        if (data.isEmpty()) {
            // The empty block: nothing came at all is an error, else the manifestation starts.
            if (state_ == Idle) return stall(kErrNotDone);
            state_ = ManifestSync;
            return QByteArray();
        }
        // Blocks must be numbered 0, 1, 2 and so on, with no gap or repeat, and each can hold at
        // most kTransferSize bytes; the first block taken from Idle clears the earlier image.
        if (int(value) == faults_.stallAtBlock || int(value) != nextBlock_ || data.size() > kTransferSize)
            return stall(kErrStalledPkt);
        if (state_ == Idle) received_.clear();
        received_ += data;
        ++nextBlock_;
        state_ = DnloadSync;
        busyLeft_ = faults_.busyPolls;
        return QByteArray();
    case GetStatus:
        if (!in || length < 6) return stall(kErrStalledPkt);
        if (state_ == DnloadSync || state_ == DnBusy) {
            // With busyPolls 1 the first poll answers DnBusy and the second answers DnloadIdle;
            // with 0 the first poll already answers DnloadIdle.
            state_ = busyLeft_-- > 0 ? DnBusy : DnloadIdle;
        } else if (state_ == ManifestSync) {
            state_ = Manifest;
        } else if (state_ == Manifest) {
            // Reached on the second poll after the empty block; nextBlock_ restarts at 0 whichever
            // way the manifestation ends.
            nextBlock_ = 0;
            if (faults_.verifyFails) {
                state_ = Error;
                status_ = kErrVerify;
            } else {
                state_ = Idle;
                if (sink_) sink_(received_);
            }
        }
        return statusReply();
    case ClrStatus:
        if (in || state_ != Error) return stall(kErrStalledPkt);
        state_ = Idle;
        status_ = 0;
        nextBlock_ = 0;
        return QByteArray();
    case GetState:
        if (!in || length < 1) return stall(kErrStalledPkt);
        return QByteArray(1, char(state_));
    case Abort:
        if (in) return stall(kErrStalledPkt);
        // Abort works from any state and keeps received_; only the next first block clears it.
        ++aborts_;
        state_ = Idle;
        nextBlock_ = 0;
        return QByteArray();
    }
    return stall(kErrStalledPkt);
}
