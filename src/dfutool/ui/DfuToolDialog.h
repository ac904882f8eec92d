#pragma once
#include "device/DfuUsbDevice.h"

#include <QDialog>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QThread;
class QTreeWidget;

// The firmware update tool's window. It lists the USB devices in DFU mode every DfuUpdate::kPollMs with a
// countdown until one appears or the wait is over, lets the user pick a device (one row per alternate
// setting) and a firmware file, checks the file against that device and downloads it with progress and
// Stop. The download runs on a thread of its own, so the window keeps answering while the device is busy;
// every text is composed on the GUI thread. A file that fails its checks is never sent.
class DfuToolDialog : public QDialog {
    Q_OBJECT
public:
    struct Settings {
        int waitSeconds = 30;
        std::optional<std::pair<std::uint16_t, std::uint16_t>> id; // only devices with this vendor:product
    };
    // Where the devices come from. An empty hook takes the USB default (tests give fakes).
    struct Hooks {
        // Every USB device with a DFU interface; *error gets the reason when USB cannot be used.
        std::function<std::vector<DfuDeviceInfo>(QString* error)> list;
        // The opened DFU interface with that alternate setting, or null with *error set. Called on the
        // download thread; the control is used and destroyed there.
        std::function<std::unique_ptr<DfuControl>(const DfuDeviceInfo&, int alt, QString* error)> open;
        // The device's poll wait between status requests, on the download thread.
        std::function<void(int ms)> sleep;
    };

    explicit DfuToolDialog(Settings settings, Hooks hooks = {}, QWidget* parent = nullptr);
    ~DfuToolDialog() override;

    // One listing of the devices, as the wait timer does it.
    void poll();
    bool downloading() const { return worker_ != nullptr; }

public slots:
    void btnBrowseClick();
    void btnStartClick();
    void btnStopClick();
    void btnRefreshClick();

signals:
    // After a download has ended and its outcome is shown.
    void downloadFinished(bool ok);

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    struct Row {
        DfuDeviceInfo device;
        int alt = 0;
    };
    void startWaiting();
    void showDevices(const std::vector<DfuDeviceInfo>& found);
    const Row* selectedRow() const;
    void updateControls();
    void showProgress(int sent, int total);
    void showOutcome(bool ok, const QString& text, const QString& detail);
    void downloadEnded();

    QLabel* lblWait = nullptr;
    QLabel* lblDevices = nullptr;
    QTreeWidget* lvDevices = nullptr;
    QLabel* lblFile = nullptr;
    QLineEdit* edtFile = nullptr;
    QPushButton* btnBrowse = nullptr;
    QProgressBar* pbProgress = nullptr;
    QLabel* lblStatus = nullptr;
    QPushButton* btnStart = nullptr;
    QPushButton* btnStop = nullptr;
    QPushButton* btnRefresh = nullptr;
    QPushButton* btnClose = nullptr;

    Settings settings_;
    Hooks hooks_;
    QTimer waitTimer_;
    int waitedMs_ = 0;
    std::vector<Row> rows_;

    // The download in flight. The worker writes outcome_ and openError_ before it finishes; the GUI thread
    // reads them only after that.
    QThread* worker_ = nullptr;
    std::atomic<bool> stop_{false};
    DfuOutcome outcome_;
    QString openError_;
    int imageBytes_ = 0;
    QString progressText_;
};
