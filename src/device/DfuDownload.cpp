/*
 * Drives a DFU download through a DfuControl. Session checks that the device sits in dfuIDLE,
 * sends the image in transfer-size blocks, and polls status after each block until dfuDNLOAD-IDLE.
 * It then sends the empty block and polls until the manifestation ends. Each status read updates
 * the state and status in the one outcome_ that run returns, and each failure path writes its
 * result and detail there. The name functions turn those bytes into readable details.
 */
#include "device/DfuDownload.h"

#include <QStringList>

namespace Dfu {
// Indexes the table by the status byte. A value past the sixteen names falls back to a text
// carrying the raw number.
QString statusName(std::uint8_t status) {
    static const char* const names[] = {"OK",         "errTARGET",       "errFILE",     "errWRITE",
                                        "errERASE",   "errCHECK_ERASED", "errPROG",     "errVERIFY",
                                        "errADDRESS", "errNOTDONE",      "errFIRMWARE", "errVENDOR",
                                        "errUSBR",    "errPOR",          "errUNKNOWN",  "errSTALLEDPKT"};
    return status < std::size(names) ? QLatin1String(names[status]) : QStringLiteral("status %1").arg(status);
}
QString stateName(std::uint8_t state) {
    static const char* const names[] = {"appIDLE",          "appDETACH",   "dfuIDLE",
                                        "dfuDNLOAD-SYNC",   "dfuDNBUSY",   "dfuDNLOAD-IDLE",
                                        "dfuMANIFEST-SYNC", "dfuMANIFEST", "dfuMANIFEST-WAIT-RESET",
                                        "dfuUPLOAD-IDLE",   "dfuERROR"};
    return state < std::size(names) ? QLatin1String(names[state]) : QStringLiteral("state %1").arg(state);
}
} // namespace Dfu

namespace {

// The fields used from a six-byte DFU_GETSTATUS reply; pollMs is the device's 24-bit poll timeout.
struct DeviceStatus {
    std::uint8_t status = 0, state = 0;
    int pollMs = 0;
};

// Keeps references to the device and the options, so it must not outlive either. outcome_ collects
// the last status seen and the failure that ended the run.
class Session {
public:
    Session(DfuControl& device, const DfuDownloadOptions& options) : device_(device), options_(options) {}

    DfuOutcome run(const QByteArray& image) {
        // On failure, readyForDownload has already filled outcome_.
        if (!readyForDownload()) return outcome_;
        const int total = int(image.size());
        // A transferSize of 0 or less falls back to 1024-byte blocks.
        const int step = options_.transferSize > 0 ? options_.transferSize : 1024;
        std::uint16_t block = 0;
        // For example, 2500 bytes with step 1024 go as blocks 0, 1 and 2 of 1024, 1024 and 452
        // bytes. Progress reports 1024, 2048 and 2500, and the empty block then goes out as block
        // 3.
        for (int sent = 0; sent < total; sent += step, ++block) {
            // Stop is asked only between blocks, and the result of DFU_ABORT is not checked.
            if (options_.stopRequested && options_.stopRequested()) {
                device_.out(Dfu::Abort, 0, {});
                return fail(DfuOutcome::Result::Stopped,
                            QStringLiteral("stopped after %1 of %2 bytes").arg(sent).arg(total));
            }
            const QByteArray chunk = image.mid(sent, step);
            const int rc = device_.out(Dfu::Dnload, block, chunk);
            // Both a negative rc and a short count fail the block. askWhy may then replace the
            // result with DeviceError and add the device's own reason.
            if (rc != chunk.size()) {
                transferFailed(rc, QStringLiteral("block %1").arg(block));
                askWhy();
                return outcome_;
            }
            // The device must be back in dfuDNLOAD-IDLE before the next block or the empty block
            // is sent.
            if (!waitWhileBusy(Dfu::DnloadIdle)) return outcome_;
            if (options_.progress) options_.progress(std::min(sent + step, total), total);
        }
        // The empty block: the device writes and checks what it received (manifestation).
        const int rc = device_.out(Dfu::Dnload, block, {});
        // Only a negative rc fails here, since the empty block moves zero bytes.
        if (rc < 0) return transferFailed(rc, QStringLiteral("the final empty block"));
        return manifest();
    }

private:
    // The device must be in dfuIDLE: an error state is cleared, a download left half done is aborted.
    bool readyForDownload() {
        DeviceStatus s;
        if (!getStatus(&s)) return false;
        // Run-time mode means the device has not switched to DFU mode, so it cannot take a
        // download.
        if (s.state == Dfu::AppIdle || s.state == Dfu::AppDetach) {
            fail(DfuOutcome::Result::NotInDfuMode,
                 QStringLiteral("the device is in run-time mode (%1)").arg(Dfu::stateName(s.state)));
            return false;
        }
        if (s.state == Dfu::Error)
            device_.out(Dfu::ClrStatus, 0, {});
        else if (s.state != Dfu::Idle)
            device_.out(Dfu::Abort, 0, {});
        // Status is read again only when CLRSTATUS or ABORT was sent. A device still not in
        // dfuIDLE after that is refused.
        if (s.state != Dfu::Idle && !getStatus(&s)) return false;
        if (s.state != Dfu::Idle) {
            fail(DfuOutcome::Result::DeviceError,
                 QStringLiteral("the device stays in %1 (%2)")
                     .arg(Dfu::stateName(s.state), Dfu::statusName(s.status)));
            return false;
        }
        return true;
    }

    // GETSTATUS until the device is no longer busy with a block, waiting the poll time it asks for.
    bool waitWhileBusy(std::uint8_t wanted) {
        // busyMs sums the poll times waited, not wall time.
        int busyMs = 0;
        for (;;) {
            DeviceStatus s;
            if (!getStatus(&s)) return false;
            // A non-OK status or dfuERROR ends the download, and the error is cleared before
            // returning.
            if (s.state == Dfu::Error || s.status != Dfu::kStatusOk) {
                fail(DfuOutcome::Result::DeviceError,
                     QStringLiteral("%1 in %2").arg(Dfu::statusName(s.status), Dfu::stateName(s.state)));
                device_.out(Dfu::ClrStatus, 0, {});
                return false;
            }
            if (s.state == wanted) return true;
            // Only dfuDNBUSY and dfuDNLOAD-SYNC are waited through; any other state is unexpected.
            if (s.state != Dfu::DnBusy && s.state != Dfu::DnloadSync) {
                fail(DfuOutcome::Result::DeviceError,
                     QStringLiteral("unexpected %1").arg(Dfu::stateName(s.state)));
                return false;
            }
            // The limit is checked before each wait. For example, with a 100 ms limit and 60 ms
            // polls, the loop waits 60 and then 120 ms before reporting Stalled.
            if (busyMs >= options_.busyLimitMs) {
                fail(DfuOutcome::Result::Stalled,
                     QStringLiteral("busy for more than %1 ms").arg(options_.busyLimitMs));
                return false;
            }
            // A poll time of 0 still counts 1 ms, so the limit is reached even when the device
            // never asks for a wait or no sleep is set.
            const int wait = std::max(s.pollMs, 1);
            if (options_.sleep) options_.sleep(wait);
            busyMs += wait;
        }
    }

    // Reads status directly instead of through getStatus, because a failed read here can mean that
    // the device reset.
    DfuOutcome manifest() {
        int waitedMs = 0;
        bool manifesting = false;
        for (;;) {
            DeviceStatus s;
            QByteArray reply;
            const int rc = device_.in(Dfu::GetStatus, 0, 6, &reply);
            if (rc < 6) {
                // A device that is not manifestation tolerant resets itself once it has the image.
                if (manifesting) {
                    outcome_.detail = QStringLiteral("the device reset itself after taking the image");
                    return outcome_;
                }
                return transferFailed(rc, QStringLiteral("the status after the last block"));
            }
            s = parse(reply);
            outcome_.state = s.state;
            outcome_.status = s.status;
            if (s.state == Dfu::Error || s.status != Dfu::kStatusOk) {
                fail(DfuOutcome::Result::DeviceError,
                     QStringLiteral("%1 in %2").arg(Dfu::statusName(s.status), Dfu::stateName(s.state)));
                device_.out(Dfu::ClrStatus, 0, {});
                return outcome_;
            }
            // dfuIDLE, for a manifestation-tolerant device, or dfuMANIFEST-WAIT-RESET ends the
            // download successfully.
            if (s.state == Dfu::Idle || s.state == Dfu::ManifestWaitReset) return outcome_;
            manifesting = manifesting || s.state == Dfu::Manifest;
            if (waitedMs >= options_.busyLimitMs)
                return fail(
                    DfuOutcome::Result::Stalled,
                    QStringLiteral("still in %1 after %2 ms").arg(Dfu::stateName(s.state)).arg(waitedMs));
            const int wait = std::max(s.pollMs, 1);
            if (options_.sleep) options_.sleep(wait);
            waitedMs += wait;
        }
    }

    // Needs at least five bytes; callers first check for six. Bytes 1 to 3 form the poll time
    // little-endian, so 0x10 0x27 0x00 gives 10000 ms.
    static DeviceStatus parse(const QByteArray& r) {
        DeviceStatus s;
        s.status = std::uint8_t(r[0]);
        s.pollMs = std::uint8_t(r[1]) | std::uint8_t(r[2]) << 8 | std::uint8_t(r[3]) << 16;
        s.state = std::uint8_t(r[4]);
        return s;
    }

    // Also records the state and status in outcome_, so a later failure reports the last status
    // seen.
    bool getStatus(DeviceStatus* s) {
        QByteArray reply;
        const int rc = device_.in(Dfu::GetStatus, 0, 6, &reply);
        if (rc < 6) {
            transferFailed(rc, QStringLiteral("DFU_GETSTATUS"));
            return false;
        }
        *s = parse(reply);
        outcome_.state = s->state;
        outcome_.status = s->status;
        return true;
    }

    // A device that refused a block (a stall) says why in its status; the error state is then cleared.
    void askWhy() {
        QByteArray reply;
        if (device_.in(Dfu::GetStatus, 0, 6, &reply) < 6) return;
        const DeviceStatus s = parse(reply);
        outcome_.state = s.state;
        outcome_.status = s.status;
        if (s.state != Dfu::Error) return;
        outcome_.result = DfuOutcome::Result::DeviceError;
        outcome_.detail +=
            QStringLiteral(" (%1 in %2)").arg(Dfu::statusName(s.status), Dfu::stateName(s.state));
        device_.out(Dfu::ClrStatus, 0, {});
    }

    // A negative rc is named by errorText. A non-negative rc is a short transfer and is reported
    // with its byte count.
    DfuOutcome transferFailed(int rc, const QString& what) {
        const QString reason =
            rc < 0 ? device_.errorText(rc) : QStringLiteral("short transfer (%1 bytes)").arg(rc);
        return fail(DfuOutcome::Result::TransferFailed, what + QStringLiteral(": ") + reason);
    }

    // Overwrites any earlier result and detail.
    DfuOutcome fail(DfuOutcome::Result result, const QString& detail) {
        outcome_.result = result;
        outcome_.detail = detail;
        return outcome_;
    }

    DfuControl& device_;
    const DfuDownloadOptions& options_;
    DfuOutcome outcome_;
};

} // namespace

// Builds a fresh Session per call, so no outcome carries over from a previous download.
DfuOutcome dfuDownload(DfuControl& device, const QByteArray& image, const DfuDownloadOptions& options) {
    return Session(device, options).run(image);
}
