#pragma once
#include "device/Transport.h"

class LoopbackPeer;

// An in-process pipe to a printer whose replies are ready at once: reads never wait, so tests are
// deterministic and fast. The peer is not owned and must outlive the transport.
class LoopbackTransport : public Transport {
public:
    explicit LoopbackTransport(LoopbackPeer* peer) : peer_(peer) {}
    ~LoopbackTransport() override { LoopbackTransport::close(); }
    int open() override;
    void close() override;
    bool isOpen() const override { return open_; }
    int write(const unsigned char* data, std::size_t size) override;
    int read(unsigned char* buffer, std::size_t capacity, const ReadRequest& request,
             std::size_t* received) override;

private:
    LoopbackPeer* peer_;
    bool open_ = false;
};
