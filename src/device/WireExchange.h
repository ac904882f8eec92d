#pragma once
#include "device/PrinterSdk.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

// The request-and-reply exchanges of the parameter key protocol and the text commands over one SDK
// printer object: the one implementation that the printer link (TDevNewPrt) and the shared connection's
// operations (KeyProtocolShared, CommandHelpers) run. The port is opened and closed by the caller.
//
// How a reply is read, everywhere: a request first discards what is pending (PrinterSdk::DiscardInput),
// so a reply that came after its own read gave up is never taken as this request's answer; after the
// exchange's pause the reply is read with the library's blocking read: it waits for the first byte up to
// the port's read timeout (PortTimeouts.h) and takes bytes until the reply's length, its end byte or a
// quiet gap. A prompt printer's reply is already there and costs nothing beyond the pause. Read series
// (acknowledgement and status waits, getval's retries) wait for their first byte the same way and read
// the rest of the series without waiting.
//
// Results are the library's codes (SdkResult.h, 0 success) unless said otherwise. Pauses go through
// app().clock. One exchange at a time; the object is cheap and made per call.
class WireExchange {
public:
    WireExchange(PrinterSdk* sdk, SdkHandle handle) : sdk_(sdk), handle_(handle) {}

    // DiscardInput, then the bytes. An empty request is refused (BadArgument) and nothing is sent.
    int request(const QByteArray& bytes);
    // The bytes as they are, nothing discarded (a write whose reply is not read, or one of a series).
    int write(const QByteArray& bytes);
    // One reply as described above, at most `capacity` bytes, ending after endByte when it is 0..255.
    // With withRest, what has already come behind the end byte is taken without waiting while the reply
    // holds fewer than `capacity` bytes, and the rest is discarded, so a zero-padded field is read whole
    // and its padding is not left for the next request.
    int readReply(int capacity, int endByte, QByteArray* reply, bool withRest = false);
    // The reply to a getkey of a text field: read as above up to its zero byte or the field's length,
    // whichever comes first (a text that fills its field has no zero byte), then what came behind it
    // without waiting, at most `capacity` bytes in all.
    int readField(int fieldLength, int capacity, QByteArray* reply);
    // What has come by now, without waiting for a first byte (read series, drains).
    int readNow(int capacity, QByteArray* reply, int endByte = -1);
    // DiscardInput alone.
    int discard();

    // getkey of sizeof(T) bytes, pauseMs, the reply. The byte count with *value stored (little-endian);
    // 0 when nothing or too little came (*value unchanged); -1 when the write or the read failed.
    template <typename T> int getKeyNumber(std::uint8_t area, std::uint16_t key, int pauseMs, T* value);
    // getkey of a text field, pauseMs, the reply up to its zero byte and its padding (at most capacity
    // bytes). 1 with *reply set, 0 when nothing came, -1 when the write or the read failed.
    int getKeyText(std::uint8_t area, std::uint16_t key, int fieldLength, int pauseMs, int capacity,
                   QByteArray* reply);
    // getkey of n bytes, pauseMs, the reply: 1 when exactly n came (into *reply), else -1.
    int getKeyBlock(std::uint8_t area, std::uint16_t key, int n, int pauseMs, QByteArray* reply);
    // The setkey frame, pauseMs, a reply of 3 bytes: true when written and acknowledged for `key`
    // (KeyProtocol::ackAccepted); *status gets the status byte when 3 bytes came.
    bool setKeyAck(const QByteArray& frame, std::uint16_t key, int pauseMs, std::uint8_t* status);
    // After a request whose answer comes later (setkey without acknowledgement, save): up to `reads` reads
    // of up to `pieceBytes`, pauseMs apart, until `expected` bytes came. The first read waits up to the read
    // timeout and ends as soon as `expected` bytes came (taking, without waiting, what came with them); the
    // others take what has come. What came, in order.
    QByteArray waitBytes(int expected, int reads, int pauseMs, int pieceBytes);
    // getval with the quoted name (an empty name only reads), pauseMs, then the reply up to its end byte
    // 0 and what has come behind it (at most capacity bytes). While nothing came, read again every
    // retryMs until retryWindowMs have passed (0: no retries). Empty when nothing came or a write or read
    // failed; *result (when given) the library's result of the call that decided the outcome.
    QByteArray getVal(const QByteArray& quotedName, int pauseMs, int capacity, int retryWindowMs, int retryMs,
                      int* result = nullptr);

private:
    // What has come behind a reply, taken without waiting while it holds fewer than capacity bytes.
    void takeRest(QByteArray* reply, int capacity);

    PrinterSdk* sdk_;
    SdkHandle handle_;
};
