/*
 * Lets the user list picture files, preview each as the 1-bit dots the printer will store, and
 * download them all with an optional print check. btnDownloadClick opens the port through an
 * ImageDownload::Job and arms timSend. timSendTimer sends the definition of the listed images and
 * creates a ProgressPacer. timProgress ticks that pacer to move the bar, and finishDownload runs
 * when it reports finished. finishDownload runs the print check if it is ticked, then drops the
 * job, which closes the port. Stop, whether from the same button or from done(), goes through
 * stopDownload. The flags running_, printing_ and stopRequested_ tie these paths together while
 * the check's pauses let clicks in.
 */
#include "downloads/ui/T_frmDownloadImages.h"

#include "main/ui/FormWidgets.h"

#include "base/AppContext.h"
#include "device/EscImage.h"
#include "diag/MessageOps.h"
#include "diag/Prompts.h"
#include "diag/Reporter.h"
#include "diag/Waits.h"
#include "lang/ui/ApplyLanguageFont.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace ImageDownload;

namespace {
// The preview frame's size in pixels. showPreview scales the raster into it, less 4 pixels each
// way so the pixmap stays inside the frame's border.
constexpr int kPreviewWidth = 200, kPreviewHeight = 150;

// The 1-bit raster as the printer stores it, black dots on white.
QImage rasterImage(const MonoRaster& r) {
    // The pixel value is a colour-table index: 0 maps to white and 1 to black, so a dot value of 1
    // prints black. Dots are row-major, so with width 8 the dot at x 3, y 2 is dots[19].
    QImage image(r.width, r.height, QImage::Format_Mono);
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x)
            image.setPixel(x, y, r.dots[std::size_t(y) * r.width + x]);
    return image;
}
} // namespace

// Creates and lays out the widgets and connects the slots. The translated texts and the captions
// are set later, in FormShow, on the first show.
T_frmDownloadImages::T_frmDownloadImages(QWidget* parent) : QDialog(parent) {
    setObjectName("T_frmDownloadImages");
    setModal(true);
    lblImagesList = named<QLabel>(this, "lblImagesList");
    lstImagesList = named<QListWidget>(this, "lstImagesList");
    lstImagesList->setMinimumWidth(320);
    lstImagesList->setTextElideMode(Qt::ElideLeft); // the file names, not their common folder
    imgImage = named<QLabel>(this, "imgImage");
    imgImage->setFixedSize(kPreviewWidth, kPreviewHeight);
    imgImage->setAlignment(Qt::AlignCenter);
    imgImage->setFrameShape(QFrame::StyledPanel);
    btnAdd = named<QPushButton>(this, "btnAdd");
    btnDel = named<QPushButton>(this, "btnDel");
    chkPrintAfterDL = named<QCheckBox>(this, "chkPrintAfterDL");
    // Printing the check after the download starts ticked.
    chkPrintAfterDL->setChecked(true);
    cmbAlign = fittedList(this, "cmbAlign");
    btnDownload = named<QPushButton>(this, "btnDownload");
    btnClose = named<QPushButton>(this, "btnClose");
    proDLImage = named<QProgressBar>(this, "proDLImage");
    proDLImage->setTextVisible(false);
    lblImagesInfo = named<QLabel>(this, "lblImagesInfo");
    lblProgressInfo = named<QLabel>(this, "lblProgressInfo"); // loaded, never shown
    lblProgressInfo->hide();
    timSend = named<QTimer>(this, "timSend");
    timSend->setInterval(kSendIntervalMs);
    timProgress = named<QTimer>(this, "timProgress");
    timProgress->setInterval(kProgressTickMs);

    auto* listColumn = new QVBoxLayout;
    listColumn->addWidget(lblImagesList);
    listColumn->addWidget(lstImagesList, 1);
    auto* actions = new QVBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{btnAdd, btnDel, chkPrintAfterDL, cmbAlign})
        actions->addWidget(w);
    actions->addStretch(1);
    actions->addWidget(btnDownload);
    actions->addWidget(btnClose);
    auto* top = new QHBoxLayout;
    top->addLayout(listColumn, 1);
    // The preview sits at the bottom of the row, between the list and the action buttons.
    top->addWidget(imgImage, 0, Qt::AlignBottom);
    top->addLayout(actions);
    progressRow_ = new QWidget(this);
    auto* progress = new QHBoxLayout(progressRow_);
    progress->setContentsMargins(0, 0, 0, 0);
    progress->addWidget(proDLImage, 1);
    progress->addWidget(lblImagesInfo);
    auto* main = new QVBoxLayout(this);
    main->addLayout(top, 1);
    main->addWidget(progressRow_);
    // Starts idle: the progress row is hidden and the height is the idle one.
    setProgressShown(false);

    connect(btnAdd, &QPushButton::clicked, this, &T_frmDownloadImages::btnAddClick);
    connect(btnDel, &QPushButton::clicked, this, &T_frmDownloadImages::btnDelClick);
    connect(lstImagesList, &QListWidget::itemClicked, this, &T_frmDownloadImages::lstImagesListClick);
    connect(btnDownload, &QPushButton::clicked, this, &T_frmDownloadImages::btnDownloadClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(timSend, &QTimer::timeout, this, &T_frmDownloadImages::timSendTimer);
    connect(timProgress, &QTimer::timeout, this, &T_frmDownloadImages::timProgressTimer);
}

T_frmDownloadImages::~T_frmDownloadImages() = default;

// Returns the texts of the list rows, which are the full paths as added, in row order.
QStringList T_frmDownloadImages::paths() const {
    QStringList out;
    for (int i = 0; i < lstImagesList->count(); ++i)
        out << lstImagesList->item(i)->text();
    return out;
}

void T_frmDownloadImages::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // FormShow runs only on the first show, not again when the dialog is shown again.
    if (shown_) return;
    shown_ = true;
    FormShow();
}

void T_frmDownloadImages::FormShow() {
    const QString icon = app().g.iconsDir + "icon.ico";
    if (QFile::exists(icon)) setWindowIcon(QIcon(icon));
    cmbAlign->clear();
    // Index 0, 1 and 2 follow the keys _AlignLeft, _Center and _AlignRight. The current index is
    // what printCheck receives.
    cmbAlign->addItems({LangText("_AlignLeft"), LangText("_Center"), LangText("_AlignRight")});
    cmbAlign->setCurrentIndex(0);
    setWindowTitle(LangText("FormDownloadImages_Cpation"));
    lblImagesList->setText(LangText("FormDownloadImages_lblImagesList"));
    btnAdd->setText(LangText("FormDownloadImages_btnAdd"));
    btnDel->setText(LangText("FormDownloadImages_btnDel"));
    chkPrintAfterDL->setText(LangText("FormDownloadImages_chkPrintAfterDL"));
    lblProgressInfo->setText(LangText("FormDownloadImages_lblProgressInfo"));
    idleCaption_ = LangText("FormDownloadImages_btnDownload");
    runningCaption_ = LangText("FormDownloadImages_btnDownload1");
    // The caption follows running_, because FormShow is a public slot and may run while a download
    // is going.
    btnDownload->setText(running_ ? runningCaption_ : idleCaption_);
    btnClose->setText(LangText("_Close"));
    ApplyLanguageFont(this);
    // Wide enough for either caption, so the button does not jump when the download starts.
    btnDownload->setMinimumWidth(std::max(btnDownload->fontMetrics().horizontalAdvance(idleCaption_),
                                          btnDownload->fontMetrics().horizontalAdvance(runningCaption_)) +
                                 24);
    // For example, captions 60 and 80 pixels wide give a minimum button width of 104.
    fitAndCentre(this);
    setFixedHeight(running_ ? kRunningHeight : kIdleHeight);
}

// The height is fixed to one of two constants, so showing or hiding the row also resizes the
// dialog.
void T_frmDownloadImages::setProgressShown(bool shown) {
    progressRow_->setVisible(shown);
    setFixedHeight(shown ? kRunningHeight : kIdleHeight);
}

void T_frmDownloadImages::btnAddClick() {
    const QString path = app().prompts->openFile(LangText("FormDownloadImages_btnAdd"),
                                                 QStringLiteral("*.bmp *.png *.jpg *.jpeg"));
    // An empty path means the file dialog was cancelled.
    if (path.isEmpty()) return;
    // checkImage gets the number of images already listed and the current model's paper width in
    // dots. On failure the reason goes into the report and nothing is added.
    const AddCheck check = checkImage(path, lstImagesList->count(), paperDotsOfCurrentModel());
    if (!check.ok()) {
        Report(Status::failureText(check.errorText()).withDetail(check.reason));
        return;
    }
    // Being wider than the paper is only a warning; the image is still added.
    if (check.widerThanPaper)
        app().prompts->message(LangText("_MSG_Title_Warn"), check.warningText(), Prompts::Icon::Warning);
    lstImagesList->addItem(path);
    // The new row becomes current and its preview is shown.
    lstImagesList->setCurrentRow(lstImagesList->count() - 1);
    showPreview(path);
}

void T_frmDownloadImages::btnDelClick() {
    const int row = lstImagesList->currentRow();
    // Deletes only when a current row exists and is also selected. A row of 0 or more guarantees
    // currentItem is not null.
    if (row < 0 || !lstImagesList->currentItem()->isSelected()) return;
    // takeItem only detaches the row; the delete frees it.
    delete lstImagesList->takeItem(row);
    // The checkbox's state and enabled flag are recomputed from the number of rows left.
    const PrintAfterDownload after = printAfterDownloadAfterDelete(lstImagesList->count());
    chkPrintAfterDL->setChecked(after.checked);
    chkPrintAfterDL->setEnabled(after.enabled);
    // The deleted image may have been the one previewed, so the frame is cleared.
    imgImage->clear();
}

void T_frmDownloadImages::lstImagesListClick() {
    if (const QListWidgetItem* item = lstImagesList->currentItem()) showPreview(item->text());
}

void T_frmDownloadImages::showPreview(const QString& path) {
    imgImage->clear();
    // A .gif path leaves the frame empty.
    if (path.endsWith(QLatin1String(".gif"), Qt::CaseInsensitive)) return;
    MonoRaster raster;
    QString error;
    // A file that fails to load leaves the frame empty; the error text is not shown.
    if (!loadMonoRaster(path, &raster, &error)) return;
    // The dots the printer will store, scaled to the frame without changing their proportions.
    const QPixmap dots = QPixmap::fromImage(rasterImage(raster));
    imgImage->setPixmap(
        dots.scaled(imgImage->size() - QSize(4, 4), Qt::KeepAspectRatio, Qt::FastTransformation));
}

void T_frmDownloadImages::btnDownloadClick() {
    // While running, the Download button acts as Stop.
    if (running_) {
        stopDownload();
        return;
    }
    if (lstImagesList->count() == 0) {
        // Nothing to store: no port is opened and nothing is sent.
        ShowInfo(LangText("FormDownloadImages_MsgNoImages"));
        return;
    }
    // The job uses the shared connection, its port and the current SDK model. If open() fails, the
    // job is dropped before the failure is reported, so running_ stays false.
    job_ = std::make_unique<Job>(sharedConnection(), sharedConnection().Port, app().g.current.sdkModel);
    const Status opened = job_->open();
    if (!opened) {
        job_.reset();
        Report(opened);
        return;
    }
    // The list size is taken once here. Only the first count_ paths are defined, and the bar's
    // maximum equals that count.
    count_ = lstImagesList->count();
    // Clears a pacer and a stop flag that a previous download may have left behind.
    pacer_.reset();
    stopRequested_ = false;
    running_ = true;
    btnDownload->setText(runningCaption_);
    proDLImage->setMaximum(count_);
    proDLImage->setValue(0);
    lblImagesInfo->clear();
    setProgressShown(true);
    // Starts the timer that calls timSendTimer; that handler stops the timer first, so the
    // definition runs once per start.
    timSend->start();
}

void T_frmDownloadImages::timSendTimer() {
    timSend->stop();
    // A stop that came before the tick has already dropped the job.
    if (!job_) return;
    // timProgress is started before the definition; its ticks return early until pacer_ is set
    // after a successful define.
    timProgress->start();
    const Status defined = job_->define(paths().mid(0, count_));
    if (!defined) {
        // The dialog stays running with the port open until the user stops it.
        timProgress->stop();
        Report(defined);
        return;
    }
    // The pacer is sized to the image count and replaces any earlier one.
    pacer_.emplace(count_);
}

void T_frmDownloadImages::timProgressTimer() {
    if (!pacer_) return;
    // tick() returns true when a further image counts as done. Only then are the bar and the text
    // updated.
    if (pacer_->tick()) {
        proDLImage->setValue(pacer_->done());
        lblImagesInfo->setText(progressText(pacer_->done(), pacer_->count()));
    }
    // The timer is stopped and the pacer dropped before finishDownload, so no later tick can start
    // a second finish.
    if (pacer_->finished()) {
        timProgress->stop();
        pacer_.reset();
        finishDownload();
    }
}

void T_frmDownloadImages::finishDownload() {
    // Without the print check the outcome is success.
    Status check = Status::success();
    if (chkPrintAfterDL->isChecked()) {
        // printing_ tells stopDownload that the check is still using the job, so the job cannot be
        // dropped under it.
        printing_ = true;
        check = job_->printCheck(
            cmbAlign->currentIndex(), [](int ms) { waitMs(ms); }, [this] { return stopRequested_; });
        printing_ = false;
    }
    job_.reset(); // closes the port
    // Re-enables the button that stopDownload disabled if Stop came during the check.
    btnDownload->setEnabled(true);
    if (stopRequested_) return; // Stop already made the dialog idle
    // After a normal end the progress row stays visible, showing the final count.
    running_ = false;
    btnDownload->setText(idleCaption_);
    // A failed check is reported on its own: a success box after it would contradict it.
    if (!check) {
        Report(check);
        return;
    }
    ShowInfo(LangText("_DownloadSuccess"));
}

// Stops both timers and the pacer and returns the visuals to idle. The job is kept only while the
// print check is running.
void T_frmDownloadImages::stopDownload() {
    timSend->stop();
    timProgress->stop();
    pacer_.reset();
    running_ = false;
    btnDownload->setText(idleCaption_);
    setProgressShown(false);
    if (printing_) {
        // The check ends after its current image and closes the port; no new download until then.
        stopRequested_ = true;
        btnDownload->setEnabled(false);
        return;
    }
    // Outside the check, dropping the job closes the port at once, whether the stop came before
    // the definition or during pacing.
    job_.reset();
}

// Close, Escape and the end of exec() all come here, so a running download is stopped before the
// dialog closes.
void T_frmDownloadImages::done(int result) {
    if (running_) stopDownload();
    QDialog::done(result);
}
