#pragma once
#include <QString>
#include <cstddef>

// How long one read may take, in real milliseconds (transports block the calling thread).
struct ReadRequest {
    int timeoutMs =
        1000;           // wait at most this long in total (and for the first byte unless firstByteMs is set)
    int idleGapMs = 50; // once bytes came, stop when none follows for this long
    int endByte = -1;   // 0..255: stop right after this byte; -1: no end byte
    int firstByteMs = -1; // a shorter wait for the first byte; 0 takes only what has already arrived (a USB
                          // transfer still asks the device once); -1: timeoutMs
};

// One open connection to a printer. open/close/write/read return the codes of SdkResult (0 success).
// A transport is used by one thread at a time; it owns its descriptor/handle and closes it when
// destroyed. After Disconnected the transport stays unusable until reopened.
class Transport {
public:
    virtual ~Transport() = default;
    virtual int open() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Sends all bytes or fails; a partial send is WriteFailed/Timeout/Disconnected.
    virtual int write(const unsigned char* data, std::size_t size) = 0;
    // Places up to capacity bytes in buffer and sets *received (also on failure: what came before it).
    // Fewer bytes than capacity is not an error: it is what arrived under the request's limits.
    virtual int read(unsigned char* buffer, std::size_t capacity, const ReadRequest& request,
                     std::size_t* received) = 0;
    // Explanation of the last failure (English, for logs and tests).
    QString lastError() const { return lastError_; }

protected:
    QString lastError_;
};
