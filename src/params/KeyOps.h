#pragma once
#include "diag/Status.h"

#include <QString>
#include <cstdint>
#include <memory>

class TDevNewPrt;

// The key operations a parameter form runs, over the shared connection's one-shot exchanges (the
// Lib… key operations) or over the printer link (TDevNewPrt). The runner (ParamRunner.h) is written
// against this, so one runner serves both kinds of form. Pauses are the operations' own (app().clock).
// GUI thread.
class KeyOps {
public:
    virtual ~KeyOps() = default;
    // Opens the port, reporting a failure (the …OrReport operations).
    virtual bool open() = 0;
    virtual void close() = 0;
    virtual void drain() = 0;
    // getkey of 1, 2 or 4 bytes: the byte count with *value set (little-endian, unsigned), 0 when
    // nothing came, -1 when the library call failed.
    virtual int getNumber(std::uint8_t area, std::uint16_t key, int width, qint64* value) = 0;
    // getkey of a text field of `length` bytes, the first `max` bytes counting (0: all): 1 with *text
    // set when bytes came (their non-zero ones), 0 when none came, -1 when the library call failed.
    virtual int getText(std::uint8_t area, std::uint16_t key, int length, int max, QString* text) = 0;
    // setkey; with ack, acknowledged by the printer. True when written (and acknowledged).
    virtual bool setNumber(std::uint8_t area, std::uint16_t key, int width, qint64 value, bool ack) = 0;
    virtual bool setText(std::uint8_t area, std::uint16_t key, const QString& text, int length, bool ack) = 0;
    // After a plain setkey: the printer acknowledged `key`.
    virtual bool waitAck(std::uint16_t key) = 0;
    virtual bool unlock() = 0;
    virtual bool save() = 0;
    // After the save: a status byte came.
    virtual bool waitStatus() = 0;
    virtual bool reset() = 0;
    virtual void sleep(int ms) = 0;
    // The driver's ProtocolType (printer link only).
    virtual void setProtocolType(int) {}
};

// Over sharedConnection() and its current library.
std::unique_ptr<KeyOps> sharedKeyOps();
// Over the printer link (not owned; it must outlive the result).
std::unique_ptr<KeyOps> linkKeyOps(TDevNewPrt& link);

// The RK25 form's restore button: do "bt_para_reset", 500 ms, reset, close. A port that does not open
// has been reported (an empty failure); a command that could not be sent is "_Err_WriteData".
Status RestoreBluetoothFactorySettings(TDevNewPrt& link);
