#pragma once
#include "base/Clock.h"
#include "device/LoopbackPeer.h"
#include "device/SdkResult.h"
#include "device/Transport.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

// A port whose reads wait on the virtual clock as the real transports wait in real time: a read that
// finds nothing waits its first-byte time, one that got bytes waits its idle gap for more, and bytes that
// drip in on a schedule arrive during those waits, and so do the virtual printer's replies that are due
// later (a late reply, a slow link): the peer tells when its next one becomes readable. Every read's request
// is recorded, so a test sees what each exchange costs and asks for. The port outlives the transports that
// the SDK layer opens on it (one per PortOpen).
class VirtualTimePort {
public:
    explicit VirtualTimePort(VirtualClock& clock, LoopbackPeer* peer = nullptr)
        : clock_(clock), peer_(peer) {}

    // From now on a byte `value` arrives every periodMs (the first after periodMs), `count` of them.
    void drip(int periodMs, std::uint64_t count = UINT64_MAX, unsigned char value = 'D') {
        dripStart_ = clock_.tickCount();
        dripPeriod_ = std::max(periodMs, 1);
        dripCount_ = count;
        dripTaken_ = 0;
        dripValue_ = value;
    }
    // Every read fails (as a port whose driver reports an error).
    bool failReads = false;
    std::vector<ReadRequest> requests;
    std::vector<std::size_t> capacities;
    std::uint64_t dripped() const { return dripTaken_; }

    std::unique_ptr<Transport> transport();

private:
    friend class VirtualTimeTransport;
    // The virtual time at which the next dripped byte arrives; false when none is left.
    bool nextDrip(std::uint32_t* at) const {
        if (!dripPeriod_ || dripTaken_ >= dripCount_) return false;
        *at = dripStart_ + std::uint32_t((dripTaken_ + 1) * std::uint64_t(dripPeriod_));
        return true;
    }
    // The virtual time at which the next byte arrives, dripped or from the peer; false when none will.
    bool nextEvent(std::uint32_t* at) const {
        std::uint32_t drip = 0;
        const bool dripping = nextDrip(&drip);
        const int peerMs = peer_ ? peer_->msUntilNextReply() : -1;
        if (peerMs < 0) {
            *at = drip;
            return dripping;
        }
        const std::uint32_t reply = clock_.tickCount() + std::uint32_t(peerMs);
        *at = dripping ? std::min(drip, reply) : reply;
        return true;
    }
    // Bytes ready now, up to capacity and endByte; *hitEnd when the end byte was among them.
    std::size_t takeReady(unsigned char* buffer, std::size_t capacity, int endByte, bool* hitEnd) {
        std::size_t n = peer_ ? peer_->fetch(buffer, capacity, endByte) : 0;
        *hitEnd = endByte >= 0 && n > 0 && std::find(buffer, buffer + n, std::uint8_t(endByte)) != buffer + n;
        std::uint32_t at = 0;
        while (!*hitEnd && n < capacity && nextDrip(&at) && at <= clock_.tickCount()) {
            buffer[n++] = dripValue_;
            ++dripTaken_;
            *hitEnd = endByte == dripValue_;
        }
        return n;
    }

    VirtualClock& clock_;
    LoopbackPeer* peer_;
    std::uint32_t dripStart_ = 0;
    int dripPeriod_ = 0;
    std::uint64_t dripCount_ = 0, dripTaken_ = 0;
    unsigned char dripValue_ = 'D';
};

class VirtualTimeTransport : public Transport {
public:
    explicit VirtualTimeTransport(VirtualTimePort& port) : port_(port) {}
    ~VirtualTimeTransport() override { VirtualTimeTransport::close(); }
    int open() override {
        if (port_.peer_ && !port_.peer_->acceptConnection()) return SdkResult::OpenFailed;
        open_ = true;
        return SdkResult::Ok;
    }
    void close() override {
        if (open_ && port_.peer_) port_.peer_->hangUp();
        open_ = false;
    }
    bool isOpen() const override { return open_; }
    int write(const unsigned char* data, std::size_t size) override {
        if (!open_) return SdkResult::NotOpen;
        if (port_.peer_) port_.peer_->deliver(data, size);
        return SdkResult::Ok;
    }
    int read(unsigned char* buffer, std::size_t capacity, const ReadRequest& request,
             std::size_t* received) override {
        *received = 0;
        port_.requests.push_back(request);
        port_.capacities.push_back(capacity);
        if (!open_) return SdkResult::NotOpen;
        if (port_.failReads) return SdkResult::ReadFailed;
        VirtualClock& clock = port_.clock_;
        const std::uint32_t start = clock.tickCount();
        const std::uint32_t deadline = start + std::uint32_t(std::max(request.timeoutMs, 0));
        const std::uint32_t firstByteDeadline =
            request.firstByteMs >= 0 ? std::min(deadline, start + std::uint32_t(request.firstByteMs))
                                     : deadline;
        while (*received < capacity) {
            bool hitEnd = false;
            *received += port_.takeReady(buffer + *received, capacity - *received, request.endByte, &hitEnd);
            if (hitEnd || *received == capacity) break;
            const std::uint32_t limit =
                *received > 0
                    ? std::min(deadline, clock.tickCount() + std::uint32_t(std::max(request.idleGapMs, 0)))
                    : firstByteDeadline;
            std::uint32_t next = 0;
            if (port_.nextEvent(&next) && next <= limit) {
                clock.setNow(std::max(next, clock.tickCount()));
                continue;
            }
            clock.setNow(std::max(limit, clock.tickCount()));
            break;
        }
        return SdkResult::Ok;
    }

private:
    VirtualTimePort& port_;
    bool open_ = false;
};

inline std::unique_ptr<Transport> VirtualTimePort::transport() {
    return std::make_unique<VirtualTimeTransport>(*this);
}
