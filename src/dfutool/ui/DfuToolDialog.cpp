/*
 * Builds the update window, keeps the DFU device list current with a timer and runs one download
 * at a time on a worker thread. startWaiting resets the countdown and polls at once; each poll
 * lists devices through hooks_.list, filters them with DfuUpdate::inDfuMode and rebuilds the rows
 * until one appears or the wait ends. Start checks the file, then hands copies of the row and
 * payload to a QThread that opens the device and calls dfuDownload. Progress comes back queued to
 * the GUI thread, and downloadEnded turns the result into the status text. While worker_ is set,
 * every control except Stop is disabled.
 */
#include "dfutool/ui/DfuToolDialog.h"

#include "base/AppContext.h"
#include "diag/Prompts.h"
#include "downloads/DfuUpdate.h"
#include "lang/PrintableText.h"
#include "lang/ui/ApplyLanguageFont.h"
#include "main/ui/FormWidgets.h"

#include <QCloseEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
QString text(const char* key) {
    return LangText(QLatin1String(key));
}

// Fills the {0} placeholder of the looked-up text with n, e.g. "… {0} …" with 12 gives "… 12 …".
QString withNumber(const char* key, int n) {
    return text(key).replace(QLatin1String("{0}"), QString::number(n));
}

// "0", or "0: Internal Flash" when the device names the setting.
QString altText(const DfuDeviceInfo& d, std::size_t index, int alt) {
    // index is the setting's position in altSettings and picks the matching entry of altNames; a
    // missing or empty name leaves only the number.
    const QString name = qsizetype(index) < d.altNames.size()
                             ? PrintableText::escaped(d.altNames[qsizetype(index)])
                             : QString();
    return name.isEmpty() ? QString::number(alt) : QStringLiteral("%1: %2").arg(alt).arg(name);
}

// A row keeps its identity across listings by bus, address, vendor, product and alternate setting;
// the serial is not compared.
bool sameRow(const DfuDeviceInfo& a, int altA, const DfuDeviceInfo& b, int altB) {
    return a.bus == b.bus && a.address == b.address && a.vendor == b.vendor && a.product == b.product &&
           altA == altB;
}
} // namespace

DfuToolDialog::DfuToolDialog(Settings settings, Hooks hooks, QWidget* parent)
    : QDialog(parent), settings_(std::move(settings)), hooks_(std::move(hooks)) {
    // Each empty hook gets the real USB implementation, so the rest of the class calls hooks_
    // without checking them.
    if (!hooks_.list) hooks_.list = [](QString* error) { return listDfuDevices(error); };
    if (!hooks_.open)
        hooks_.open = [](const DfuDeviceInfo& d, int alt, QString* error) -> std::unique_ptr<DfuControl> {
            auto usb = std::make_unique<DfuUsbDevice>();
            // open gives an empty text on success and the reason otherwise; on failure the object
            // is dropped and null returns with *error set.
            if (const QString reason = usb->open(d, alt); !reason.isEmpty()) {
                *error = reason;
                return nullptr;
            }
            return usb;
        };
    // A blocking sleep fits here because this hook is only called on the download thread.
    if (!hooks_.sleep) hooks_.sleep = [](int ms) { QThread::msleep(ulong(ms)); };

    setObjectName(QStringLiteral("DfuToolDialog"));
    setWindowTitle(text("Dfu_Caption"));
    if (const QString icon = app().g.iconsDir + "icon.ico"; QFile::exists(icon)) setWindowIcon(QIcon(icon));
    auto* root = new QVBoxLayout(this);

    lblWait = named<QLabel>(this, "lblWait");
    lblWait->setWordWrap(true);
    root->addWidget(lblWait);
    lblDevices = named<QLabel>(this, "lblDevices");
    root->addWidget(lblDevices);
    lvDevices = named<QTreeWidget>(this, "lvDevices");
    lvDevices->setRootIsDecorated(false);
    lvDevices->setUniformRowHeights(true);
    lvDevices->setColumnCount(3);
    lvDevices->setHeaderLabels({text("Dfu_colDevice"), text("Dfu_colSerial"), text("Dfu_colAlt")});
    lvDevices->header()->setStretchLastSection(true);
    lvDevices->setMinimumSize(480, 120);
    root->addWidget(lvDevices, 1);

    lblFile = named<QLabel>(this, "lblFile");
    root->addWidget(lblFile);
    edtFile = named<QLineEdit>(this, "edtFile");
    btnBrowse = named<QPushButton>(this, "btnBrowse");
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(edtFile, 1);
    fileRow->addWidget(btnBrowse);
    root->addLayout(fileRow);

    pbProgress = named<QProgressBar>(this, "pbProgress");
    // Range 0..1 at value 0 shows an empty bar until a download sets the real byte count.
    pbProgress->setRange(0, 1);
    pbProgress->setValue(0);
    root->addWidget(pbProgress);
    lblStatus = named<QLabel>(this, "lblStatus");
    lblStatus->setWordWrap(true);
    lblStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Keeps room for three lines of status, enough for a message with its detail.
    lblStatus->setMinimumHeight(lblStatus->fontMetrics().lineSpacing() * 3);
    lblStatus->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    root->addWidget(lblStatus);

    btnRefresh = named<QPushButton>(this, "btnRefresh");
    btnStart = named<QPushButton>(this, "btnStart");
    btnStop = named<QPushButton>(this, "btnStop");
    btnClose = named<QPushButton>(this, "btnClose");
    root->addLayout(buttonRow({btnStart, btnStop, btnClose}, {btnRefresh}));

    lblDevices->setText(text("Dfu_lblDevices"));
    lblFile->setText(text("Dfu_lblFile"));
    btnBrowse->setText(text("Dfu_btnBrowse"));
    btnRefresh->setText(text("Dfu_btnRefresh"));
    btnStart->setText(text("Dfu_btnStart"));
    btnStop->setText(text("Dfu_btnStop"));
    btnClose->setText(text("Dfu_btnClose"));
    ApplyLanguageFont(this);

    connect(btnBrowse, &QPushButton::clicked, this, &DfuToolDialog::btnBrowseClick);
    connect(btnStart, &QPushButton::clicked, this, &DfuToolDialog::btnStartClick);
    connect(btnStop, &QPushButton::clicked, this, &DfuToolDialog::btnStopClick);
    connect(btnRefresh, &QPushButton::clicked, this, &DfuToolDialog::btnRefreshClick);
    connect(btnClose, &QPushButton::clicked, this, &DfuToolDialog::reject);
    connect(edtFile, &QLineEdit::textChanged, this, &DfuToolDialog::updateControls);
    connect(lvDevices, &QTreeWidget::itemSelectionChanged, this, &DfuToolDialog::updateControls);
    // The interval matches the step poll adds to waitedMs_, so the countdown follows the timer's
    // ticks.
    waitTimer_.setInterval(DfuUpdate::kPollMs);
    connect(&waitTimer_, &QTimer::timeout, this, &DfuToolDialog::poll);
    // The first listing happens while the window is built, not one interval later.
    startWaiting();
}

DfuToolDialog::~DfuToolDialog() {
    // The worker uses this object's hooks and flags: it is stopped and waited for before they go.
    if (worker_) {
        stop_ = true;
        worker_->wait();
        delete worker_;
    }
}

void DfuToolDialog::startWaiting() {
    // Refresh restarts the whole countdown from zero.
    waitedMs_ = 0;
    waitTimer_.start();
    poll();
}

void DfuToolDialog::poll() {
    // The device is open during a download, so no listing runs then.
    if (downloading()) return;
    QString error;
    const std::vector<DfuDeviceInfo> found = DfuUpdate::inDfuMode(hooks_.list(&error), settings_.id);
    showDevices(found);
    if (!found.empty()) {
        waitTimer_.stop();
        lblWait->setText(text("Dfu_Ready"));
        return;
    }
    // A negative wait counts as zero, so the first empty listing already ends the wait; 30 seconds
    // gives 30000.
    const int totalMs = std::max(settings_.waitSeconds, 0) * 1000;
    if (waitedMs_ >= totalMs) {
        waitTimer_.stop();
        lblWait->setText(text("Dfu_NoDevice") +
                         (error.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(error)));
        return;
    }
    // Remaining seconds rounded up: 30000 total with 29500 waited gives (500 + 999) / 1000 = 1, so
    // 0 is never shown while still waiting.
    lblWait->setText(withNumber("Dfu_Waiting", (totalMs - waitedMs_ + 999) / 1000));
    // Added after the label, so the first poll shows the full wait.
    waitedMs_ += DfuUpdate::kPollMs;
}

void DfuToolDialog::showDevices(const std::vector<DfuDeviceInfo>& found) {
    // The old selection is copied because rows_ is replaced below and the pointer would no longer
    // be valid.
    std::optional<Row> was;
    if (const Row* r = selectedRow()) was = *r;
    std::vector<Row> rows;
    for (const DfuDeviceInfo& d : found) {
        // A device with no listed alternate settings still gets one row, using setting 0.
        if (d.altSettings.empty()) rows.push_back({d, 0});
        for (int alt : d.altSettings)
            rows.push_back({d, alt});
    }
    // Blocks itemSelectionChanged during the rebuild; updateControls runs once at the end instead.
    const QSignalBlocker quiet(lvDevices);
    lvDevices->clear();
    rows_ = std::move(rows);
    QTreeWidgetItem* reselect = nullptr;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const Row& r = rows_[i];
        const auto at = std::find(r.device.altSettings.begin(), r.device.altSettings.end(), r.alt);
        const std::size_t altIndex = std::size_t(at - r.device.altSettings.begin());
        auto* item = new QTreeWidgetItem(lvDevices, {r.device.id(), PrintableText::escaped(r.device.serial),
                                                     altText(r.device, altIndex, r.alt)});
        // UserRole holds the row's index into rows_, which selectedRow maps back.
        item->setData(0, Qt::UserRole, int(i));
        if (was && sameRow(was->device, was->alt, r.device, r.alt)) reselect = item;
    }
    // Without the old row the first one is selected, so a single found device is ready without a
    // click; an empty list selects nothing.
    if (!reselect) reselect = lvDevices->topLevelItem(0);
    if (reselect) reselect->setSelected(true);
    // The last column is skipped because it stretches to fill the header.
    for (int c = 0; c < lvDevices->columnCount() - 1; ++c)
        lvDevices->resizeColumnToContents(c);
    updateControls();
}

// The pointer is into rows_ and holds only until the next showDevices; an index outside rows_
// gives null.
const DfuToolDialog::Row* DfuToolDialog::selectedRow() const {
    const QList<QTreeWidgetItem*> items = lvDevices->selectedItems();
    if (items.isEmpty()) return nullptr;
    const int i = items.first()->data(0, Qt::UserRole).toInt();
    return i >= 0 && std::size_t(i) < rows_.size() ? &rows_[std::size_t(i)] : nullptr;
}

void DfuToolDialog::updateControls() {
    const bool busy = downloading();
    // Start needs an idle dialog, a selected row and a file name that is not just blanks.
    btnStart->setEnabled(!busy && selectedRow() && !edtFile->text().trimmed().isEmpty());
    btnStop->setEnabled(busy);
    btnBrowse->setEnabled(!busy);
    btnRefresh->setEnabled(!busy);
    // Close is disabled too, so during a download Stop is the only active button.
    btnClose->setEnabled(!busy);
    edtFile->setEnabled(!busy);
    lvDevices->setEnabled(!busy);
}

void DfuToolDialog::btnBrowseClick() {
    const QString chosen = app().prompts->openFile(text("Dfu_Caption"),
                                                   text("Dfu_FileFilter") + QStringLiteral(" (*.bin *.dfu)"));
    // A cancelled file dialog gives an empty name and leaves the field as it was.
    if (!chosen.isEmpty()) edtFile->setText(chosen);
}

void DfuToolDialog::btnRefreshClick() {
    if (downloading()) return;
    startWaiting();
}

void DfuToolDialog::btnStopClick() {
    // Only sets the flag the worker reads through stopRequested; the dialog stays busy until
    // downloadEnded.
    if (downloading()) stop_ = true;
}

void DfuToolDialog::btnStartClick() {
    const Row* selected = selectedRow();
    if (downloading() || !selected) return;
    // Copied so the worker has its own row, independent of rows_ and the list widget.
    const Row row = *selected;
    // The file is read and checked against the chosen device before anything goes to it.
    DfuImage image;
    if (const Status checked = DfuUpdate::loadImage(edtFile->text().trimmed(), row.device, &image);
        !checked) {
        showOutcome(false, checked.text(), checked.detail);
        return;
    }
    // The countdown stops for the download; Refresh starts it again afterwards.
    waitTimer_.stop();
    stop_ = false;
    // Clears the previous run's results, since downloadEnded reads openError_ first and outcome_
    // after it.
    outcome_ = {};
    openError_.clear();
    imageBytes_ = int(image.payload.size());
    progressText_ = text("Dfu_Progress");
    showProgress(0, imageBytes_);
    // Resets the status colour that an earlier failure may have turned red.
    lblStatus->setPalette(palette());

    // The lambda runs on the new thread; row and payload are captured by value, this for the hooks
    // and the shared fields.
    worker_ = QThread::create([this, row, payload = image.payload] {
        QString error;
        std::unique_ptr<DfuControl> device = hooks_.open(row.device, row.alt, &error);
        if (!device) {
            // An empty reason still gets a text, because an empty openError_ would mean the open
            // succeeded.
            openError_ = error.isEmpty() ? QStringLiteral("the device cannot be opened") : error;
            return;
        }
        DfuDownloadOptions o;
        o.transferSize = row.device.transferSize;
        o.progress = [this](int sent, int total) {
            // Posted as a queued call, so the widgets are only touched on the GUI thread.
            QMetaObject::invokeMethod(
                this, [this, sent, total] { showProgress(sent, total); }, Qt::QueuedConnection);
        };
        o.stopRequested = [this] { return stop_.load(); };
        o.sleep = hooks_.sleep;
        outcome_ = dfuDownload(*device, payload, o);
    });
    // Connected before start so a fast finish is not missed; the slot runs on the GUI thread,
    // where this object lives.
    connect(worker_, &QThread::finished, this, &DfuToolDialog::downloadEnded);
    // worker_ is already set, so downloading() is true and everything but Stop is disabled.
    updateControls();
    worker_->start();
}

void DfuToolDialog::showProgress(int sent, int total) {
    // A total of 0 keeps the range at 0..1, and sent is capped at the maximum.
    pbProgress->setRange(0, std::max(total, 1));
    pbProgress->setValue(std::min(sent, std::max(total, 1)));
    // Kilobytes round up: 1500 of 3000 bytes gives (1500 + 1023) / 1024 = 2 of 3.
    lblStatus->setText(QString(progressText_)
                           .replace(QLatin1String("{0}"), QString::number((sent + 1023) / 1024))
                           .replace(QLatin1String("{1}"), QString::number((total + 1023) / 1024)));
}

void DfuToolDialog::downloadEnded() {
    // finished comes just before the thread ends; wait makes sure it has fully returned before
    // deletion.
    worker_->wait();
    // worker_ becomes null first, so downloading() is false for updateControls and for closing.
    delete std::exchange(worker_, nullptr);
    // An open failure takes priority; outcome_ then still holds the value reset in btnStartClick.
    const Status s = openError_.isEmpty()
                         ? DfuUpdate::statusOf(outcome_, imageBytes_)
                         : Status::failure(QStringLiteral("Dfu_TransferFailed")).withDetail(openError_);
    // A success fills the bar even if the last queued progress call has not arrived.
    if (s) pbProgress->setValue(pbProgress->maximum());
    showOutcome(bool(s), s.text(), s.detail);
    updateControls();
    // Emitted last, once the outcome is shown and the controls are enabled again.
    emit downloadFinished(bool(s));
}

void DfuToolDialog::showOutcome(bool ok, const QString& message, const QString& detail) {
    QPalette p = palette();
    // Failure text is red; a success uses the dialog's own palette, which also clears an earlier
    // red.
    if (!ok) p.setColor(QPalette::WindowText, QColor(0xB0, 0x00, 0x20));
    lblStatus->setPalette(p);
    lblStatus->setText(detail.isEmpty() ? message : message + QLatin1Char('\n') + detail);
}

void DfuToolDialog::closeEvent(QCloseEvent* event) {
    // Leaving in the middle would leave the device half written: Stop comes first.
    if (downloading()) {
        // Ignoring the event keeps the window open until the download has ended.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void DfuToolDialog::reject() {
    // The Close button and Escape end here; during a download they do nothing.
    if (!downloading()) QDialog::reject();
}
