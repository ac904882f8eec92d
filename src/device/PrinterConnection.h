#pragma once
#include "device/PortTimeouts.h"
#include "device/Transport.h"

#include <QString>
#include <memory>
#include <mutex>

// The wire to one printer: the one object that owns a printer's transport, made from its port
// descriptor (parsed once, at open), with the port kind's timeouts and whether a reply is still owed.
// The SDK libraries keep one per printer object (SdkLibrary); the printer link, the shared connection
// and every exchange reach the printer through it. Results are the codes of SdkResult (0 success).
// Thread-safe: one call at a time, a call from another thread waits for the running one.
class PrinterConnection {
public:
    explicit PrinterConnection(QString sdkModel) : model_(std::move(sdkModel)) {}
    const QString& model() const { return model_; }

    // AlreadyOpen while open; BadDescriptor, OpenFailed or Timeout with the reason in lastError().
    int open(const QString& descriptor);
    // Closes the port (nothing when it is closed).
    void close();
    bool isOpen() const;
    // Every byte or a failure (NotOpen, WriteFailed, Timeout, Disconnected).
    int write(const unsigned char* data, int count);
    // A reply: with poll, what has already come (no wait for a first byte); otherwise its first byte
    // waited for up to the read timeout, then bytes until capacity, endByte (0..255, -1 none) or a quiet
    // gap. *count gets the bytes placed.
    int read(unsigned char* buffer, int capacity, int endByte, bool poll, int* count);
    // Discards what is pending before a request (PrinterSdk::DiscardInput).
    int discardInput(int* discarded);
    // The operating system's reason for the last failure (English).
    QString lastError() const;
    void setLastError(const QString& reason);

private:
    // Whether a reply may still be on its way: Owed after a blocking read that timed out with nothing;
    // Silent once a discard waited for it in vain, so a printer that answers nothing costs one extra
    // wait, not one per request; Clear again as soon as a read brings bytes.
    enum class ReplyState { Clear, Owed, Silent };

    const QString model_;
    mutable std::mutex io_;
    std::unique_ptr<Transport> transport_;
    PortTimeouts timeouts_{};
    ReplyState reply_ = ReplyState::Clear;
    QString lastError_;
    int traceInterface_ = -1; // this connection's interface in the traffic trace (WireTrace.h)
};
