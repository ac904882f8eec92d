#pragma once
#include <cstdint>
#include <optional>
#include <vector>

// What the USB transport knows about one attached device, read from its active configuration.
struct UsbEndpointInfo {
    std::uint8_t address = 0; // bit 7 set: IN
    bool bulk = false;
    std::uint16_t maxPacket = 64;
};
struct UsbInterfaceInfo {
    int number = 0;
    int altSetting = 0;
    int interfaceClass = 0; // 7: printer
    std::vector<UsbEndpointInfo> endpoints;
};
struct UsbDeviceInfo {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::vector<UsbInterfaceInfo> interfaces;
};

// The device, interface and endpoints the transport will use.
struct UsbChoice {
    std::size_t deviceIndex = 0;
    int interfaceNumber = 0;
    int altSetting = 0;
    std::uint8_t outEndpoint = 0;
    std::optional<std::uint8_t> inEndpoint; // absent: the printer cannot answer
};

// The first device (in list order) with a printer-class interface (class 7) that has a bulk OUT
// endpoint; within it the first such interface/alternate setting; bulk IN when the interface has one.
// Pure: tested without hardware.
std::optional<UsbChoice> chooseUsbPrinter(const std::vector<UsbDeviceInfo>& devices);
