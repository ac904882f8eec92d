#pragma once
#include "device/NetworkScan.h"

#include <QDialog>
#include <QList>
#include <QTimer>
#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

// "Find printers": scans address ranges for printers (the printer manager's NET address) and hands back
// the address of the one chosen. Nothing is probed until Scan is pressed. The scan runs in steps on the
// GUI thread's event loop (a short timer), so the list fills as printers answer and Stop works at once.
// GUI thread only.
class FindPrintersDialog : public QDialog {
    Q_OBJECT
public:
    // `ranges` fills the range field (the machine's own networks when the caller passes them).
    explicit FindPrintersDialog(const QList<Ipv4Range>& ranges, QWidget* parent = nullptr);
    ~FindPrintersDialog() override;

    // The address chosen with Use (or a double click): "A.B.C.D" or "A.B.C.D:PORT"; empty before.
    QString chosenAddress() const { return chosen_; }
    // More hosts than this ask before the scan starts.
    static constexpr std::uint64_t kHostsWithoutAsking = 4096;

public slots:
    void btnScanClick();
    void btnStopClick();
    void btnUseClick();

private:
    void step();
    void finishScan();
    void showProgress();
    void addHit(const ScanHit& hit);

    QLabel* lblRange = nullptr;
    QLineEdit* txtRange = nullptr;
    QLabel* lblPorts = nullptr;
    QLineEdit* txtPorts = nullptr;
    QPushButton* btnScan = nullptr;
    QPushButton* btnStop = nullptr;
    QProgressBar* prgScan = nullptr;
    QLabel* lblProgress = nullptr;
    QListWidget* lstFound = nullptr;
    QPushButton* btnUse = nullptr;
    QPushButton* btnClose = nullptr;

    std::unique_ptr<NetworkScan> scan_;
    QTimer timer_;
    qsizetype found_ = 0;
    QString chosen_;
};
