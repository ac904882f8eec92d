#include "EmulatedUsbPrinter.h"

#include "device/LoopbackPeer.h"

#include <umockdev.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <deque>
#include <linux/usbdevice_fs.h>
#include <mutex>
#include <sys/ioctl.h>
#include <thread>
#include <vector>

namespace {

// One testbed per process: umockdev redirects /sys and /dev for the whole process (and its children)
// to the testbed's folder. It is made by the first device and dropped with the last.
struct SharedTestbed {
    std::mutex mutex;
    UMockdevTestbed* testbed = nullptr;
    int users = 0;
    int nextDeviceNumber = 2; // 1 is the root hub's on a real bus
    int nextPort = 1;
};

SharedTestbed& shared() {
    static SharedTestbed instance;
    return instance;
}

UMockdevTestbed* acquireTestbed() {
    SharedTestbed& s = shared();
    std::lock_guard lock(s.mutex);
    if (!s.testbed) s.testbed = umockdev_testbed_new();
    ++s.users;
    return s.testbed;
}

void releaseTestbed() {
    SharedTestbed& s = shared();
    std::lock_guard lock(s.mutex);
    if (--s.users == 0) {
        g_object_unref(s.testbed);
        s.testbed = nullptr;
    }
}

// A transfer the host submitted, with the host memory it refers to resolved into this process.
struct Urb {
    UMockdevIoctlClient* client = nullptr; // not owned: the request's opener
    UMockdevIoctlData* header = nullptr;   // struct usbdevfs_urb (a reference)
    UMockdevIoctlData* buffer = nullptr;   // its data; null for a zero-length transfer (a reference)
    usbdevfs_urb* urb() const { return reinterpret_cast<usbdevfs_urb*>(header->data); }
    unsigned char* data() const { return buffer ? buffer->data : nullptr; }
    ~Urb() {
        if (header) g_object_unref(header);
        if (buffer) g_object_unref(buffer);
    }
};
using UrbQueue = std::deque<Urb*>;

void finish(Urb* u, int status, UrbQueue& done) {
    u->urb()->status = status;
    done.push_back(u);
}

void clearQueue(UrbQueue& q) {
    for (Urb* u : q)
        delete u;
    q.clear();
}

std::string hex(const std::vector<unsigned char>& bytes) {
    std::string out;
    char two[3];
    for (unsigned char b : bytes) {
        std::snprintf(two, sizeof two, "%02X", b);
        out += two;
    }
    return out;
}

} // namespace

struct EmulatedUsbPrinter::State {
    // One stay on the bus, from plug-in to unplug: its device node, its handler and the transfers of the
    // hosts that opened it. A replugged device is a new connection; the old one keeps answering ENODEV to
    // the handles still open on it.
    struct Connection {
        State* owner = nullptr;
        std::string node;
        UMockdevIoctlBase* handler = nullptr;
        bool gone = false;
        UMockdevIoctlClient* claimant = nullptr; // the opener holding interface 0
        bool inEndedShort = false; // the last IN transfer piece came short: the rest of it gets nothing
        bool leaving = false;      // the printer dropped off: gone at the next reap, with what is in flight
        UrbQueue pendingIn, pendingOut, done, discarded;
    };

    LoopbackPeer& peer;
    Identity identity;
    UMockdevTestbed* testbed = nullptr;
    bool mocked = false;
    std::string error;
    int port = 0;
    std::string syspath;

    mutable std::mutex mutex;
    std::vector<std::unique_ptr<Connection>> connections; // the last one is the present device
    int claimErrno = 0;
    long long intake = -1; // bytes the device still takes; negative: no limit
    std::size_t inPiece = 0;
    int idlePauseUs = 1000;
    Counters counters;
    // The firmware loader: the switch bytes seen so far, the thread that brings the device back in DFU
    // mode, and the loader once it is there.
    std::string switchTail;
    std::thread switcher;
    bool dfuMode = false;
    std::unique_ptr<DfuDeviceModel> dfu;

    State(LoopbackPeer& p, const Identity& id) : peer(p), identity(id) {}
    Connection* present() const { return connections.empty() ? nullptr : connections.back().get(); }
    void plugIn();
    void pump(Connection& c);
    void goneLocked(Connection& c);
    bool handle(Connection& c, UMockdevIoctlClient* client);
    void vanished(Connection& c, UMockdevIoctlClient* client);
    void watchForSwitch(const unsigned char* bytes, std::size_t n);
    void switchToDfu(int delayMs);
    void control(Urb* u, UrbQueue& done);

    static gboolean onIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer user) {
        auto* c = static_cast<Connection*>(user);
        return c->owner->handle(*c, client);
    }
    static void onVanished(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer user) {
        auto* c = static_cast<Connection*>(user);
        c->owner->vanished(*c, client);
    }
};

bool EmulatedUsbPrinter::available() {
    // The preload library redirects /sys only once a testbed exists, so ask with one in place.
    UMockdevTestbed* testbed = acquireTestbed();
    const bool mocked = umockdev_in_mock_environment();
    (void)testbed;
    releaseTestbed();
    return mocked;
}

EmulatedUsbPrinter::EmulatedUsbPrinter(LoopbackPeer& peer) : EmulatedUsbPrinter(peer, Identity{}) {}

EmulatedUsbPrinter::EmulatedUsbPrinter(LoopbackPeer& peer, const Identity& identity)
    : state_(std::make_unique<State>(peer, identity)) {
    State& s = *state_;
    s.testbed = acquireTestbed();
    s.mocked = umockdev_in_mock_environment();
    if (!s.mocked) {
        s.error = "not running under umockdev-wrapper";
        return;
    }
    {
        std::lock_guard lock(shared().mutex);
        s.port = shared().nextPort++;
    }
    s.syspath = "/sys/devices/1-" + std::to_string(s.port);
    std::lock_guard lock(s.mutex);
    s.plugIn();
}

EmulatedUsbPrinter::~EmulatedUsbPrinter() {
    State& s = *state_;
    if (s.switcher.joinable()) s.switcher.join();
    if (s.mocked) {
        std::vector<std::unique_ptr<State::Connection>> connections;
        {
            std::lock_guard lock(s.mutex);
            if (State::Connection* c = s.present(); c && !c->gone) s.goneLocked(*c);
            connections.swap(s.connections);
        }
        // Detaching waits for umockdev's thread to let go of the handler, so not under the lock.
        for (auto& c : connections) {
            GError* error = nullptr;
            umockdev_testbed_detach_ioctl(s.testbed, c->node.c_str(), &error);
            g_clear_error(&error);
            g_signal_handlers_disconnect_by_data(c->handler, c.get());
            g_object_unref(c->handler);
            for (UrbQueue* q : {&c->pendingIn, &c->pendingOut, &c->done, &c->discarded})
                clearQueue(*q);
        }
    }
    releaseTestbed();
}

// Adds the device to the testbed with a new device number and answers its node. Lock held.
void EmulatedUsbPrinter::State::plugIn() {
    int number = 0;
    {
        std::lock_guard lock(shared().mutex);
        number = shared().nextDeviceNumber++;
    }
    char node[64];
    std::snprintf(node, sizeof node, "/dev/bus/usb/001/%03d", number);
    const std::uint16_t vid = identity.vendorId, pid = dfuMode ? identity.dfuProductId : identity.productId;
    const auto cls = static_cast<unsigned char>(identity.interfaceClass);
    // What the kernel's "descriptors" attribute holds: the device descriptor, then the active
    // configuration with one interface, bulk OUT 0x01 and bulk IN 0x82 of 512 bytes (high speed).
    std::vector<unsigned char> descriptors = {
        18, 1, 0x00, 0x02, 0, 0, 0, 64, static_cast<unsigned char>(vid & 0xff),
        static_cast<unsigned char>(vid >> 8), static_cast<unsigned char>(pid & 0xff),
        static_cast<unsigned char>(pid >> 8), 0x00, 0x01, 1, 2, 3, 1,
        // configuration 1, one interface, self-powered
        9, 2, 32, 0, 1, 1, 0, 0xc0, 50,
        // interface 0, two endpoints, class as given, subclass 1, protocol 2 (bidirectional)
        9, 4, 0, 0, 2, cls, 1, 2, 0,
        // the endpoints
        7, 5, 0x01, 0x02, 0x00, 0x02, 0, 7, 5, 0x82, 0x02, 0x00, 0x02, 0};
    if (dfuMode) {
        // The loader: one DFU interface (class 0xFE, subclass 1, protocol 2: DFU mode) without
        // endpoints, and its functional descriptor: can download, manifestation tolerant, detach
        // timeout 1000 ms, the transfer size, DFU 1.1.
        const auto size = static_cast<unsigned char>(DfuDeviceModel::kTransferSize & 0xff);
        const auto sizeHigh = static_cast<unsigned char>(DfuDeviceModel::kTransferSize >> 8);
        descriptors.resize(18);
        descriptors.insert(descriptors.end(),
                           {9,    2, 27, 0, 1, 1,    0,    0xc0, 50,   9,    4,        0,    0,   0,
                            0xfe, 1, 2,  0, 9, 0x21, 0x05, 0xe8, 0x03, size, sizeHigh, 0x10, 0x01});
    }
    const std::string h = hex(descriptors);
    char ids[64];
    std::snprintf(ids, sizeof ids, "%04x\n%04x", vid, pid);
    const std::string vidText(ids, 4), pidText(ids + 5, 4);
    // umockdev's record: P sysfs path, N device node and what reading it gives, E udev properties,
    // A sysfs attributes, H binary attributes in hex.
    std::string record = "P: " + syspath.substr(4) + "\n";
    record += "N: " + std::string(node + 5) + "=" + h + "\n";
    record += "E: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\nE: DEVNAME=" + std::string(node) + "\n";
    record += "E: BUSNUM=001\nE: DEVNUM=" + std::string(node + 17) + "\n";
    record += "E: ID_VENDOR_ID=" + vidText + "\nE: ID_MODEL_ID=" + pidText + "\n";
    record += "E: ID_SERIAL_SHORT=" + identity.serial + "\n";
    record += "A: busnum=1\\n\nA: devnum=" + std::to_string(number) + "\\n\nA: speed=480\\n\n";
    record +=
        "A: bConfigurationValue=1\\n\nA: idVendor=" + vidText + "\\n\nA: idProduct=" + pidText + "\\n\n";
    record += "A: serial=" + identity.serial + "\\n\n";
    record += "A: dev=189:" + std::to_string(number - 1) + "\n";
    record += "H: descriptors=" + h + "\n";

    auto c = std::make_unique<Connection>();
    c->owner = this;
    c->node = node;
    GError* gerror = nullptr;
    if (!umockdev_testbed_add_from_string(testbed, record.c_str(), &gerror)) {
        error = std::string("cannot add the device: ") + (gerror ? gerror->message : "?");
        g_clear_error(&gerror);
        return;
    }
    c->handler = umockdev_ioctl_base_new();
    g_signal_connect(c->handler, "handle-ioctl", G_CALLBACK(&State::onIoctl), c.get());
    g_signal_connect(c->handler, "client-vanished", G_CALLBACK(&State::onVanished), c.get());
    if (!umockdev_testbed_attach_ioctl(testbed, node, c->handler, &gerror)) {
        error = std::string("cannot answer ") + node + ": " + (gerror ? gerror->message : "?");
        g_clear_error(&gerror);
    }
    connections.push_back(std::move(c));
}

// Moves data between the peer and the waiting transfers. Lock held.
void EmulatedUsbPrinter::State::pump(Connection& c) {
    if (c.leaving || dfuMode) return;
    while (!c.pendingOut.empty() && intake != 0) {
        Urb* u = c.pendingOut.front();
        usbdevfs_urb* urb = u->urb();
        std::size_t n = static_cast<std::size_t>(urb->buffer_length - urb->actual_length);
        if (intake > 0) n = std::min<std::size_t>(n, static_cast<std::size_t>(intake));
        if (n > 0) {
            peer.deliver(u->data() + urb->actual_length, n);
            watchForSwitch(u->data() + urb->actual_length, n);
        }
        urb->actual_length += static_cast<int>(n);
        counters.outBytes += n;
        if (intake > 0) intake -= static_cast<long long>(n);
        if (!peer.connected()) {
            // The printer dropped off the bus while taking these bytes. It leaves while the host's
            // transfers are in flight (a host submits a long one in several pieces): at the next reap.
            c.leaving = true;
            return;
        }
        if (urb->actual_length < urb->buffer_length) break;
        c.pendingOut.pop_front();
        finish(u, 0, c.done);
    }
    while (!c.pendingIn.empty()) {
        Urb* u = c.pendingIn.front();
        usbdevfs_urb* urb = u->urb();
        // A short piece ends the host's transfer: libusb cancels that transfer's further pieces, which
        // must not take bytes meant for the next one.
        if ((urb->flags & USBDEVFS_URB_BULK_CONTINUATION) && c.inEndedShort) break;
        std::size_t room = static_cast<std::size_t>(urb->buffer_length);
        if (inPiece > 0) room = std::min(room, inPiece);
        const std::size_t n = room > 0 ? peer.fetch(u->data(), room, -1) : 0;
        if (n == 0 && room > 0) break;
        urb->actual_length = static_cast<int>(n);
        c.inEndedShort = n < static_cast<std::size_t>(urb->buffer_length);
        c.pendingIn.pop_front();
        finish(u, 0, c.done);
    }
}

// The device left the bus: what was pending fails as the kernel fails it. Lock held.
void EmulatedUsbPrinter::State::goneLocked(Connection& c) {
    if (c.gone) return;
    c.gone = true;
    for (UrbQueue* q : {&c.pendingOut, &c.pendingIn}) {
        for (Urb* u : *q)
            finish(u, -ENODEV, c.done);
        q->clear();
    }
    if (c.claimant && !dfuMode) peer.hangUp();
    c.claimant = nullptr;
    umockdev_testbed_remove_device(testbed, syspath.c_str());
}

void EmulatedUsbPrinter::State::vanished(Connection& c, UMockdevIoctlClient* client) {
    // The opener closed its handle (or ended): the kernel releases its interface and drops its transfers.
    std::lock_guard lock(mutex);
    for (UrbQueue* q : {&c.pendingIn, &c.pendingOut, &c.done, &c.discarded}) {
        auto keep = std::stable_partition(q->begin(), q->end(), [&](Urb* u) { return u->client != client; });
        for (auto it = keep; it != q->end(); ++it)
            delete *it;
        q->erase(keep, q->end());
    }
    if (c.claimant == client) {
        c.claimant = nullptr;
        if (!c.gone && !dfuMode) peer.hangUp();
    }
}

bool EmulatedUsbPrinter::State::handle(Connection& c, UMockdevIoctlClient* client) {
    const gulong request = umockdev_ioctl_client_get_request(client);
    UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
    const gsize size = _IOC_SIZE(request);
    GError* gerror = nullptr;
    UMockdevIoctlData* data = size ? umockdev_ioctl_data_resolve(arg, 0, size, &gerror) : nullptr;
    if (size && !data) {
        g_clear_error(&gerror);
        umockdev_ioctl_client_complete(client, -1, EFAULT);
        return TRUE;
    }
    int err = 0;
    std::unique_lock lock(mutex);
    const bool reap = request == USBDEVFS_REAPURB || request == USBDEVFS_REAPURBNDELAY;
    if (c.gone && !reap) {
        // A device that left answers nothing but the reaping of what it failed (as the kernel does).
        err = ENODEV;
    } else {
        switch (request) {
        case USBDEVFS_GET_CAPABILITIES:
            *reinterpret_cast<guint32*>(data->data) =
                USBDEVFS_CAP_BULK_CONTINUATION | USBDEVFS_CAP_NO_PACKET_SIZE_LIM |
                USBDEVFS_CAP_REAP_AFTER_DISCONNECT | USBDEVFS_CAP_ZERO_PACKET;
            break;
        case USBDEVFS_CLAIMINTERFACE:
        case USBDEVFS_DISCONNECT_CLAIM: { // both start with the interface number
            const unsigned number = *reinterpret_cast<unsigned*>(data->data);
            if (number != 0)
                err = ENOENT;
            else if (claimErrno)
                err = claimErrno;
            else if (c.claimant && c.claimant != client)
                err = EBUSY; // another opener holds it
            else if (!c.claimant && !dfuMode && !peer.acceptConnection())
                err = EBUSY; // the printer's port is busy
            else {
                c.claimant = client;
                ++counters.claims;
            }
            break;
        }
        case USBDEVFS_RELEASEINTERFACE:
            if (c.claimant == client) {
                c.claimant = nullptr;
                if (!dfuMode) peer.hangUp();
                ++counters.releases;
            } else {
                err = EINVAL;
            }
            break;
        case USBDEVFS_SETINTERFACE:
        case USBDEVFS_SETCONFIGURATION:
        case USBDEVFS_CLEAR_HALT:
        case USBDEVFS_RESETEP:
        case USBDEVFS_RESET:
            break;
        case USBDEVFS_GETDRIVER: // no kernel driver is bound, nothing to detach
        case USBDEVFS_IOCTL:
            err = ENODATA;
            break;
        case USBDEVFS_SUBMITURB: {
            auto* u = new Urb;
            u->client = client;
            u->header = data;
            g_object_ref(data);
            usbdevfs_urb* urb = u->urb();
            urb->actual_length = 0;
            if (urb->buffer_length > 0) {
                u->buffer = umockdev_ioctl_data_resolve(data, offsetof(usbdevfs_urb, buffer),
                                                        static_cast<gsize>(urb->buffer_length), &gerror);
                if (!u->buffer) {
                    g_clear_error(&gerror);
                    delete u;
                    err = EFAULT;
                    break;
                }
            }
            if (urb->type == USBDEVFS_URB_TYPE_CONTROL) { // endpoint 0 needs no claim
                ++counters.submits;
                control(u, c.done);
                break;
            }
            if (c.claimant && c.claimant != client) { // the interface is another opener's
                delete u;
                err = EBUSY;
                break;
            }
            if (!c.claimant) { // a transfer on an unclaimed interface claims it, as the kernel does
                if (!peer.acceptConnection()) {
                    delete u;
                    err = EBUSY;
                    break;
                }
                c.claimant = client;
            }
            ++counters.submits;
            if (urb->type != USBDEVFS_URB_TYPE_BULK || dfuMode)
                finish(u, -EPIPE, c.done); // the loader has no bulk endpoints: a stall
            else if (urb->endpoint & 0x80)
                c.pendingIn.push_back(u);
            else
                c.pendingOut.push_back(u);
            pump(c);
            break;
        }
        case USBDEVFS_REAPURB:
        case USBDEVFS_REAPURBNDELAY: {
            ++counters.reapTries;
            if (c.leaving) goneLocked(c);
            Urb* u = nullptr;
            for (int attempt = 0; attempt < 2 && !u; ++attempt) {
                if (attempt == 1) {
                    // Nothing finished: pause before saying so, as a blocking wait would have.
                    if (idlePauseUs <= 0 || c.gone) break;
                    const int pause = idlePauseUs;
                    lock.unlock();
                    std::this_thread::sleep_for(std::chrono::microseconds(pause));
                    lock.lock();
                }
                if (!c.gone) pump(c);
                auto take = [&](UrbQueue& q) {
                    for (auto it = q.begin(); it != q.end(); ++it)
                        if ((*it)->client == client) {
                            Urb* found = *it;
                            q.erase(it);
                            return found;
                        }
                    return static_cast<Urb*>(nullptr);
                };
                u = take(c.discarded);
                if (u)
                    u->urb()->status = -ENOENT;
                else
                    u = take(c.done);
            }
            if (!u) {
                err = c.gone ? ENODEV : EAGAIN;
                break;
            }
            ++counters.reaps;
            umockdev_ioctl_data_set_ptr(data, 0, u->header); // the host's own URB address
            delete u;
            break;
        }
        case USBDEVFS_DISCARDURB: {
            // The argument is the URB's address in the host itself.
            const gulong address = *reinterpret_cast<gulong*>(arg->data);
            err = EINVAL; // already finished: libusb takes that as "too late to cancel"
            for (UrbQueue* q : {&c.pendingIn, &c.pendingOut}) {
                const auto it = std::find_if(q->begin(), q->end(), [&](Urb* u) {
                    return u->client == client && u->header->client_addr == address;
                });
                if (it == q->end()) continue;
                c.discarded.push_back(*it);
                q->erase(it);
                ++counters.discards;
                err = 0;
                break;
            }
            break;
        }
        default:
            ++counters.unknown;
            err = ENOTTY;
            break;
        }
    }
    lock.unlock();
    if (data) g_object_unref(data);
    umockdev_ioctl_client_complete(client, err ? -1 : 0, err);
    return TRUE;
}

// The printer leaves its normal mode when the host has sent 1D 75 55 AA, in one piece or several.
void EmulatedUsbPrinter::State::watchForSwitch(const unsigned char* bytes, std::size_t n) {
    if (!identity.dfuLoader || switcher.joinable()) return;
    static const std::string kSwitch("\x1d\x75\x55\xaa", 4);
    switchTail.append(reinterpret_cast<const char*>(bytes), n);
    if (switchTail.find(kSwitch) != std::string::npos) {
        switchTail.clear();
        switchToDfu(200); // the printer restarts into its loader after it has taken the command
        return;
    }
    if (switchTail.size() > kSwitch.size()) switchTail.erase(0, switchTail.size() - (kSwitch.size() - 1));
}

// Leaves the bus now and comes back as the loader after `delayMs` (another thread: plugging in waits for
// umockdev, which may be the one calling us). Lock held.
void EmulatedUsbPrinter::State::switchToDfu(int delayMs) {
    if (switcher.joinable()) return;
    switcher = std::thread([this, delayMs] {
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        std::lock_guard lock(mutex);
        if (Connection* c = present(); c && !c->gone) goneLocked(*c);
        dfuMode = true;
        dfu = std::make_unique<DfuDeviceModel>(identity.dfuSink, identity.dfuFaults);
        plugIn();
    });
}

// A control transfer: its setup packet, then the data stage. The loader answers its class requests;
// anything else is stalled (string descriptors included: the serial number is in sysfs). Lock held.
void EmulatedUsbPrinter::State::control(Urb* u, UrbQueue& done) {
    usbdevfs_urb* urb = u->urb();
    unsigned char* d = u->data();
    if (!d || urb->buffer_length < 8) {
        finish(u, -EPIPE, done);
        return;
    }
    const std::uint8_t type = d[0], request = d[1];
    const auto value = static_cast<std::uint16_t>(d[2] | d[3] << 8);
    const auto length = static_cast<std::uint16_t>(d[6] | d[7] << 8);
    const int room = std::min<int>(length, urb->buffer_length - 8);
    if (!dfuMode || !dfu || (type & 0x60) != 0x20) {
        finish(u, -EPIPE, done);
        return;
    }
    const bool in = type & 0x80;
    const QByteArray out = in ? QByteArray() : QByteArray(reinterpret_cast<const char*>(d + 8), room);
    const std::optional<QByteArray> reply = dfu->request(type, request, value, out, length);
    if (!reply) {
        finish(u, -EPIPE, done);
        return;
    }
    int n = room;
    if (in) {
        n = std::min<int>(room, int(reply->size()));
        std::memcpy(d + 8, reply->constData(), static_cast<std::size_t>(n));
    }
    urb->actual_length = n;
    finish(u, 0, done);
}

void EmulatedUsbPrinter::enterDfuMode(int delayMs) {
    std::lock_guard lock(state_->mutex);
    if (state_->mocked) state_->switchToDfu(delayMs);
}

bool EmulatedUsbPrinter::inDfuMode() const {
    std::lock_guard lock(state_->mutex);
    return state_->dfuMode;
}

int EmulatedUsbPrinter::dfuAborts() const {
    std::lock_guard lock(state_->mutex);
    return state_->dfu ? state_->dfu->aborts() : 0;
}

bool EmulatedUsbPrinter::ok() const {
    return state_->mocked && state_->error.empty() && state_->present();
}

std::string EmulatedUsbPrinter::error() const {
    std::lock_guard lock(state_->mutex);
    return state_->error;
}

std::string EmulatedUsbPrinter::devicePath() const {
    std::lock_guard lock(state_->mutex);
    const State::Connection* c = state_->present();
    return c ? c->node : std::string();
}

void EmulatedUsbPrinter::unplug() {
    std::lock_guard lock(state_->mutex);
    if (State::Connection* c = state_->present()) state_->goneLocked(*c);
}

void EmulatedUsbPrinter::replug() {
    if (!state_->mocked) return;
    std::lock_guard lock(state_->mutex);
    if (State::Connection* c = state_->present(); c && !c->gone) state_->goneLocked(*c);
    state_->plugIn();
}

bool EmulatedUsbPrinter::plugged() const {
    std::lock_guard lock(state_->mutex);
    const State::Connection* c = state_->present();
    return c && !c->gone;
}

void EmulatedUsbPrinter::failClaims(int errnoValue) {
    std::lock_guard lock(state_->mutex);
    state_->claimErrno = errnoValue;
}

void EmulatedUsbPrinter::limitIntake(long long bytes) {
    std::lock_guard lock(state_->mutex);
    state_->intake = bytes < 0 ? -1 : bytes;
}

void EmulatedUsbPrinter::setInPieceSize(std::size_t bytes) {
    std::lock_guard lock(state_->mutex);
    state_->inPiece = bytes;
}

void EmulatedUsbPrinter::setIdlePauseUs(int microseconds) {
    std::lock_guard lock(state_->mutex);
    state_->idlePauseUs = microseconds;
}

EmulatedUsbPrinter::Counters EmulatedUsbPrinter::counters() const {
    std::lock_guard lock(state_->mutex);
    return state_->counters;
}
