#pragma once
#include "device/DfuDownload.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

struct libusb_context;
struct libusb_device_handle;

// One USB device with a DFU interface (class 0xFE, subclass 1), as the list and the download need it.
struct DfuDeviceInfo {
    std::uint16_t vendor = 0, product = 0;
    QString serial;
    int bus = 0, address = 0;
    int interfaceNumber = 0;
    bool dfuMode = false;         // protocol 2; protocol 1 is the run-time interface of a working device
    std::vector<int> altSettings; // the interface's alternate settings (one per memory, say)
    QStringList altNames;         // their names, where the device gives them
    int transferSize = 1024;      // wTransferSize of the DFU functional descriptor
    bool manifestationTolerant = false;
    QString id() const; // "1d6b:0104"
};

// "VID:PID" in hexadecimal; empty when the text is no such pair.
std::optional<std::pair<std::uint16_t, std::uint16_t>> parseUsbId(const QString& text);

// The DFU devices attached now; `error` gets libusb's reason when USB cannot be used.
std::vector<DfuDeviceInfo> listDfuDevices(QString* error);

// An opened DFU interface: claimed, its alternate setting chosen; the class requests go to it.
class DfuUsbDevice : public DfuControl {
public:
    DfuUsbDevice() = default;
    ~DfuUsbDevice() override;
    DfuUsbDevice(const DfuUsbDevice&) = delete;
    DfuUsbDevice& operator=(const DfuUsbDevice&) = delete;

    // Opens the device at the bus address of `info`; the empty text on success, else the reason.
    QString open(const DfuDeviceInfo& info, int altSetting);
    void close();
    int out(std::uint8_t request, std::uint16_t value, const QByteArray& data) override;
    int in(std::uint8_t request, std::uint16_t value, int length, QByteArray* data) override;
    QString errorText(int rc) const override;

private:
    libusb_context* ctx_ = nullptr;
    libusb_device_handle* handle_ = nullptr;
    int interface_ = -1;
};
