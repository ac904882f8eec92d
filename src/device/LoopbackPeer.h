#pragma once
#include <cstddef>

// The printer side of an in-process connection (the virtual printer implements it). Calls come from the
// thread that uses the transport; an implementation shared with other threads locks itself.
class LoopbackPeer {
public:
    virtual ~LoopbackPeer() = default;
    // A new connection; false when the printer refuses it (its port is busy).
    virtual bool acceptConnection() = 0;
    // Bytes from the host; the printer takes them at once.
    virtual void deliver(const unsigned char* data, std::size_t size) = 0;
    // Reply bytes ready now, at most capacity; stops after endByte when it is 0..255.
    virtual std::size_t fetch(unsigned char* buffer, std::size_t capacity, int endByte) = 0;
    // Milliseconds until the next reply byte that is not yet readable becomes so (a late reply, a slow
    // link); 0 when bytes are readable now; -1 when no reply is pending. Transports that wait on a clock
    // use it to let a late reply arrive within their read time.
    virtual int msUntilNextReply() const { return -1; }
    // False once the printer dropped the connection.
    virtual bool connected() const = 0;
    // The host closed the connection.
    virtual void hangUp() = 0;
};
