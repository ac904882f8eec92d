#pragma once
#include "device/PrinterSdk.h"

#include <map>
#include <memory>
#include <mutex>

// The real SDK library of one family, over the transports (TransportFactory). Thread-safe.
class SdkLibrary : public PrinterSdk {
public:
    explicit SdkLibrary(Family family) : family_(family) {}
    ~SdkLibrary() override;
    Family family() const override { return family_; }

    int PrinterCreator(SdkHandle* handle, const QString& sdkModelName) override;
    int PrinterDestroy(SdkHandle* handle) override;
    int PortOpen(SdkHandle handle, const QString& descriptor) override;
    int PortClose(SdkHandle handle) override;
    int WriteData(SdkHandle handle, const unsigned char* data, int count) override;
    int ReadData(SdkHandle handle, unsigned char* buffer, int capacity, int* count) override;
    int ReadDataEOF(SdkHandle handle, unsigned char* buffer, int offset, int capacity, unsigned char reserved,
                    unsigned char endByte, int* count) override;
    int ReadDataNow(SdkHandle handle, unsigned char* buffer, int capacity, int endByte, int* count) override;
    int DiscardInput(SdkHandle handle, int* discarded) override;

    int SetAlign(SdkHandle handle, int alignment) override;
    int DefineNVImage(SdkHandle handle, const QString& file, std::uint16_t key1, std::uint8_t key2) override;
    int PrintNVImage(SdkHandle handle, std::uint16_t key1, std::uint8_t key2, int scaleX,
                     int scaleY) override;
    int DefineNVImageCompatible(SdkHandle handle, const QStringList& files, std::uint8_t count) override;
    int PrintNVImageCompatible(SdkHandle handle, int number, int mode) override;
    int PrintTextS(SdkHandle handle, const QString& text) override;

    // The SDK model name an object was created with; empty for an unknown handle.
    QString modelOf(SdkHandle handle) const;
    // The transport's explanation of the object's last failure; "unknown printer object" for a bad handle.
    QString lastErrorOf(SdkHandle handle) const override;
    // Number of live printer objects.
    int objectCount() const;

private:
    std::shared_ptr<SdkPrinterObject> find(SdkHandle handle) const;
    int read(SdkHandle handle, unsigned char* buffer, int capacity, int endByte, bool poll, int* count);
    int writeBytes(SdkHandle handle, const QByteArray& bytes);
    Family family_;
    mutable std::mutex mutex_;
    std::map<SdkHandle, std::shared_ptr<SdkPrinterObject>> objects_;
};

// The three libraries of the process (ESC, TSPL, CPCL), created on first use.
struct SdkSet {
    PrinterSdk* esc = nullptr;
    PrinterSdk* tspl = nullptr;
    PrinterSdk* cpcl = nullptr;
    // 0 ESC, 3 CPCL, anything else TSPL.
    PrinterSdk* forLanguage(int commandLanguage) const;
};
const SdkSet& systemSdks();
