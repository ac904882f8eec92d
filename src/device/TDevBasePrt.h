#pragma once
#include "device/PrinterSdk.h"
#include "device/TDevData.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

// The port driver of the printer link: one subclass per SDK library, bound to a printer object through
// SetHandle. The driver never owns the printer object: it neither closes the port nor destroys the
// object when it is freed. Results are the library's codes (SdkResult.h) and the tool's -6. Not
// thread-safe.
class TDevBasePrt {
public:
    virtual ~TDevBasePrt() = default;
    TDevBasePrt(const TDevBasePrt&) = delete;
    TDevBasePrt& operator=(const TDevBasePrt&) = delete;

    // Virtual operations in slot order.
    virtual void Reserved() {}
    virtual void SetHandle(SdkHandle handle) { Handle = handle; }
    virtual int ClosePort() { return 0; }
    virtual int OpenPort(const QString& descriptor);
    virtual int WriteBytes(const unsigned char* data, int count);
    virtual int ReadBytes(unsigned char* buffer, int capacity, int* count);
    virtual int ReadUntilIdle(unsigned char* buffer, int capacity, int* count, unsigned char endByte);
    // After the slots: ReadDataNow of the class's library (no wait for a first byte; endByte -1 none).
    // The key protocol reads with it, since its pauses and read series already give the printer time.
    virtual int ReadBytesNow(unsigned char* buffer, int capacity, int* count, int endByte = -1);

    QString ModelName;
    QString SdkModelName;
    int LanguageId = 1;
    SdkHandle Handle = nullptr;
    int ProtocolType = 0; // 0 utility blocks, 1 "do" commands (the key protocol keeps it)
    TDevData WifiRead;    // the Wi-Fi values as last read (Wi-Fi key dialogs)
    TDevData WifiWrite;   // the Wi-Fi values as last collected for a write

    // Wire texts of the key protocol.
    const QByteArray KeyPrefix{"\x1B\x1C\x26\x20\x56\x31\x20", 7};
    const QByteArray LineEnd{"\r\n"};
    const QByteArray GetWord{"getkey"};
    const QByteArray SetWord{"setkey"};
    const QByteArray CmdResetPrinter{"\"reset_printer\""};
    const QByteArray CmdResetWifi{"\"reset_wifi\""};
    const QByteArray CmdBtParaReset{"\"bt_para_reset\""};
    const QByteArray CmdResetBt{"\"reset_bt\""};
    const QByteArray CmdSaveParamZone{"\"save_param_zone\""};
    const QByteArray CmdUnlockPara{"\"unlock_para\""};
    const QByteArray UtilSelfPrint{"R-SELFPRINT"};
    const QByteArray UtilResetWifi{"R-REST_WIFI"};
    const QByteArray UtilResetBt{"R-REST_BT"};

    // Parameter keys the forms take from the driver, in their fixed order (width in bytes; "text n" a
    // zero-padded text field of n bytes).
    const std::uint16_t KeyBtName = 104;            // text 31 (parameter form)
    const std::uint16_t KeyBtPassword = 105;        // text 31 or 32
    const std::uint16_t KeySimplePairing = 106;     // 1
    const std::uint16_t KeyBtMac = 107;             // 6
    const std::uint16_t KeyBtApplet = 115;          // 1
    const std::uint16_t KeyBtNameBt = 116;          // text 32 (Bluetooth form)
    const std::uint16_t KeyBtMultiLink = 118;       // 1
    const std::uint16_t KeyBtServiceMask = 119;     // text 8
    const std::uint16_t KeyWifiState = 120;         // 1: state and mode
    const std::uint16_t KeyStaAuth = 121;           // 1
    const std::uint16_t KeyApNeedsPassword = 121;   // 1
    const std::uint16_t KeyApAuth = 121;            // 1
    const std::uint16_t KeyApName = 122;            // text 32
    const std::uint16_t KeyApPassword = 123;        // text 32
    const std::uint16_t KeyStaName = 124;           // text 32
    const QByteArray NameWifiName{"\"wifi_name\""}; // a getval name kept among the keys
    const std::uint16_t KeyStaPassword = 125;       // text 32
    const std::uint16_t KeyApIp = 128;              // 4
    const std::uint16_t KeyStaIp = 129;             // 4
    const std::uint16_t KeyStaDhcp = 130;           // 1
    const std::uint16_t KeyStaGateway = 133;        // 4
    const std::uint16_t KeyBtState = 138;           // 1
    const std::uint16_t KeyPrintSpeed = 202;        // 1
    const std::uint16_t KeyPaperType = 206;         // 1
    const std::uint16_t KeyDensity = 203;           // 1
    const std::uint16_t KeyFirstPageDistance = 207; // 2: millimetres x 8
    const std::uint16_t KeyFeedAfterPosition = 208; // 2: millimetres x 8
    const std::uint16_t KeyFeedAfterCover = 215;    // 1
    const std::uint16_t KeyBlackMark = 230;         // 1
    const std::uint16_t KeyFeedAfterPowerOn = 234;  // 1
    const std::uint16_t KeyCodePage = 301;          // 1
    const std::uint16_t KeyProtocolType = 312;      // 1: 0 CPCL utility style, 1 ESC style (ProtocolType)
    const std::uint16_t KeySleepTime = 400;         // 4
    const std::uint16_t KeyPowerOffTime = 401;      // 4

    // The library's reason for the last failure on Handle (empty without a library or a handle).
    QString LastError() const;

    // The CPCL utility block of a utility name (UtilSelfPrint, UtilResetWifi, UtilResetBt).
    QByteArray UtilityBlock(const QByteArray& utilityName) const;
    // The self-test request GS ( A as its hex text and as bytes.
    const QString SelfTestHex{QStringLiteral("1D 28 41 02 00 00 02")};
    QByteArray SelfTestBytes() const;

protected:
    explicit TDevBasePrt(PrinterSdk* sdk) : sdk_(sdk) {}
    PrinterSdk* sdk_; // the class's library; not owned
};

// What the three drivers share: every slot goes to the class's library with Handle. OpenPort gives
// NoPrinterResult (-6) without calling the library while Handle is null.
class TDevSdkPrt : public TDevBasePrt {
public:
    int ClosePort() override;
    int OpenPort(const QString& descriptor) override;
    int WriteBytes(const unsigned char* data, int count) override;
    int ReadBytes(unsigned char* buffer, int capacity, int* count) override;
    int ReadUntilIdle(unsigned char* buffer, int capacity, int* count, unsigned char endByte) override;
    int ReadBytesNow(unsigned char* buffer, int capacity, int* count, int endByte = -1) override;
    int NoPrinterResult = -6;

protected:
    TDevSdkPrt(PrinterSdk* sdk, int languageId);
};

class TDevBaseEscPrt : public TDevSdkPrt {
public:
    explicit TDevBaseEscPrt(PrinterSdk* sdk);
};

// TSPL (and ZPL): an open answered 5 (already open) is closed and opened once more.
class TDevBaseTsplTscPrt : public TDevSdkPrt {
public:
    explicit TDevBaseTsplTscPrt(PrinterSdk* sdk);
    int OpenPort(const QString& descriptor) override;
};

class TDevBaseCpclPrt : public TDevSdkPrt {
public:
    explicit TDevBaseCpclPrt(PrinterSdk* sdk);
};
