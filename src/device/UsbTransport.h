#pragma once
#include "device/Transport.h"

#include <cstdint>

struct libusb_context;
struct libusb_device_handle;

// USB printer through libusb: the first printer-class device (chooseUsbPrinter), kernel driver detached
// while we hold the interface (re-attached on close). Needs access to the device node: packaging/ ships a
// udev rule for printer-class devices. A device unplugged mid-exchange gives Disconnected.
class UsbTransport : public Transport {
public:
    explicit UsbTransport(int writeTimeoutMs) : writeTimeoutMs_(writeTimeoutMs) {}
    ~UsbTransport() override;
    int open() override;
    void close() override;
    bool isOpen() const override { return handle_ != nullptr; }
    int write(const unsigned char* data, std::size_t size) override;
    int read(unsigned char* buffer, std::size_t capacity, const ReadRequest& request,
             std::size_t* received) override;

private:
    int failFromLibusb(int rc, const QString& what);
    libusb_context* ctx_ = nullptr;
    libusb_device_handle* handle_ = nullptr;
    int interface_ = -1;
    std::uint8_t out_ = 0;
    int in_ = -1;
    int writeTimeoutMs_;
};
