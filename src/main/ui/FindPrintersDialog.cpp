/*
 * Scans address ranges and ports for printers and returns the address the user picks. Scan parses
 * the two fields, asks before a large scan, and then starts a 10 ms timer. Each tick runs step,
 * which polls the NetworkScan, lists its hits and updates the progress bar and label. When the
 * scan finishes, is stopped, or the dialog closes, finishScan stops the timer, drops the scan and
 * unlocks the fields. Use or a double click stores the address kept in the selected row, and the
 * caller reads it back after accept.
 */
#include "main/ui/FindPrintersDialog.h"

#include "main/ui/FormWidgets.h"

#include "base/AppContext.h"
#include "diag/MessageOps.h"
#include "lang/CommonTexts.h"
#include "lang/ui/ApplyLanguageFont.h"
#include "main/ScanInput.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Looks up a language text by its ASCII key, so each call site can pass a plain string literal.
QString text(const char* key) {
    return LangText(QLatin1String(key));
}
} // namespace

FindPrintersDialog::FindPrintersDialog(const QList<Ipv4Range>& ranges, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FindPrintersDialog"));
    setWindowTitle(text("FormFindPrinters_Caption"));
    auto* root = new QVBoxLayout(this);
    auto* fields = new QGridLayout;
    lblRange = named<QLabel>(this, "lblRange");
    txtRange = named<QLineEdit>(this, "txtRange");
    // The caller's ranges are shown as text, so they go through the same parsing as anything the
    // user types.
    txtRange->setText(ScanInput::rangesText(ranges));
    txtRange->setMinimumWidth(260);
    lblPorts = named<QLabel>(this, "lblPorts");
    txtPorts = named<QLineEdit>(this, "txtPorts");
    txtPorts->setText(QStringLiteral("9100"));
    fields->addWidget(lblRange, 0, 0);
    fields->addWidget(txtRange, 0, 1);
    fields->addWidget(lblPorts, 1, 0);
    fields->addWidget(txtPorts, 1, 1);
    root->addLayout(fields);

    btnScan = named<QPushButton>(this, "btnScan");
    btnStop = named<QPushButton>(this, "btnStop");
    // Stop has nothing to act on until a scan runs, and Use has no row to act on until one is
    // selected.
    btnStop->setEnabled(false);
    prgScan = named<QProgressBar>(this, "prgScan");
    prgScan->setTextVisible(false);
    auto* scanRow = new QHBoxLayout;
    scanRow->addWidget(prgScan, 1);
    scanRow->addWidget(btnScan);
    scanRow->addWidget(btnStop);
    root->addLayout(scanRow);
    lblProgress = named<QLabel>(this, "lblProgress");
    root->addWidget(lblProgress);
    lstFound = named<QListWidget>(this, "lstFound");
    lstFound->setMinimumHeight(140);
    root->addWidget(lstFound, 1);

    btnUse = named<QPushButton>(this, "btnUse");
    btnUse->setEnabled(false);
    btnClose = named<QPushButton>(this, "btnClose");
    root->addLayout(buttonRow({btnUse, btnClose}));

    lblRange->setText(text("FormFindPrinters_lblRange"));
    lblPorts->setText(text("FormFindPrinters_lblPorts"));
    btnScan->setText(text("FormFindPrinters_btnScan"));
    btnStop->setText(text("FormFindPrinters_btnStop"));
    btnUse->setText(text("FormFindPrinters_btnUse"));
    btnClose->setText(text("_Close"));
    ApplyLanguageFont(this);

    connect(btnScan, &QPushButton::clicked, this, &FindPrintersDialog::btnScanClick);
    connect(btnStop, &QPushButton::clicked, this, &FindPrintersDialog::btnStopClick);
    connect(btnUse, &QPushButton::clicked, this, &FindPrintersDialog::btnUseClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(lstFound, &QListWidget::itemDoubleClicked, this, &FindPrintersDialog::btnUseClick);
    // Use stays enabled only while a row is selected, so btnUseClick's empty check matters only
    // for a double click.
    connect(lstFound, &QListWidget::itemSelectionChanged, this,
            [this] { btnUse->setEnabled(!lstFound->selectedItems().isEmpty()); });
    connect(&timer_, &QTimer::timeout, this, &FindPrintersDialog::step);
    // Leaving the dialog ends a scan in flight (its connections are closed).
    connect(this, &QDialog::finished, this, &FindPrintersDialog::btnStopClick);
    // Each tick polls only briefly, so the event loop keeps handling clicks between ticks.
    timer_.setInterval(10);
}

FindPrintersDialog::~FindPrintersDialog() = default;

void FindPrintersDialog::btnScanClick() {
    QString bad;
    ScanSettings settings;
    // `bad` receives the text that failed to parse. An empty result with an empty `bad` means the
    // field was blank.
    settings.ranges = ScanInput::ranges(txtRange->text(), &bad);
    if (settings.ranges.isEmpty()) {
        // Nothing entered is said as such, not as a bad range with no text.
        ShowError(bad.isEmpty() ? text("FormFindPrinters_NoRange")
                                : text("FormFindPrinters_BadRange").replace(QStringLiteral("{0}"), bad));
        return;
    }
    settings.ports = ScanInput::ports(txtPorts->text(), &bad);
    if (settings.ports.isEmpty()) {
        ShowError(text("FormFindPrinters_BadPorts").replace(QStringLiteral("{0}"), bad));
        return;
    }
    // The new scan stays in a local until the user agrees. On Cancel it is dropped, and the list,
    // buttons and fields keep their state.
    auto scan = std::make_unique<NetworkScan>(settings);
    // total() is divided by the port count to give hosts. For example, a total of 8192 with 2
    // ports is 4096 hosts, which starts without asking, because only more than kHostsWithoutAsking
    // asks.
    const std::uint64_t hosts = scan->total() / std::uint64_t(settings.ports.size());
    if (hosts > kHostsWithoutAsking &&
        !AskOkCancel(
            text("FormFindPrinters_AskLarge").replace(QStringLiteral("{0}"), QString::number(hosts))))
        return;
    scan_ = std::move(scan);
    // A new scan starts from an empty list and a zero count. Use is disabled because the selection
    // it relied on is gone.
    found_ = 0;
    lstFound->clear();
    btnUse->setEnabled(false);
    btnScan->setEnabled(false);
    btnStop->setEnabled(true);
    // The fields are locked while the scan runs, so the shown ranges and ports always match the
    // scan in progress.
    txtRange->setEnabled(false);
    txtPorts->setEnabled(false);
    showProgress();
    timer_.start();
}

void FindPrintersDialog::step() {
    // A tick that arrives after finishScan or Stop finds no scan and does nothing.
    if (!scan_) return;
    for (const ScanHit& hit : scan_->poll(0))
        addHit(hit);
    showProgress();
    if (!scan_->finished()) return;
    // These are read before finishScan, because finishScan resets scan_ and they could not be read
    // afterwards.
    const std::uint64_t skipped = scan_->skipped(), total = scan_->total();
    const QString problem = scan_->problem();
    finishScan();
    // Hosts that could not be tried leave the list incomplete: said once, when the scan ends.
    if (skipped > 0)
        ShowError(text("FormFindPrinters_Skipped")
                      .replace(QStringLiteral("{0}"), QString::number(skipped))
                      .replace(QStringLiteral("{1}"), QString::number(total))
                      .replace(QStringLiteral("{2}"), problem));
}

// Every host that accepted is listed with what it answered; only those with a valid status byte count
// as found printers.
void FindPrintersDialog::addHit(const ScanHit& hit) {
    // found_ counts only hits whose answer() holds. Hosts that gave no reply or an invalid one are
    // still listed but are not counted.
    if (hit.answered()) ++found_;
    const char* key = hit.reply == ScanHit::Reply::Status    ? "FormFindPrinters_Answered"
                      : hit.reply == ScanHit::Reply::Invalid ? "FormFindPrinters_Invalid"
                                                             : "FormFindPrinters_NoAnswer";
    const QString status = text(key);
    auto* item =
        new QListWidgetItem(QStringLiteral("%1    %2    %3 ms").arg(hit.endpoint(), status).arg(hit.rttMs));
    // The address handed back by Use is stored in the row itself, so it does not depend on the
    // shown text.
    item->setData(Qt::UserRole, ScanInput::addressFor(hit));
    lstFound->addItem(item);
}

void FindPrintersDialog::showProgress() {
    if (!scan_) return;
    // The divisor is clamped to 1, so a scan with no probes does not divide by zero. The label
    // still shows the real total.
    const std::uint64_t total = std::max<std::uint64_t>(scan_->total(), 1);
    prgScan->setRange(0, 1000);
    // A 0–1000 range gives tenths of a percent. For example, 127 done of 508 gives 127000 / 508 =
    // 250, so a quarter of the bar.
    prgScan->setValue(int(scan_->done() * 1000 / total));
    lblProgress->setText(text("FormFindPrinters_Progress")
                             .replace(QStringLiteral("{0}"), QString::number(scan_->done()))
                             .replace(QStringLiteral("{1}"), QString::number(scan_->total()))
                             .replace(QStringLiteral("{2}"), QString::number(found_)));
}

void FindPrintersDialog::finishScan() {
    // The timer stops before the scan is released, so no later tick polls a scan that is going
    // away.
    timer_.stop();
    scan_.reset();
    btnScan->setEnabled(true);
    btnStop->setEnabled(false);
    txtRange->setEnabled(true);
    txtPorts->setEnabled(true);
}

void FindPrintersDialog::btnStopClick() {
    // This also runs on every close of the dialog (finished), so it must do nothing when no scan
    // is running.
    if (!scan_) return;
    scan_->stop();
    // Progress is drawn once more while the scan still exists, so the bar and label show where it
    // stopped.
    showProgress();
    finishScan();
}

void FindPrintersDialog::btnUseClick() {
    const QList<QListWidgetItem*> chosen = lstFound->selectedItems();
    if (chosen.isEmpty()) return;
    // Only the first selected row is used.
    chosen_ = chosen.front()->data(Qt::UserRole).toString();
    accept();
}
