#pragma once
#include "device/PrinterSdk.h"
#include "support/SimApp.h"

#include <QImage>
#include <gmock/gmock.h>

// A library double that records the calls the link and the shared connection make.
class MockSdk : public PrinterSdk {
public:
    explicit MockSdk(Family f = Family::Tspl) : family_(f) {}
    Family family() const override { return family_; }
    MOCK_METHOD(int, PrinterCreator, (SdkHandle*, const QString&), (override));
    MOCK_METHOD(int, PrinterDestroy, (SdkHandle*), (override));
    MOCK_METHOD(int, PortOpen, (SdkHandle, const QString&), (override));
    MOCK_METHOD(int, PortClose, (SdkHandle), (override));
    MOCK_METHOD(int, WriteData, (SdkHandle, const unsigned char*, int), (override));
    MOCK_METHOD(int, ReadData, (SdkHandle, unsigned char*, int, int*), (override));
    MOCK_METHOD(int, ReadDataEOF, (SdkHandle, unsigned char*, int, int, unsigned char, unsigned char, int*),
                (override));

private:
    Family family_;
};

// A fake handle value for the mock: never dereferenced.
inline SdkHandle fakeHandle(std::uintptr_t n) {
    return reinterpret_cast<SdkHandle>(n);
}

// A 384x200 test picture: black bars, a checkerboard region and a diagonal, so rows, columns and bit
// order all matter.
inline QImage testPicture() {
    QImage img(384, 200, QImage::Format_RGB32);
    img.fill(Qt::white);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 384; ++x) {
            const bool bar = x < 24 || (y >= 180 && x >= 300);
            const bool checker = x >= 64 && x < 192 && y >= 16 && y < 144 && ((x / 16 + y / 16) % 2 == 0);
            const bool diagonal = x >= 200 && x < 380 && std::abs((x - 200) - y) < 6;
            if (bar || checker || diagonal) img.setPixel(x, y, qRgb(0, 0, 0));
        }
    return img;
}
