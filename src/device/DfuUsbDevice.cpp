/*
 * Finds and opens USB DFU interfaces with libusb. listDfuDevices runs describe on each attached
 * device in a context of its own, reading the DFU alternate settings and functional descriptor.
 * When the device opens, it also reads the serial and setting names. DfuUsbDevice::open finds the
 * device again by bus and address, claims the interface and selects the setting. It holds context,
 * handle and interface until close, which the destructor and each failure path of open call. out
 * and in then send class requests to that interface.
 */
#include "device/DfuUsbDevice.h"

#include <libusb.h>

namespace {
constexpr int kDfuClass = 0xFE, kDfuSubclass = 1, kDfuModeProtocol = 2;
constexpr std::uint8_t kFunctionalDescriptor = 0x21;
constexpr unsigned kControlTimeoutMs = 5000;
// bmRequestType of the class requests to an interface: host to device 0x21, device to host 0xA1.
constexpr std::uint8_t kRequestOut = 0x21;
constexpr std::uint8_t kRequestIn = 0xA1;

// Index 0 means the device gives no string. A negative count from libusb also yields an empty
// text.
QString stringOf(libusb_device_handle* h, std::uint8_t index) {
    if (!h || index == 0) return {};
    unsigned char text[256] = {};
    const int n = libusb_get_string_descriptor_ascii(h, index, text, sizeof text);
    return n > 0 ? QString::fromLatin1(reinterpret_cast<const char*>(text), n) : QString();
}

// The DFU functional descriptor among the interface's extra descriptors.
void readFunctional(const libusb_interface_descriptor& alt, DfuDeviceInfo* info) {
    const unsigned char* p = alt.extra;
    int left = alt.extra_length;
    // Walks the descriptors by their length byte. A length under 2 or past the end stops the walk,
    // so malformed extra data is read no further.
    while (left >= 2 && p[0] >= 2 && p[0] <= left) {
        if (p[1] == kFunctionalDescriptor && p[0] >= 7) {
            // Bit 2 of bmAttributes marks manifestation tolerance, and bytes 5 and 6 hold
            // wTransferSize little-endian, so 0x00 0x08 gives 2048. A size of 0 keeps the 1024
            // default.
            info->manifestationTolerant = p[2] & 0x04;
            const int size = p[5] | p[6] << 8;
            if (size > 0) info->transferSize = size;
            return;
        }
        left -= p[0];
        p += p[0];
    }
}

// The DFU interface of a device, if it has one.
std::optional<DfuDeviceInfo> describe(libusb_device* dev) {
    libusb_device_descriptor dd{};
    if (libusb_get_device_descriptor(dev, &dd) != 0) return std::nullopt;
    libusb_config_descriptor* config = nullptr;
    if (libusb_get_active_config_descriptor(dev, &config) != 0 || !config) return std::nullopt;
    std::optional<DfuDeviceInfo> found;
    std::vector<std::uint8_t> nameIndexes;
    // Stops after the first interface that has a DFU setting. Non-DFU settings within that
    // interface are skipped.
    for (int i = 0; i < config->bNumInterfaces && !found; ++i) {
        const libusb_interface& itf = config->interface[i];
        for (int a = 0; a < itf.num_altsetting; ++a) {
            const libusb_interface_descriptor& alt = itf.altsetting[a];
            if (alt.bInterfaceClass != kDfuClass || alt.bInterfaceSubClass != kDfuSubclass) continue;
            // Interface number, mode and functional descriptor come from the first DFU setting
            // found.
            if (!found) {
                found.emplace();
                found->interfaceNumber = alt.bInterfaceNumber;
                found->dfuMode = alt.bInterfaceProtocol == kDfuModeProtocol;
                readFunctional(alt, &*found);
            }
            found->altSettings.push_back(alt.bAlternateSetting);
            // Kept parallel to altSettings, so altNames lines up by position when the device
            // opens.
            nameIndexes.push_back(alt.iInterface);
        }
    }
    libusb_free_config_descriptor(config);
    if (!found) return std::nullopt;
    found->vendor = dd.idVendor;
    found->product = dd.idProduct;
    found->bus = libusb_get_bus_number(dev);
    found->address = libusb_get_device_address(dev);
    // Names and the serial number need the device opened; a device we may not open is listed without.
    libusb_device_handle* h = nullptr;
    if (libusb_open(dev, &h) == 0) {
        found->serial = stringOf(h, dd.iSerialNumber);
        for (std::uint8_t index : nameIndexes)
            found->altNames << stringOf(h, index);
        libusb_close(h);
    }
    return found;
}
} // namespace

QString DfuDeviceInfo::id() const {
    // Four lower-case hex digits each: vendor 0x0483 with product 0xDF11 gives "0483:df11".
    return QStringLiteral("%1:%2").arg(vendor, 4, 16, QLatin1Char('0')).arg(product, 4, 16, QLatin1Char('0'));
}

// Accepts one to four hex digits per side, so "483:DF11" gives (0x0483, 0xDF11). A third colon, an
// empty side or "00483" is refused.
std::optional<std::pair<std::uint16_t, std::uint16_t>> parseUsbId(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() != 2) return std::nullopt;
    bool okV = false, okP = false;
    const uint v = parts[0].toUInt(&okV, 16), p = parts[1].toUInt(&okP, 16);
    if (!okV || !okP || v > 0xFFFF || p > 0xFFFF || parts[0].size() > 4 || parts[1].size() > 4)
        return std::nullopt;
    return std::make_pair(std::uint16_t(v), std::uint16_t(p));
}

std::vector<DfuDeviceInfo> listDfuDevices(QString* error) {
    std::vector<DfuDeviceInfo> devices;
    libusb_context* ctx = nullptr;
    // A failed init returns an empty list and sets error, if given.
    if (const int rc = libusb_init(&ctx); rc != 0) {
        if (error) *error = QString::fromLatin1(libusb_strerror(rc));
        return devices;
    }
    libusb_device** list = nullptr;
    const ssize_t count = libusb_get_device_list(ctx, &list);
    for (ssize_t i = 0; i < count; ++i)
        if (auto info = describe(list[i])) devices.push_back(std::move(*info));
    // The list is freed only if libusb returned one. A negative count skipped the loop and becomes
    // the error text.
    if (count >= 0)
        libusb_free_device_list(list, 1);
    else if (error)
        *error = QString::fromLatin1(libusb_strerror(int(count)));
    libusb_exit(ctx);
    return devices;
}

DfuUsbDevice::~DfuUsbDevice() {
    close();
}

// Closing first releases any device opened before. The loop stops at the first bus and address
// match, whether it opened or not.
QString DfuUsbDevice::open(const DfuDeviceInfo& info, int altSetting) {
    close();
    if (const int rc = libusb_init(&ctx_); rc != 0) {
        ctx_ = nullptr;
        return QString::fromLatin1(libusb_strerror(rc));
    }
    libusb_device** list = nullptr;
    const ssize_t count = libusb_get_device_list(ctx_, &list);
    QString reason = QStringLiteral("the device %1 is gone").arg(info.id());
    for (ssize_t i = 0; i < count; ++i) {
        libusb_device* dev = list[i];
        if (libusb_get_bus_number(dev) != info.bus || libusb_get_device_address(dev) != info.address)
            continue;
        if (const int rc = libusb_open(dev, &handle_); rc != 0) {
            // Reset so that the check below and close see no handle.
            handle_ = nullptr;
            reason =
                QStringLiteral("cannot open %1: %2").arg(info.id(), QString::fromLatin1(libusb_strerror(rc)));
        }
        break;
    }
    if (count >= 0) libusb_free_device_list(list, 1);
    if (!handle_) {
        close();
        return reason;
    }
    // Lets libusb detach a kernel driver bound to the interface so the claim can succeed. Its
    // result is not checked.
    libusb_set_auto_detach_kernel_driver(handle_, 1);
    if (const int rc = libusb_claim_interface(handle_, info.interfaceNumber); rc != 0) {
        reason = QStringLiteral("%1 is busy: %2").arg(info.id(), QString::fromLatin1(libusb_strerror(rc)));
        close();
        return reason;
    }
    // Set only after the claim, so close releases only an interface that was claimed.
    interface_ = info.interfaceNumber;
    if (const int rc = libusb_set_interface_alt_setting(handle_, interface_, altSetting); rc != 0) {
        reason = QStringLiteral("alternate setting %1 of %2: %3")
                     .arg(altSetting)
                     .arg(info.id(), QString::fromLatin1(libusb_strerror(rc)));
        close();
        return reason;
    }
    return {};
}

// Releases in reverse order of open. A second call finds nothing left to free.
void DfuUsbDevice::close() {
    if (handle_) {
        if (interface_ >= 0) libusb_release_interface(handle_, interface_);
        libusb_close(handle_);
        handle_ = nullptr;
    }
    interface_ = -1;
    if (ctx_) {
        libusb_exit(ctx_);
        ctx_ = nullptr;
    }
}

int DfuUsbDevice::out(std::uint8_t request, std::uint16_t value, const QByteArray& data) {
    // Without a handle, the call returns LIBUSB_ERROR_NO_DEVICE, which the download reports like
    // any transfer error. The interface number travels in wIndex.
    if (!handle_) return LIBUSB_ERROR_NO_DEVICE;
    return libusb_control_transfer(handle_, kRequestOut, request, value, std::uint16_t(interface_),
                                   reinterpret_cast<unsigned char*>(const_cast<char*>(data.constData())),
                                   std::uint16_t(data.size()), kControlTimeoutMs);
}

int DfuUsbDevice::in(std::uint8_t request, std::uint16_t value, int length, QByteArray* data) {
    if (!handle_) return LIBUSB_ERROR_NO_DEVICE;
    // The buffer is sized for the request, then trimmed to the bytes received; on an error it is
    // left empty.
    data->resize(length);
    const int rc = libusb_control_transfer(handle_, kRequestIn, request, value, std::uint16_t(interface_),
                                           reinterpret_cast<unsigned char*>(data->data()),
                                           std::uint16_t(length), kControlTimeoutMs);
    data->resize(rc > 0 ? rc : 0);
    return rc;
}

QString DfuUsbDevice::errorText(int rc) const {
    return QString::fromLatin1(libusb_error_name(rc));
}
