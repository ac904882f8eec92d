#pragma once
#include "downloads/ImageDownload.h"

#include <QDialog>
#include <QStringList>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTimer;
class QWidget;

// Stores pictures in the selected printer's NV image memory and prints each once as a check. The list's
// order is the images' numbering in the printer. The download is ImageDownload::Job's; the dialog paces the
// progress with timSend (10 ms, to the definition) and timProgress (500 ms, one image per 1.5 s) and keeps
// the port open from the start until it finishes or is stopped. Created per use by the main window and
// shown with exec(); GUI thread.
class T_frmDownloadImages : public QDialog {
    Q_OBJECT
public:
    explicit T_frmDownloadImages(QWidget* parent = nullptr);
    ~T_frmDownloadImages() override;
    QStringList paths() const;
    bool running() const { return running_; }

public slots:
    void FormShow();
    void btnAddClick();
    void btnDelClick();
    void lstImagesListClick();
    void btnDownloadClick();
    void timSendTimer();
    void timProgressTimer();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void showPreview(const QString& path);
    void stopDownload();
    void finishDownload();
    void setProgressShown(bool shown);

    QLabel *lblImagesList, *lblImagesInfo, *lblProgressInfo, *imgImage;
    QListWidget* lstImagesList;
    QPushButton *btnAdd, *btnDel, *btnDownload, *btnClose;
    QCheckBox* chkPrintAfterDL;
    QComboBox* cmbAlign;
    QProgressBar* proDLImage;
    QWidget* progressRow_;
    QTimer *timSend, *timProgress;
    QString idleCaption_, runningCaption_;
    std::unique_ptr<ImageDownload::Job> job_;
    std::optional<ImageDownload::ProgressPacer> pacer_;
    int count_ = 0;
    bool running_ = false;
    bool printing_ = false;      // inside the print check (its pauses let the window take clicks)
    bool stopRequested_ = false; // Stop pressed during the print check
    bool shown_ = false;
};
