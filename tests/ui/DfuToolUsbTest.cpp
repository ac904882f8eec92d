// The firmware update tool on a real (emulated) USB bus: the printer takes 1D 75 55 AA over its USB port,
// comes back as its firmware loader, and the tool finds it, downloads the image and stops a download with
// DFU_ABORT. Runs under umockdev-wrapper, as CTest does.
#include "EmulatedUsbPrinter.h"
#include "ModelProfile.h"
#include "VirtualPrinter.h"
#include "device/SdkResult.h"
#include "device/UsbTransport.h"
#include "dfutool/ui/DfuToolDialog.h"
#include "lang/IniFile.h"
#include "support/TestApp.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QThread>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <mutex>

namespace {
QByteArray firmware(int size) {
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = char((i * 7) ^ (i >> 9));
    return b;
}

// A KV-PX40 on the emulated bus whose loader keeps what it took.
struct UsbLoader {
    std::mutex mutex;
    QByteArray kept;
    VirtualPrinter printer{*findProfile("KV-PX40")};
    std::unique_ptr<EmulatedUsbPrinter> usb;
    UsbLoader() {
        EmulatedUsbPrinter::Identity id;
        id.dfuLoader = true;
        id.dfuSink = [this](const QByteArray& image) {
            std::lock_guard lock(mutex);
            kept = image;
        };
        usb = std::make_unique<EmulatedUsbPrinter>(printer, id);
    }
    QByteArray image() {
        std::lock_guard lock(mutex);
        return kept;
    }
    // What the firmware button sends, over the printer's USB port; then the loader comes.
    void switchToLoader() {
        UsbTransport port(2000);
        ASSERT_EQ(port.open(), SdkResult::Ok) << port.lastError().toStdString();
        const unsigned char bytes[] = {0x1D, 0x75, 0x55, 0xAA};
        ASSERT_EQ(port.write(bytes, sizeof bytes), SdkResult::Ok);
        port.close();
        while (!usb->inDfuMode())
            QThread::msleep(10);
    }
};

struct ToolRun {
    TestApp t;
    std::unique_ptr<DfuToolDialog> dialog;
    ToolRun() {
        t.copyShipped("UtilityForMobileLanguage.ini");
        t.ctx.g.uiLanguageId = "1033";
        IniFile::clearCache();
        DfuToolDialog::Settings settings;
        settings.waitSeconds = 5;
        dialog = std::make_unique<DfuToolDialog>(settings); // the real USB bus
        dialog->show();
    }
    template <typename T> T* child(const char* name) { return dialog->findChild<T*>(name); }
    std::optional<bool> update(const QString& file) {
        child<QLineEdit>("edtFile")->setText(file);
        QSignalSpy finished(dialog.get(), &DfuToolDialog::downloadFinished);
        child<QPushButton>("btnStart")->click();
        if (finished.isEmpty() && !finished.wait(60000)) return std::nullopt;
        return finished.first().first().toBool();
    }
};
} // namespace

TEST(DfuToolOnUsb, TheLoaderThatCameTakesTheImageByteForByte) {
    ASSERT_TRUE(EmulatedUsbPrinter::available()) << "run this test under umockdev-wrapper";
    UsbLoader loader;
    loader.switchToLoader();
    ToolRun run;
    run.dialog->poll();
    auto* devices = run.child<QTreeWidget>("lvDevices");
    ASSERT_EQ(devices->topLevelItemCount(), 1);
    EXPECT_TRUE(devices->topLevelItem(0)->text(0).contains("1209:0002"));
    const QByteArray image = firmware(40 * 1024);
    const QString file = run.t.writeFile("firmware.bin", image);
    EXPECT_EQ(run.update(file), true) << run.child<QLabel>("lblStatus")->text().toStdString();
    EXPECT_TRUE(loader.image() == image);
}

TEST(DfuToolOnUsb, StopAbortsTheDownloadOnTheDevice) {
    ASSERT_TRUE(EmulatedUsbPrinter::available()) << "run this test under umockdev-wrapper";
    UsbLoader loader;
    loader.switchToLoader();
    ToolRun run;
    run.dialog->poll();
    const QString file = run.t.writeFile("firmware.bin", firmware(4 * 1024 * 1024));
    run.child<QLineEdit>("edtFile")->setText(file);
    QSignalSpy finished(run.dialog.get(), &DfuToolDialog::downloadFinished);
    run.child<QPushButton>("btnStart")->click();
    QTimer::singleShot(200, run.dialog.get(), [&] { run.child<QPushButton>("btnStop")->click(); });
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_FALSE(finished.first().first().toBool());
    EXPECT_GE(loader.usb->dfuAborts(), 1);
    EXPECT_TRUE(loader.image().isEmpty()); // nothing was finished
}
