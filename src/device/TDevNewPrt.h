#pragma once
#include "device/OpenFailure.h"
#include "device/SdkLibrary.h"
#include "device/TDevBasePrt.h"
#include "diag/Status.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class WireExchange;

// The printer link of the selected printer: owns one driver (replaced at every selection) and opens,
// closes and drains its port. The key protocol is built on it. Not thread-safe: the GUI thread uses it.
class TDevNewPrt {
public:
    explicit TDevNewPrt(const SdkSet& sdks = systemSdks()) : sdks_(sdks) {}

    // Frees the driver and creates the one of the command language: 0 ESC, 3 CPCL, anything else TSPL.
    void CreateDriver(int commandLanguage);
    // Success at once when IsOpen is set. Otherwise OpenPort(PortDescriptor) into LastOpenResult: 0 sets
    // IsOpen; anything else is the open failure (OpenFailure: "_Err_OpenPort:<n>" with the library's
    // reason). No driver counts as -6. Shows nothing.
    Status TryOpen();
    // TryOpen; a failure's text in *failureText, and reported (Report) when showError is set.
    bool Open(bool showError, QString* failureText = nullptr);
    bool OpenOrReport() { return Open(true); }
    // ClosePort and clear IsOpen when IsOpen is set; nothing otherwise.
    void Close();
    // Reads and discards pending input (PrinterSdk::DiscardInput): without waiting, unless the last
    // reply read got nothing and may still come; bounded in time and size.
    void DrainInput();
    // "USB" 1, "COM" 2, "LPT" 3, "NET" 4 (exact case), anything else 0.
    static int PortTypeOf(const QString& portKind);

    // --- Parameter key protocol (KeyProtocolLink.cpp over WireExchange, which says how every request
    // discards what is pending and how every reply is read: its first byte waited for up to the port's
    // read timeout after the pause, then to its length, end byte or a quiet gap). The caller opens
    // (OpenOrReport) and closes the
    // port, except for the operations with an openClose flag: when set they Open with the error box
    // before and Close after, whether or not the write succeeded; a failed open sends nothing. Pauses go
    // through app().clock. Without a driver every write fails.

    // getkey of 1, 2 or 4 bytes, 50 ms, one read of that many bytes. Result: the byte count with *value
    // stored; 0 when nothing (or too little) came, *value unchanged; -1 when the write or read failed.
    int GetKey1(std::uint8_t area, std::uint16_t key, std::uint8_t* value);
    int GetKey2(std::uint8_t area, std::uint16_t key, std::int16_t* value);
    int GetKey4(std::uint8_t area, std::uint16_t key, std::int32_t* value);
    // getkey of a text field (8, 31 or 32 bytes), 100 ms, the reply up to its zero byte and what has
    // come behind it (at most 256 bytes). Result 1 with *text set, 0 when
    // nothing came, -1 when the write or the read failed. GetKeyText: the bytes before the first zero in
    // the ANSI code page; GetKeyTextUtf8: the reply without its zero padding, as UTF-8. Invalid bytes are
    // kept (AnsiCodec), so SetKeyText of the same text writes the same bytes.
    int GetKeyText(std::uint8_t area, std::uint16_t key, int fieldLength, QString* text);
    int GetKeyTextUtf8(std::uint8_t area, std::uint16_t key, int fieldLength, QString* text);
    // getkey of n bytes (addresses, MAC), 100 ms, one read of n into buffer (n bytes of room). 1 when
    // exactly n bytes came, else -1.
    int GetKeyBlock(std::uint8_t area, std::uint16_t key, int n, unsigned char* buffer);

    // setkey without reading: 0 when written, -1 when the write failed.
    int SetKey1(std::uint8_t area, std::uint16_t key, std::uint8_t value);
    int SetKey2(std::uint8_t area, std::uint16_t key, std::int16_t value);
    int SetKey4(std::uint8_t area, std::uint16_t key, std::int32_t value);
    // setkey, 100 ms, one read of 3 bytes: true when written and acknowledged (KeyProtocol::ackAccepted);
    // *status gets the status byte when 3 bytes came.
    bool SetKey1Ack(std::uint8_t area, std::uint16_t key, std::uint8_t value, std::uint8_t* status = nullptr);
    bool SetKey2Ack(std::uint8_t area, std::uint16_t key, std::int16_t value, std::uint8_t* status = nullptr);
    bool SetKey4Ack(std::uint8_t area, std::uint16_t key, std::int32_t value, std::uint8_t* status = nullptr);
    // setkey of a text in a field of fieldLength bytes (KeyProtocol::textField: cut on a character
    // boundary, zero-padded), ANSI code page or UTF-8, optionally lower-cased (ASCII). True when written /
    // acknowledged; false without sending anything when the code page cannot carry the text (callers check
    // with AnsiCodec::unencodable first to say so). A failure while building or sending is logged with
    // "Lang_Word_BreakDown" and ERRNO 20190929_135801.
    bool SetKeyText(std::uint8_t area, std::uint16_t key, const QString& text, int fieldLength,
                    bool lowerCase = false);
    bool SetKeyTextUtf8(std::uint8_t area, std::uint16_t key, const QString& text, int fieldLength,
                        bool lowerCase = false);
    bool SetKeyTextAck(std::uint8_t area, std::uint16_t key, const QString& text, int fieldLength,
                       bool lowerCase = false, std::uint8_t* status = nullptr);
    // setkey of a block in the given byte order (addresses, MAC); ERRNO 20190929_142401 when it fails.
    bool SetKeyBlock(std::uint8_t area, std::uint16_t key, const QByteArray& block);
    bool SetKeyBlockAck(std::uint8_t area, std::uint16_t key, const QByteArray& block,
                        std::uint8_t* status = nullptr);

    // After a setkey without acknowledgement: up to 6 reads of up to 3 bytes, 50 ms apart, until 3 came;
    // the first waits for its first byte up to the read timeout, so a prompt answer costs no pause.
    // True when exactly 3 came and they acknowledge `key`; *status gets the third byte.
    bool WaitAck(std::uint16_t key, std::uint8_t* status = nullptr);
    // After "save_param_zone": the same loop for 1 byte; true when exactly one came (*status gets it).
    bool WaitStatus(std::uint8_t* status = nullptr);

    // do with the quoted name ("\"reset_printer\""): 0 written, -1 not (also for a failed open or a name
    // that would break the command line).
    int DoCommand(const QByteArray& quotedName, bool openClose = false);
    // getval with the quoted name (an empty name only reads), then the getval wait: 50 ms, read; while
    // nothing came read again every 10 ms for 2000 ms (6000 ms in debug mode). The reply's non-zero bytes
    // as text in the ANSI code page; empty when nothing came or a write or read failed.
    QString GetVal(const QByteArray& quotedName);
    // setval with the quoted name and the value in double quotes, optionally lower-cased (ASCII), over the
    // open port; nothing is read. 0 written, -1 not. Never logged: values may be passwords.
    int SetVal(const QByteArray& quotedName, const QByteArray& value, bool lowerCase = false);
    // One read of what has come by now (up to `capacity` bytes), without waiting: its non-zero bytes as
    // text in the ANSI code page; empty when nothing came or the read failed.
    QString ReadNow(int capacity);
    // do "reset_printer" / "unlock_para" / "save_param_zone": 0 written, -1 not.
    int ResetPrinter(bool openClose = false);
    int UnlockParams(bool openClose = false);
    int SaveParams(bool openClose = false);
    // do "bt_para_reset" when the permission "0102090001" is 2 or ProtocolType is 1, else the CPCL
    // utility block "R-REST_BT". True when written.
    bool ResetBluetooth(bool openClose = false);
    // do "reset_wifi" when the model resets Wi-Fi by text command or ProtocolType is 1, else the CPCL
    // utility block "R-REST_WIFI". True when written.
    bool ResetWifi(bool openClose = false);
    // Always do "reset_wifi".
    bool ResetWifiCommand(bool openClose = false);
    // ProtocolType 1: GS ( A (1D 28 41 02 00 00 02); else the CPCL utility block "R-SELFPRINT"; pending
    // input drained after a successful write. True when written.
    bool SelfTest(bool openClose = false);

    // Set by a parameter form that traces its keys: in debug mode GetKey1 and SetKey1 then show each
    // frame in an information box ("Test - CmdHexStr____x:" ...).
    bool KeyTrace = false;
    // The permission value source of ResetBluetooth; by default the companion command library is asked.
    void setPermissionSource(std::function<int(const QString&)> source) {
        permissionSource_ = std::move(source);
    }

    // Where Open takes the printer object from (set when a printer is bound): the shared connection's
    // handle, re-created there when it was destroyed. Without a source the driver's Handle is used as is.
    void setHandleSource(std::function<SdkHandle()> source) { handleSource_ = std::move(source); }

    std::unique_ptr<TDevBasePrt> Driver;
    int PortTypeNo = 1;
    QString PortKind;
    bool IsOpen = false; // while this link holds the port open
    QString PortDescriptor = QStringLiteral("USB");
    int LastOpenResult = 0;

private:
    SdkSet sdks_;
    std::function<SdkHandle()> handleSource_;
    std::function<int(const QString&)> permissionSource_;

    // Key protocol helpers (KeyProtocolLink.cpp): the driver's printer object through WireExchange.
    WireExchange wire() const;
    int write(const QByteArray& bytes);
    int request(const QByteArray& bytes);
    bool setKeyAck(const QByteArray& frame, std::uint16_t key, std::uint8_t* status);
    bool sendGuarded(const char* stamp, const std::function<bool()>& send);
    QByteArray waitBytes(int expected);
    template <typename Op> auto aroundOpen(bool openClose, Op op, decltype(op()) failed);
    void trace(const QByteArray& frame, std::uint16_t key, const QString& value);
};
