#pragma once
#include "DfuDeviceModel.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class LoopbackPeer;

// A USB printer-class device presented to libusb by umockdev: a sysfs entry with the device and
// configuration descriptors and a /dev/bus/usb node whose usbdevfs requests are answered here. Its bulk
// OUT endpoint (0x01) hands the host's bytes to the peer (a virtual printer), its bulk IN endpoint (0x82)
// returns what the peer has ready. The process (and any program it starts that should see the device)
// must run under umockdev-wrapper; available() tells whether it does.
//
// Like the kernel it fails the transfers still pending when the device goes away (ENODEV), hands a
// cancelled transfer back as discarded (libusb then reports its timeout), and refuses a second claim of
// the interface (EBUSY). The device node is a plain file to libusb, so its event wait does not block:
// an empty reap pauses the answering thread for a frame (setIdlePauseUs) so that a waiting host does not
// spin at full speed: a 300 ms wait for a reply that never comes costs about 40 ms of CPU so (220 ms
// without the pause).
//
// All devices of a process share one testbed; each device sits on its own port of bus 1. The peer is
// called from umockdev's thread and must lock itself (VirtualPrinter does); it must outlive the device.
class EmulatedUsbPrinter {
public:
    struct Identity {
        std::uint16_t vendorId = 0x1209;
        std::uint16_t productId = 0x0001;
        std::string serial = "EMU0001";
        int interfaceClass = 7; // 7: printer; anything else makes a device a printer tool must pass over
        // The firmware loader: after the host has sent 1D 75 55 AA the printer leaves the bus and comes
        // back as a USB DFU device in DFU mode (class 0xFE, subclass 1, protocol 2, this product id,
        // transfer size 1024) that takes a firmware image by DFU_DNLOAD and hands it to the sink.
        bool dfuLoader = false;
        std::uint16_t dfuProductId = 0x0002;
        DfuDeviceModel::Faults dfuFaults;
        std::function<void(const QByteArray& image)> dfuSink;
    };
    struct Counters {
        unsigned submits = 0;
        unsigned reaps = 0;     // transfers handed back to the host
        unsigned reapTries = 0; // reap requests, also the empty ones (the host's waiting)
        unsigned discards = 0;  // transfers the host cancelled
        unsigned claims = 0;    // successful ones
        unsigned releases = 0;
        unsigned unknown = 0;     // requests this device does not know
        std::size_t outBytes = 0; // bytes taken from the host
    };

    // True when the process runs under umockdev-wrapper.
    static bool available();

    EmulatedUsbPrinter(LoopbackPeer& peer, const Identity& identity);
    explicit EmulatedUsbPrinter(LoopbackPeer& peer);
    ~EmulatedUsbPrinter();
    EmulatedUsbPrinter(const EmulatedUsbPrinter&) = delete;
    EmulatedUsbPrinter& operator=(const EmulatedUsbPrinter&) = delete;

    // False when the device could not be set up (not under umockdev-wrapper); error() tells why.
    bool ok() const;
    std::string error() const;
    // The device node of the present connection, e.g. /dev/bus/usb/001/002.
    std::string devicePath() const;

    // The device leaves the bus: pending transfers fail with ENODEV, every later request on an open
    // handle too, and a new enumeration no longer lists it. The peer hangs up. Also happens by itself
    // when the peer drops the connection (the virtual printer's DropConnection fault).
    void unplug();
    // Plugged in again, as a new device number: a host must enumerate and open it anew.
    void replug();
    bool plugged() const;

    // Claiming the interface fails with this errno value (0: claims succeed again).
    void failClaims(int errnoValue);
    // The device takes at most `bytes` more bytes from the host and then stops taking data (as a printer
    // out of paper with a full buffer NAKs every OUT packet); a negative value takes data again.
    void limitIntake(long long bytes);
    // Each bulk IN transfer returns at most this many bytes (0: as many as fit), so a reply comes in pieces.
    void setInPieceSize(std::size_t bytes);
    // How long an empty reap pauses, in microseconds (0: not at all; the default 1000, one
    // full-speed frame).
    void setIdlePauseUs(int microseconds);

    Counters counters() const;

    // The printer as its firmware loader from now on (what 1D 75 55 AA does, without the bytes); it comes
    // back on the bus after `delayMs`.
    void enterDfuMode(int delayMs = 0);
    // True once the device answers as the firmware loader.
    bool inDfuMode() const;
    // How often the host aborted a download on the loader (DFU_ABORT).
    int dfuAborts() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};
