#pragma once
#include "device/PrinterSdk.h"

#include <QByteArray>
#include <QString>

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
