/*
 * Maps the Transport calls onto a LoopbackPeer. open asks the peer to accept, write delivers at
 * once, and read takes whatever the peer has ready without waiting.
 */
#include "device/LoopbackTransport.h"

#include "device/LoopbackPeer.h"
#include "device/SdkResult.h"

int LoopbackTransport::open() {
    if (open_) return SdkResult::AlreadyOpen;
    // A null peer is reported the same way as a busy port.
    if (!peer_ || !peer_->acceptConnection()) {
        lastError_ = QStringLiteral("the virtual printer's port is busy");
        return SdkResult::OpenFailed;
    }
    open_ = true;
    return SdkResult::Ok;
}

void LoopbackTransport::close() {
    // The peer is hung up only when this side still counted itself open.
    if (open_ && peer_) peer_->hangUp();
    open_ = false;
}

int LoopbackTransport::write(const unsigned char* data, std::size_t size) {
    if (!open_) return SdkResult::NotOpen;
    // Once the peer drops, this side closes too, so later calls get NotOpen.
    if (!peer_->connected()) {
        open_ = false;
        lastError_ = QStringLiteral("the virtual printer dropped the connection");
        return SdkResult::Disconnected;
    }
    peer_->deliver(data, size);
    return SdkResult::Ok;
}

int LoopbackTransport::read(unsigned char* buffer, std::size_t capacity, const ReadRequest& request,
                            std::size_t* received) {
    *received = 0;
    if (!open_) return SdkResult::NotOpen;
    *received = peer_->fetch(buffer, capacity, request.endByte);
    // An empty fetch alone is no error; it becomes Disconnected only when the peer is gone.
    if (*received == 0 && !peer_->connected()) {
        open_ = false;
        lastError_ = QStringLiteral("the virtual printer dropped the connection");
        return SdkResult::Disconnected;
    }
    return SdkResult::Ok;
}
