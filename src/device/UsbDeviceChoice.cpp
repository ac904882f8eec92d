/*
 * Picks the USB device, printer interface and bulk endpoints to use, scanning devices and then
 * their interfaces in list order and returning the first match.
 */
#include "device/UsbDeviceChoice.h"

std::optional<UsbChoice> chooseUsbPrinter(const std::vector<UsbDeviceInfo>& devices) {
    constexpr int kPrinterClass = 7;
    for (std::size_t d = 0; d < devices.size(); ++d) {
        for (const UsbInterfaceInfo& itf : devices[d].interfaces) {
            if (itf.interfaceClass != kPrinterClass) continue;
            UsbChoice choice;
            bool haveOut = false;
            for (const UsbEndpointInfo& ep : itf.endpoints) {
                if (!ep.bulk) continue;
                const bool in = (ep.address & 0x80) != 0;
                // Only the first bulk OUT and the first bulk IN endpoint are kept, and non-bulk
                // endpoints are skipped. An interface with no bulk OUT is passed over for the next
                // one.
                if (!in && !haveOut) {
                    choice.outEndpoint = ep.address;
                    haveOut = true;
                } else if (in && !choice.inEndpoint) {
                    choice.inEndpoint = ep.address;
                }
            }
            if (!haveOut) continue;
            choice.deviceIndex = d;
            choice.interfaceNumber = itf.number;
            choice.altSetting = itf.altSetting;
            return choice;
        }
    }
    return std::nullopt;
}
