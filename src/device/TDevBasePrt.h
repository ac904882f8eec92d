#pragma once
#include "device/KeyNumbers.h"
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

    // Parameter keys the forms take from the driver, in their fixed order (KeyNumbers.h).
    const std::uint16_t KeyBtName = ParamKey::BtName;
    const std::uint16_t KeyBtPassword = ParamKey::BtPin;
    const std::uint16_t KeySimplePairing = ParamKey::SimplePairing;
    const std::uint16_t KeyBtMac = ParamKey::BtMac;
    const std::uint16_t KeyBtApplet = ParamKey::BtApplet;
    const std::uint16_t KeyBtNameBt = ParamKey::BtNameBt;
    const std::uint16_t KeyBtMultiLink = ParamKey::BtMultiLink;
    const std::uint16_t KeyBtServiceMask = ParamKey::BtServiceMask;
    const std::uint16_t KeyWifiState = ParamKey::WifiState;
    const std::uint16_t KeyStaAuth = ParamKey::WifiAuth;
    const std::uint16_t KeyApNeedsPassword = ParamKey::WifiAuth;
    const std::uint16_t KeyApAuth = ParamKey::WifiAuth;
    const std::uint16_t KeyApName = ParamKey::ApName;
    const std::uint16_t KeyApPassword = ParamKey::ApPassword;
    const std::uint16_t KeyStaName = ParamKey::StaName;
    const QByteArray NameWifiName{"\"wifi_name\""}; // a getval name kept among the keys
    const std::uint16_t KeyStaPassword = ParamKey::StaPassword;
    const std::uint16_t KeyApIp = ParamKey::ApIp;
    const std::uint16_t KeyStaIp = ParamKey::StaIp;
    const std::uint16_t KeyStaDhcp = ParamKey::StaDhcp;
    const std::uint16_t KeyStaGateway = ParamKey::StaGateway;
    const std::uint16_t KeyBtState = ParamKey::BtState;
    const std::uint16_t KeyPrintSpeed = ParamKey::PrintSpeed;
    const std::uint16_t KeyPaperType = ParamKey::PaperType;
    const std::uint16_t KeyDensity = ParamKey::Density;
    const std::uint16_t KeyFirstPageDistance = ParamKey::FirstPageDistance;
    const std::uint16_t KeyFeedAfterPosition = ParamKey::FeedAfterPosition;
    const std::uint16_t KeyFeedAfterCover = ParamKey::FeedAfterCover;
    const std::uint16_t KeyBlackMark = ParamKey::BlackMark;
    const std::uint16_t KeyFeedAfterPowerOn = ParamKey::FeedAfterPowerOn;
    const std::uint16_t KeyCodePage = ParamKey::CodePage;
    const std::uint16_t KeyProtocolType = ParamKey::ProtocolType; // ProtocolType's source
    const std::uint16_t KeySleepTime = ParamKey::SleepTime;
    const std::uint16_t KeyPowerOffTime = ParamKey::PowerOffTime;

    // The library's reason for the last failure on Handle (empty without a library or a handle).
    QString LastError() const;
    // The class's library (not owned; null for the abstract driver).
    PrinterSdk* Sdk() const { return sdk_; }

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
