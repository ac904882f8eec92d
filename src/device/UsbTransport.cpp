/*
 * Drives a USB printer through libusb. open enumerates the devices, copies each into a plain
 * UsbDeviceInfo, lets chooseUsbPrinter pick one, then opens it and claims the interface. write and
 * read run blocking bulk transfers on the chosen endpoints, bounded by a steady-clock deadline.
 * Failures go through failFromLibusb, which closes the transport when the device is gone, so later
 * calls give NotOpen until open runs again. close also ends the libusb context, so each open
 * starts a fresh one.
 */
#include "device/UsbTransport.h"

#include "device/SdkResult.h"
#include "device/UsbDeviceChoice.h"

#include <algorithm>
#include <chrono>
#include <libusb.h>

namespace {
// Copies the device's active configuration into plain structs, one UsbInterfaceInfo per alternate
// setting. When the configuration cannot be read, the result has no interfaces, so
// chooseUsbPrinter skips it.
UsbDeviceInfo describe(libusb_device* dev) {
    UsbDeviceInfo info;
    libusb_device_descriptor dd{};
    if (libusb_get_device_descriptor(dev, &dd) == 0) {
        info.vendorId = dd.idVendor;
        info.productId = dd.idProduct;
    }
    libusb_config_descriptor* config = nullptr;
    if (libusb_get_active_config_descriptor(dev, &config) != 0 || !config) return info;
    for (int i = 0; i < config->bNumInterfaces; ++i) {
        const libusb_interface& itf = config->interface[i];
        for (int a = 0; a < itf.num_altsetting; ++a) {
            const libusb_interface_descriptor& alt = itf.altsetting[a];
            UsbInterfaceInfo ii;
            ii.number = alt.bInterfaceNumber;
            ii.altSetting = alt.bAlternateSetting;
            ii.interfaceClass = alt.bInterfaceClass;
            for (int e = 0; e < alt.bNumEndpoints; ++e) {
                const libusb_endpoint_descriptor& ep = alt.endpoint[e];
                ii.endpoints.push_back(
                    {ep.bEndpointAddress,
                     (ep.bmAttributes & LIBUSB_TRANSFER_TYPE_MASK) == LIBUSB_TRANSFER_TYPE_BULK,
                     ep.wMaxPacketSize});
            }
            info.interfaces.push_back(std::move(ii));
        }
    }
    // The descriptor is freed here; nothing keeps pointers into it because every field used was
    // copied.
    libusb_free_config_descriptor(config);
    return info;
}

constexpr long long kUsbShortestWaitMs = 1;

// These codes are taken as the device having gone away, which closes the transport; other codes
// leave it open.
bool isGone(int rc) {
    return rc == LIBUSB_ERROR_NO_DEVICE || rc == LIBUSB_ERROR_IO || rc == LIBUSB_ERROR_PIPE;
}
} // namespace

UsbTransport::~UsbTransport() {
    UsbTransport::close();
}

int UsbTransport::failFromLibusb(int rc, const QString& what) {
    lastError_ = QStringLiteral("%1: %2").arg(what, QString::fromLatin1(libusb_strerror(rc)));
    if (isGone(rc)) {
        close();
        return SdkResult::Disconnected;
    }
    // The generic failure is ReadFailed; write turns it into WriteFailed.
    return rc == LIBUSB_ERROR_TIMEOUT ? SdkResult::Timeout : SdkResult::ReadFailed;
}

int UsbTransport::open() {
    if (handle_) return SdkResult::AlreadyOpen;
    if (!ctx_ && libusb_init(&ctx_) != 0) {
        ctx_ = nullptr;
        lastError_ = QStringLiteral("USB is not available");
        return SdkResult::OpenFailed;
    }
    libusb_device** list = nullptr;
    const ssize_t count = libusb_get_device_list(ctx_, &list);
    std::vector<UsbDeviceInfo> infos;
    for (ssize_t i = 0; i < count; ++i)
        infos.push_back(describe(list[i]));
    const auto choice = chooseUsbPrinter(infos);
    int result = SdkResult::Ok;
    if (!choice) {
        lastError_ = QStringLiteral("no USB printer found");
        result = SdkResult::OpenFailed;
    } else if (const int rc = libusb_open(list[choice->deviceIndex], &handle_); rc != 0) {
        handle_ = nullptr;
        lastError_ =
            QStringLiteral("cannot open the USB printer: %1").arg(QString::fromLatin1(libusb_strerror(rc)));
        result = SdkResult::OpenFailed;
    }
    // The list is freed only when enumeration succeeded. A negative count describes no device, so
    // the open fails as "no USB printer found". Freeing it before the claim is fine because choice
    // holds an index and numbers, not device pointers.
    if (count >= 0) libusb_free_device_list(list, 1);
    if (result != SdkResult::Ok) return result;

    libusb_set_auto_detach_kernel_driver(handle_, 1);
    if (const int rc = libusb_claim_interface(handle_, choice->interfaceNumber); rc != 0) {
        lastError_ =
            QStringLiteral("the USB printer is busy: %1").arg(QString::fromLatin1(libusb_strerror(rc)));
        libusb_close(handle_);
        handle_ = nullptr;
        return SdkResult::OpenFailed;
    }
    if (choice->altSetting != 0)
        libusb_set_interface_alt_setting(handle_, choice->interfaceNumber, choice->altSetting);
    interface_ = choice->interfaceNumber;
    out_ = choice->outEndpoint;
    in_ = choice->inEndpoint ? *choice->inEndpoint : -1;
    return SdkResult::Ok;
}

void UsbTransport::close() {
    if (handle_) {
        libusb_release_interface(handle_, interface_);
        libusb_close(handle_);
        handle_ = nullptr;
    }
    if (ctx_) {
        libusb_exit(ctx_);
        ctx_ = nullptr;
    }
}

int UsbTransport::write(const unsigned char* data, std::size_t size) {
    if (!handle_) return SdkResult::NotOpen;
    std::size_t sent = 0;
    // One deadline covers the whole write, however many chunks it takes.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(writeTimeoutMs_);
    while (sent < size) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                .count();
        if (left <= 0) {
            lastError_ = QStringLiteral("USB write: the printer took %1 of %2 bytes in %3 ms")
                             .arg(sent)
                             .arg(size)
                             .arg(writeTimeoutMs_);
            return SdkResult::Timeout;
        }
        // At most 64 KiB go per transfer; for example, 150000 bytes go as 65536, 65536 and 18928.
        const int chunk = static_cast<int>(std::min<std::size_t>(size - sent, 64 * 1024));
        int done = 0;
        const int rc = libusb_bulk_transfer(handle_, out_, const_cast<unsigned char*>(data + sent), chunk,
                                            &done, static_cast<unsigned>(left));
        sent += static_cast<std::size_t>(done);
        // A timeout after some bytes were accepted counts as progress. The loop retries with what
        // is left of the deadline and ends as Timeout once it has passed.
        if (rc == LIBUSB_ERROR_TIMEOUT && done > 0) continue;
        if (rc != 0) {
            const int code = failFromLibusb(rc, QStringLiteral("USB write"));
            return code == SdkResult::ReadFailed ? SdkResult::WriteFailed : code;
        }
    }
    return SdkResult::Ok;
}

int UsbTransport::read(unsigned char* buffer, std::size_t capacity, const ReadRequest& request,
                       std::size_t* received) {
    *received = 0;
    if (!handle_) return SdkResult::NotOpen;
    if (in_ < 0) return SdkResult::Ok; // a write-only printer never answers
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const auto deadline = start + std::chrono::milliseconds(request.timeoutMs);
    // The first-byte wait can only shorten the total: firstByteMs 5000 with timeoutMs 1000 still
    // waits at most 1000 ms.
    const auto firstByteDeadline =
        request.firstByteMs >= 0 ? std::min(deadline, start + std::chrono::milliseconds(request.firstByteMs))
                                 : deadline;
    bool asked = false;
    while (*received < capacity) {
        const auto until = *received > 0 ? deadline : firstByteDeadline;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        // After the first bytes, each transfer waits at most the idle gap. With idleGapMs 50, a
        // quiet 50 ms ends the read even when the total deadline is far off.
        if (*received > 0) left = std::min<long long>(left, request.idleGapMs);
        // Data waiting in the device reaches the host only through a transfer: a read that may not wait
        // still asks once, as briefly as libusb allows (0 would mean no limit).
        if (left <= 0 && !asked) left = kUsbShortestWaitMs;
        if (left <= 0) break;
        asked = true;
        int got = 0;
        const int rc =
            libusb_bulk_transfer(handle_, static_cast<unsigned char>(in_), buffer + *received,
                                 static_cast<int>(capacity - *received), &got, static_cast<unsigned>(left));
        const std::size_t start = *received;
        *received += static_cast<std::size_t>(got);
        // A timeout ends the read with success and what came so far; an overflow is not treated as
        // a failure either.
        if (rc == LIBUSB_ERROR_TIMEOUT) break;
        if (rc != 0 && rc != LIBUSB_ERROR_OVERFLOW) return failFromLibusb(rc, QStringLiteral("USB read"));
        // Only the newly received bytes are searched for the end byte, so earlier pieces are not
        // scanned again.
        if (request.endByte >= 0 &&
            std::find(buffer + start, buffer + *received, static_cast<unsigned char>(request.endByte)) !=
                buffer + *received)
            break;
    }
    return SdkResult::Ok;
}
