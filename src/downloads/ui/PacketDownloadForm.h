#pragma once
#include "downloads/PacketJob.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;

// The layout and the running of the three file downloads (font library by DC2 F, font library by
// "font_download", firmware by "ota"): a file, Download/Stop, a bar and a progress text. The dialog only
// displays: PacketJob sends, one packet per tick of timSend (10 ms, armed again after each checked reply).
// The job's progress handler updates the bar and the text as each packet goes out and counts down the
// printer's pause after the first DC2 F packet.
//
// Stop and Close act between packets. Pressed during the long, repainting wait after the first DC2 F packet
// they only ask the job to stop; the tick in progress ends the download when that packet's reply has been
// read, so the port is never closed under it. Any end — success, failure, stop — closes the port and
// brings the dialog back to idle. GUI thread; created per use and shown with exec().
class PacketDownloadForm : public QDialog {
    Q_OBJECT
public:
    bool running() const { return job_ != nullptr; }
    const PacketJob* job() const { return job_.get(); }

public slots:
    void FormShow();
    void Button2Click();
    void btnDownloadClick();
    void timSendTimer();

protected:
    PacketDownloadForm(PacketJob::Kind kind, const char* className, QWidget* parent);
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

    // The window's own texts: caption and file label keys.
    const char* captionKey_ = "FormDownloadFont_Caption";
    const char* fileLabelKey_ = "FormDownloadFont_lblSelectFile";
    bool wifiModule_ = false; // TfrmDFU_PX45 for the Wi-Fi module's firmware

private:
    void showProgress();
    void endDownload(PacketJob::Step step);
    void setIdle();

    PacketJob::Kind kind_;
    QLabel *lblSelectFile, *lblProgressInfo;
    QLineEdit* txtFileName;
    QPushButton *Button2, *btnDownload, *btnClose;
    QCheckBox* chkPrintAfterDL = nullptr;
    QProgressBar* proDLFont;
    QTimer* timSend;
    QString idleCaption_, runningCaption_;
    std::unique_ptr<PacketJob> job_;
    int noticesShown_ = 0;
    bool inStep_ = false;     // a tick is sending or waiting (its long wait lets clicks in)
    bool closeAsked_ = false; // Close during a tick: the dialog closes when the tick has ended
    bool shown_ = false;
};
