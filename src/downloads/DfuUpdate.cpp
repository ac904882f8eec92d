/*
 * Connects the DFU layer to Status. It filters and polls for devices in DFU mode, checks an image
 * file against a device, and runs a download. The download's outcome is turned into a Status with
 * a language key, the device status as code and a detail. The image filled by loadImage or
 * checkImage is the one download sends.
 */
#include "downloads/DfuUpdate.h"

#include "base/AppContext.h"
#include "diag/RegularFile.h"

#include <QFileInfo>

namespace DfuUpdate {

std::vector<DfuDeviceInfo> inDfuMode(const std::vector<DfuDeviceInfo>& all,
                                     const std::optional<std::pair<std::uint16_t, std::uint16_t>>& id) {
    std::vector<DfuDeviceInfo> found;
    for (const DfuDeviceInfo& d : all)
        if (d.dfuMode && (!id || (d.vendor == id->first && d.product == id->second))) found.push_back(d);
    return found;
}

std::vector<DfuDeviceInfo> waitForDevices(const WaitOptions& o) {
    const auto list = o.list ? o.list : [] { return listDfuDevices(nullptr); };
    // A negative time counts as 0, which gives a single poll.
    const int totalMs = std::max(o.seconds, 0) * 1000;
    int lastTick = -1;
    for (int waited = 0;; waited += kPollMs) {
        std::vector<DfuDeviceInfo> found = inDfuMode(list(), o.id);
        // A found device is returned before the stop request is checked. A timeout returns the
        // empty list.
        if (!found.empty() || waited >= totalMs) return found;
        if (o.stopRequested && o.stopRequested()) return {};
        // Seconds left, rounded up. With 3000 ms in total and 2500 waited, (500 + 999) / 1000 = 1,
        // so the count does not show 0 before the end.
        const int left = (totalMs - waited + 999) / 1000;
        // tick fires only when the count changes. waited counts polls times kPollMs, not the time
        // list() takes.
        if (o.tick && left != lastTick) o.tick(left);
        lastTick = left;
        if (o.sleep) o.sleep(kPollMs);
    }
}

Status checkImage(const QByteArray& bytes, const QString& fileName, const DfuDeviceInfo* device,
                  DfuImage* image) {
    DfuFileCheck check =
        checkDfuFile(bytes, fileName, device ? device->vendor : 0, device ? device->product : 0);
    // Without a device the vendor and product are not compared, so an image for any device passes.
    if (!device && check.problem == DfuFileProblem::OtherDevice) check.problem = DfuFileProblem::None;
    switch (check.problem) {
    case DfuFileProblem::None:
        *image = check.image;
        return Status::success();
    case DfuFileProblem::Empty:
        return Status::failure(QStringLiteral("Dfu_FileEmpty"));
    case DfuFileProblem::NoSuffix:
    case DfuFileProblem::BadSuffix:
        // A missing and a bad suffix share one message.
        return Status::failure(QStringLiteral("Dfu_FileNoSuffix")).withDetail(check.detail);
    case DfuFileProblem::BadCrc:
        return Status::failure(QStringLiteral("Dfu_FileBadCrc")).withDetail(check.detail);
    case DfuFileProblem::OtherDevice:
        // device is not null here, since OtherDevice was cleared above when it was. The file's id
        // is four-digit lowercase hex: vendor 0x483, product 0xdf11 gives "0483:df11".
        return Status::failure(QStringLiteral("Dfu_FileOtherDevice"),
                               {QStringLiteral("%1:%2")
                                    .arg(check.image.vendor, 4, 16, QLatin1Char('0'))
                                    .arg(check.image.product, 4, 16, QLatin1Char('0')),
                                device->id()})
            .withDetail(check.detail);
    }
    // Reached only for a problem value the switch does not list.
    return Status::failure(QStringLiteral("Dfu_FileNoSuffix"));
}

Status loadImage(const QString& path, const DfuDeviceInfo& device, DfuImage* image) {
    QString error;
    RegularFile::Refusal why = RegularFile::Refusal::None;
    const std::optional<QByteArray> bytes = RegularFile::readAll(path, kMaxImageBytes, &error, &why);
    // An empty file gets its own message. Any other refusal or read error carries the reason as
    // detail.
    if (!bytes && why == RegularFile::Refusal::Empty) return Status::failure(QStringLiteral("Dfu_FileEmpty"));
    if (!bytes) return Status::failure(QStringLiteral("Dfu_FileUnreadable")).withDetail(error);
    return checkImage(*bytes, QFileInfo(path).fileName(), &device, image);
}

QString plainStatus(std::uint8_t status) {
    // The key uses two uppercase hex digits: status 10 gives "Dfu_Status_0A".
    const QString key = QStringLiteral("Dfu_Status_") +
                        QString::number(status, 16).toUpper().rightJustified(2, QLatin1Char('0'));
    const QString text = LangText(key);
    // When the language has no text for the key (empty or the key itself), only the status name is
    // shown; otherwise it is "text (name)".
    return text.isEmpty() || text == key
               ? Dfu::statusName(status)
               : text + QStringLiteral(" (") + Dfu::statusName(status) + QLatin1Char(')');
}

Status statusOf(const DfuOutcome& o, int bytes) {
    const QString names = QStringLiteral("%1, %2").arg(Dfu::stateName(o.state), Dfu::statusName(o.status));
    // The device's words once: a detail that already names the state keeps as it is.
    QString detail = o.detail;
    // No device detail gives "state, status". A detail without the state name gets "[state,
    // status]" appended.
    if (detail.isEmpty())
        detail = names;
    else if (!detail.contains(Dfu::stateName(o.state)))
        detail += QStringLiteral(" [") + names + QLatin1Char(']');
    Status s;
    switch (o.result) {
    // Done keeps ok true and code 0, takes the byte count as {0}, and passes the device's detail
    // unchanged.
    case DfuOutcome::Result::Done:
        s.key = QStringLiteral("Dfu_Done");
        s.args = {QString::number(bytes)};
        return s.withDetail(o.detail);
    case DfuOutcome::Result::Stopped:
        s = Status::failure(QStringLiteral("Dfu_Stopped"));
        break;
    case DfuOutcome::Result::DeviceError:
        s = Status::failure(QStringLiteral("Dfu_DeviceError"), {plainStatus(o.status)});
        break;
    case DfuOutcome::Result::TransferFailed:
        s = Status::failure(QStringLiteral("Dfu_TransferFailed"));
        break;
    case DfuOutcome::Result::NotInDfuMode:
        s = Status::failure(QStringLiteral("Dfu_NotInDfuMode"));
        break;
    case DfuOutcome::Result::Stalled:
        s = Status::failure(QStringLiteral("Dfu_Stalled"));
        break;
    }
    // Every failure carries the device status as its code.
    s.code = o.status;
    return s.withDetail(detail);
}

Status download(DfuControl& device, const DfuImage& image, int transferSize,
                const std::function<void(int sent, int total)>& progress,
                const std::function<bool()>& stopRequested, const std::function<void(int ms)>& sleep) {
    DfuDownloadOptions o;
    o.transferSize = transferSize;
    o.progress = progress;
    o.stopRequested = stopRequested;
    o.sleep = sleep;
    // The payload size is the byte count shown in the done message.
    return statusOf(dfuDownload(device, image.payload, o), int(image.payload.size()));
}

} // namespace DfuUpdate
