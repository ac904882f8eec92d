/*
 * Drives DfuToolDialog through injected hooks: `list` returns the test's bus vector, `open`
 * returns a FakeControl forwarding to the test's FakeDfu, and `sleep` returns at once. FakeDfu
 * steps through DFU states on each GET_STATUS and records every request. The download runs off the
 * test's thread, so the fake guards its state with a mutex, and a test can pause one block with
 * semaphores. DfuRun loads the shipped language file for the chosen language id and holds the
 * dialog. Its `update` presses Update and waits for `downloadFinished`, whose argument is the
 * outcome.
 */
#include "Screenshot.h"
#include "device/DfuFile.h"
#include "dfutool/ui/DfuToolDialog.h"
#include "lang/IniFile.h"
#include "support/TestApp.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTreeWidget>
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>

// The firmware update window over a fake USB bus and a fake device in DFU mode: the listing, the file
// checks, the download with its outcome and Stop, without any USB hardware.
namespace {

// A device in DFU mode that keeps what it is sent. Each block is busy once before the device takes it;
// after the last (empty) block it reports `manifestError` when one is set. With `gateBlock` set, the
// download of that block waits until the test lets it go on.
class FakeDfu {
public:
    // The gate comes before the lock, so a paused download holds no lock while the test inspects
    // the fake. A data block is appended and puts the device in DnloadSync; the empty block that
    // ends a download moves it to ManifestSync. Abort and ClrStatus return to Idle with status OK.
    // The return value is the byte count accepted.
    int out(std::uint8_t request, std::uint16_t value, const QByteArray& data) {
        if (request == Dfu::Dnload && value == gateBlock) {
            reached.release();
            proceed.acquire();
        }
        std::lock_guard lock(mutex_);
        requests.push_back({request, value});
        switch (request) {
        case Dfu::Dnload:
            if (data.isEmpty()) {
                state_ = Dfu::ManifestSync;
            } else {
                received += data;
                state_ = Dfu::DnloadSync;
            }
            return int(data.size());
        case Dfu::Abort:
        case Dfu::ClrStatus:
            state_ = Dfu::Idle;
            status_ = Dfu::kStatusOk;
            return 0;
        default:
            return 0;
        }
    }
    // Every GET_STATUS advances the state: DnloadSync becomes DnBusy, then DnloadIdle, so each
    // block is reported busy exactly once. ManifestSync becomes Error with `manifestError` as
    // status when one is set, else Idle.
    int in(std::uint8_t request, std::uint16_t value, int length, QByteArray* data) {
        std::lock_guard lock(mutex_);
        requests.push_back({request, value});
        if (request != Dfu::GetStatus) return -9; // LIBUSB_ERROR_PIPE: a stall
        if (state_ == Dfu::DnloadSync)
            state_ = Dfu::DnBusy;
        else if (state_ == Dfu::DnBusy)
            state_ = Dfu::DnloadIdle;
        else if (state_ == Dfu::ManifestSync && manifestError) {
            state_ = Dfu::Error;
            status_ = *manifestError;
        } else if (state_ == Dfu::ManifestSync) {
            state_ = Dfu::Idle;
        }
        // A DFU status reply: status, a poll timeout whose low byte is 5 only while busy, then the
        // state. It is cut to the length asked for.
        const char reply[6] = {char(status_), char(state_ == Dfu::DnBusy ? 5 : 0), 0, 0, char(state_), 0};
        *data = QByteArray(reply, std::min(length, 6));
        return int(data->size());
    }
    // The requests of one kind, in the order sent.
    std::vector<std::uint16_t> valuesOf(std::uint8_t request) const {
        std::vector<std::uint16_t> values;
        for (const auto& [r, v] : requests)
            if (r == request) values.push_back(v);
        return values;
    }
    bool sent(std::uint8_t request) const {
        for (const auto& [r, v] : requests)
            if (r == request) return true;
        return false;
    }

    // Only data blocks are appended, so after a run this holds the image without any suffix.
    QByteArray received;
    std::vector<std::pair<std::uint8_t, std::uint16_t>> requests;
    std::optional<std::uint8_t> manifestError;
    // -1 never equals a 16-bit block number, so by default no block is gated.
    int gateBlock = -1;
    // `reached` is released when the gated block arrives; the download then blocks until the test
    // releases `proceed`.
    QSemaphore reached, proceed;

private:
    std::mutex mutex_;
    std::uint8_t state_ = Dfu::Idle, status_ = Dfu::kStatusOk;
};

// What the dialog opens: the test's fake, which outlives every control handed out.
class FakeControl : public DfuControl {
public:
    explicit FakeControl(FakeDfu& device) : device_(device) {}
    int out(std::uint8_t request, std::uint16_t value, const QByteArray& data) override {
        return device_.out(request, value, data);
    }
    int in(std::uint8_t request, std::uint16_t value, int length, QByteArray* data) override {
        return device_.in(request, value, length, data);
    }
    QString errorText(int rc) const override { return QStringLiteral("LIBUSB_ERROR %1").arg(rc); }

private:
    FakeDfu& device_;
};

// One device in DFU mode, 0483:df11, with two alternate settings and 1024-byte transfers. Tests
// vary a copy of it to get a run-time or a different device.
DfuDeviceInfo dfuDevice() {
    DfuDeviceInfo d;
    d.vendor = 0x0483;
    d.product = 0xdf11;
    d.serial = QStringLiteral("SN0042");
    d.bus = 1;
    d.address = 7;
    d.dfuMode = true;
    d.altSettings = {0, 1};
    d.altNames = {QStringLiteral("Internal Flash"), QStringLiteral("Option Bytes")};
    d.transferSize = 1024;
    return d;
}

// A byte pattern of i*7+3, kept to the low byte, so lost, reordered or repeated blocks show up in
// the comparison with what the device received.
QByteArray firmware(int size) {
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i * 7 + 3);
    return bytes;
}

template <class T> T* child(QWidget* w, const char* name) {
    T* found = w->findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// One run of the window in a language, over a bus whose devices the test sets and the fake device.
struct DfuRun {
    TestApp t;
    std::vector<DfuDeviceInfo> bus;
    FakeDfu device;
    std::atomic<int> opens{0};
    QString openRefusal; // non-empty: opening fails with this reason
    std::unique_ptr<DfuToolDialog> dialog;

    // Clearing the INI cache makes the freshly copied language file and the chosen language id
    // take effect for this run.
    explicit DfuRun(const char* language = "1033") {
        t.copyShipped("UtilityForMobileLanguage.ini");
        t.ctx.g.uiLanguageId = language;
        IniFile::clearCache();
    }
    DfuToolDialog& open(DfuToolDialog::Settings settings = {}) {
        DfuToolDialog::Hooks hooks;
        // Reads `bus` on every call, so a test can change the devices between polls.
        hooks.list = [this](QString*) { return bus; };
        // Counts every open; a non-empty `openRefusal` makes the open fail with that text as the
        // error.
        hooks.open = [this](const DfuDeviceInfo&, int, QString* error) -> std::unique_ptr<DfuControl> {
            ++opens;
            if (!openRefusal.isEmpty()) {
                *error = openRefusal;
                return nullptr;
            }
            return std::make_unique<FakeControl>(device);
        };
        // The no-op sleep keeps the device's poll waits from slowing the test.
        hooks.sleep = [](int) {};
        dialog = std::make_unique<DfuToolDialog>(settings, hooks);
        dialog->show();
        return *dialog;
    }
    QString text(const char* key) const { return LangText(QLatin1String(key)); }
    QString label(const char* name) { return child<QLabel>(dialog.get(), name)->text(); }
    QTreeWidget* devices() { return child<QTreeWidget>(dialog.get(), "lvDevices"); }
    QPushButton* button(const char* name) { return child<QPushButton>(dialog.get(), name); }
    void chooseFile(const QString& path) { child<QLineEdit>(dialog.get(), "edtFile")->setText(path); }
    // Presses Update and lets the window run until the download has ended; its outcome.
    std::optional<bool> update() {
        QSignalSpy finished(dialog.get(), &DfuToolDialog::downloadFinished);
        button("btnStart")->click();
        // The signal may already have been emitted during the click, so the wait is skipped then.
        // No result within 60 seconds gives nullopt.
        if (finished.isEmpty() && !finished.wait(60000)) return std::nullopt;
        return finished.first().first().toBool();
    }
};

TEST(DfuTool, CountsDownWhileWaitingAndListsEachAlternateSettingOfTheDeviceThatCame) {
    DfuRun r;
    DfuToolDialog& d = r.open();
    EXPECT_EQ(r.label("lblWait"), r.text("Dfu_Waiting").replace("{0}", "30"));
    // Two polls take the countdown from 30 to 29.
    d.poll();
    d.poll();
    EXPECT_EQ(r.label("lblWait"), r.text("Dfu_Waiting").replace("{0}", "29"));
    EXPECT_EQ(r.devices()->topLevelItemCount(), 0);
    EXPECT_FALSE(r.button("btnStart")->isEnabled());

    DfuDeviceInfo runTime = dfuDevice();
    runTime.dfuMode = false; // a working printer's run-time interface is not for downloads
    runTime.address = 3;
    // Two devices on the bus but two rows after the poll, both for the DFU-mode device's alternate
    // settings: the run-time device is not listed.
    r.bus = {runTime, dfuDevice()};
    d.poll();
    EXPECT_EQ(r.label("lblWait"), r.text("Dfu_Ready"));
    ASSERT_EQ(r.devices()->topLevelItemCount(), 2);
    const QTreeWidgetItem* flash = r.devices()->topLevelItem(0);
    EXPECT_EQ(flash->text(0), "0483:df11");
    EXPECT_EQ(flash->text(1), "SN0042");
    EXPECT_EQ(flash->text(2), "0: Internal Flash");
    EXPECT_EQ(r.devices()->topLevelItem(1)->text(2), "1: Option Bytes");
    // The first alternate setting is selected without the user choosing it.
    EXPECT_TRUE(flash->isSelected());
}

TEST(DfuTool, SaysNoDeviceOnceTheWaitIsOverAndOnlyListsTheDeviceAskedFor) {
    DfuRun r;
    DfuDeviceInfo other = dfuDevice();
    other.product = 0x1234;
    r.bus = {other};
    DfuToolDialog::Settings settings;
    settings.waitSeconds = 1;
    settings.id = std::make_pair(std::uint16_t(0x0483), std::uint16_t(0xdf11));
    // With a one-second wait and an id filter, the 0483:1234 device is never listed, and after two
    // polls the wait ends with no device.
    DfuToolDialog& d = r.open(settings);
    EXPECT_EQ(r.label("lblWait"), r.text("Dfu_Waiting").replace("{0}", "1"));
    d.poll();
    d.poll();
    EXPECT_EQ(r.label("lblWait"), r.text("Dfu_NoDevice"));
    EXPECT_EQ(r.devices()->topLevelItemCount(), 0);

    // Refresh waits again and finds the device once it is there.
    r.bus.push_back(dfuDevice());
    // Refresh lists the device that has come onto the bus in the same click, one row per alternate
    // setting.
    r.button("btnRefresh")->click();
    EXPECT_EQ(r.devices()->topLevelItemCount(), 2);
    EXPECT_EQ(r.devices()->topLevelItem(0)->text(0), "0483:df11");
}

TEST(DfuTool, RefusesAFileThatFailsItsChecksWithoutTouchingTheDevice) {
    const QByteArray good = withDfuSuffix(firmware(100), 0x0483, 0xdf11);
    QByteArray damaged = good;
    // XOR with 0x55 changes bits of one byte inside the image, so the suffix's CRC no longer
    // matches.
    damaged[10] = char(damaged[10] ^ 0x55);
    const struct {
        const char* name;
        QByteArray bytes;
        const char* key;
    } cases[] = {
        {"empty.bin", QByteArray(), "Dfu_FileEmpty"},
        {"plain.dfu", firmware(100), "Dfu_FileNoSuffix"},
        {"damaged.dfu", damaged, "Dfu_FileBadCrc"},
        {"other.dfu", withDfuSuffix(firmware(100), 0x1d6b, 0x0104), "Dfu_FileOtherDevice"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DfuRun r;
        r.bus = {dfuDevice()};
        DfuToolDialog& d = r.open();
        r.chooseFile(r.t.writeFile(c.name, c.bytes));
        r.button("btnStart")->click();
        EXPECT_FALSE(d.downloading());
        const QString key = r.text(c.key);
        // Compares only the text before the first "{" placeholder, since the message is filled in
        // with details of the file.
        EXPECT_TRUE(r.label("lblStatus").startsWith(key.left(key.indexOf('{'))))
            << r.label("lblStatus").toStdString();
        // A refused file must not open the device or send it any request.
        EXPECT_EQ(r.opens, 0);
        EXPECT_TRUE(r.device.requests.empty());
    }
}

TEST(DfuTool, DownloadsTheCheckedImageAndReportsDone) {
    const QByteArray image = firmware(3000);
    const struct {
        const char* name;
        QByteArray file;
    } cases[] = {
        {"firmware.bin", image},
        {"firmware.dfu", withDfuSuffix(image, 0x0483, 0xdf11)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DfuRun r;
        r.bus = {dfuDevice()};
        // The recorded prompts return this path when Browse asks for a file; the box recorded for
        // the dialog carries the filter "*.bin *.dfu".
        r.t.prompts.files = {r.t.writeFile(c.name, c.file)};
        r.open();
        r.button("btnBrowse")->click();
        ASSERT_FALSE(r.t.prompts.boxes.empty());
        EXPECT_TRUE(r.t.prompts.boxes.back().text.contains("*.bin *.dfu"));
        EXPECT_EQ(r.update(), true);
        EXPECT_EQ(r.device.received, image); // the suffix stays behind
        // 3000 bytes in 1024-byte transfers make blocks 0, 1 and 2 (1024, 1024, 952 bytes), then
        // the empty block 3 that ends the download.
        EXPECT_EQ(r.device.valuesOf(Dfu::Dnload), (std::vector<std::uint16_t>{0, 1, 2, 3}));
        EXPECT_EQ(r.label("lblStatus"), r.text("Dfu_Done").replace("{0}", "3000"));
        const QProgressBar* progress = child<QProgressBar>(r.dialog.get(), "pbProgress");
        EXPECT_EQ(progress->value(), progress->maximum());
        EXPECT_TRUE(r.button("btnClose")->isEnabled());
    }
}

TEST(DfuTool, ShowsTheDevicesRefusalInPlainWordsWithItsStateAndStatus) {
    DfuRun r;
    r.bus = {dfuDevice()};
    // The device fails its manifest step with errVERIFY. The status must give the translated
    // status with its code name on the first line and the state on the second, and the device is
    // cleared with ClrStatus.
    r.device.manifestError = Dfu::kErrVerify;
    r.open();
    r.chooseFile(r.t.writeFile("firmware.bin", firmware(2048)));
    EXPECT_EQ(r.update(), false);
    const QStringList lines = r.label("lblStatus").split('\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], r.text("Dfu_DeviceError").replace("{0}", r.text("Dfu_Status_07") + " (errVERIFY)"));
    EXPECT_TRUE(lines[1].contains("dfuERROR")) << lines[1].toStdString();
    EXPECT_TRUE(r.device.sent(Dfu::ClrStatus));
    EXPECT_TRUE(r.button("btnStart")->isEnabled()); // the user may try again
}

TEST(DfuTool, ReportsADeviceThatCannotBeOpened) {
    DfuRun r;
    r.bus = {dfuDevice()};
    // The open hook fails, so the status must show the transfer-failed text with the open error on
    // its own line.
    r.openRefusal = QStringLiteral("LIBUSB_ERROR_ACCESS");
    r.open();
    r.chooseFile(r.t.writeFile("firmware.bin", firmware(100)));
    EXPECT_EQ(r.update(), false);
    EXPECT_EQ(r.label("lblStatus"), r.text("Dfu_TransferFailed") + "\nLIBUSB_ERROR_ACCESS");
}

TEST(DfuTool, StopEndsTheDownloadWithAbortAndTheWindowStaysUntilItHasEnded) {
    DfuRun r;
    r.bus = {dfuDevice()};
    // 4096 bytes make four data blocks; the download pauses on block 1, the second.
    r.device.gateBlock = 1;
    DfuToolDialog& d = r.open();
    r.chooseFile(r.t.writeFile("firmware.bin", firmware(4096)));
    QSignalSpy finished(&d, &DfuToolDialog::downloadFinished);
    r.button("btnStart")->click();
    r.device.reached.acquire(); // the download is at its second block
    EXPECT_TRUE(d.downloading());
    EXPECT_FALSE(r.button("btnClose")->isEnabled());
    EXPECT_FALSE(r.button("btnStart")->isEnabled());
    // Closing while the download runs must leave the window open.
    d.close();
    EXPECT_TRUE(d.isVisible());
    r.button("btnStop")->click();
    // Stop is pressed while block 1 is held. Once released, block 1 completes, no further block is
    // sent, the last request is Abort, and the outcome is false.
    r.device.proceed.release();
    ASSERT_TRUE(!finished.isEmpty() || finished.wait(60000));
    EXPECT_FALSE(finished.first().first().toBool());
    EXPECT_TRUE(r.device.sent(Dfu::Abort));
    EXPECT_EQ(r.device.valuesOf(Dfu::Dnload), (std::vector<std::uint16_t>{0, 1}));
    EXPECT_EQ(r.device.requests.back().first, Dfu::Abort);
    EXPECT_TRUE(r.label("lblStatus").startsWith(r.text("Dfu_Stopped")));
    EXPECT_TRUE(r.button("btnClose")->isEnabled());
}

// Saves the waiting, finished and refused states of the window in both languages, each from a
// fresh run.
TEST(DfuTool, Screenshots) {
    for (const char* language : {"1033", "2052"}) {
        const QString tag = language == QLatin1String("1033") ? "en" : "zh";
        {
            DfuRun r(language);
            r.open();
            saveScreenshot(r.dialog.get(), "dfu-waiting-" + tag);
        }
        {
            DfuRun r(language);
            r.bus = {dfuDevice()};
            r.open();
            r.chooseFile(r.t.writeFile("firmware.bin", firmware(5000)));
            EXPECT_EQ(r.update(), true);
            saveScreenshot(r.dialog.get(), "dfu-done-" + tag);
        }
        {
            DfuRun r(language);
            r.bus = {dfuDevice()};
            r.device.manifestError = Dfu::kErrVerify;
            r.open();
            r.chooseFile(r.t.writeFile("firmware.bin", firmware(5000)));
            EXPECT_EQ(r.update(), false);
            saveScreenshot(r.dialog.get(), "dfu-refused-" + tag);
        }
    }
}

} // namespace
