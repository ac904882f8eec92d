/*
 * Provides the dialog shared by the packet downloads. A click starts a PacketJob, and a 10 ms
 * timer then calls step() once per tick, one packet each, until the job stops asking for more.
 * endDownload finishes the job or reports its status, then setIdle destroys it. job_ is non-null
 * exactly while a download runs. inStep_ marks a step in progress, because the job's waits let the
 * window handle events, so clicks and closes arrive in the middle of a tick. closeAsked_ defers a
 * close until that tick ends.
 */
#include "downloads/ui/PacketDownloadForm.h"

#include "main/ui/FormWidgets.h"

#include "base/AppContext.h"
#include "catalogue/Catalogue.h"
#include "diag/MessageOps.h"
#include "diag/Prompts.h"
#include "diag/Reporter.h"
#include "downloads/PacketFormats.h"
#include "lang/ui/ApplyLanguageFont.h"

#include <QCheckBox>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// The interval counts from the end of one step, because the timer is restarted only after each
// step returns.
constexpr int kSendIntervalMs = 10;
}

PacketDownloadForm::PacketDownloadForm(PacketJob::Kind kind, const char* className, QWidget* parent)
    : QDialog(parent), kind_(kind) {
    setObjectName(QString::fromLatin1(className));
    setModal(true);
    lblSelectFile = named<QLabel>(this, "lblSelectFile");
    txtFileName = named<QLineEdit>(this, "txtFileName");
    txtFileName->setMinimumWidth(320);
    Button2 = named<QPushButton>(this, "Button2");
    Button2->setText(QStringLiteral("..."));
    // Only the DC2 F dialog has this checkbox. Elsewhere chkPrintAfterDL stays null, and every
    // later use tests it.
    if (kind == PacketJob::Kind::Dc2fFont) chkPrintAfterDL = named<QCheckBox>(this, "chkPrintAfterDL");
    proDLFont = named<QProgressBar>(this, "proDLFont");
    proDLFont->setTextVisible(false);
    proDLFont->setValue(0);
    lblProgressInfo = named<QLabel>(this, "lblProgressInfo");
    btnDownload = named<QPushButton>(this, "btnDownload");
    btnClose = named<QPushButton>(this, "btnClose");
    timSend = named<QTimer>(this, "timSend");
    timSend->setInterval(kSendIntervalMs);

    auto* file = new QHBoxLayout;
    file->addWidget(txtFileName, 1);
    file->addWidget(Button2);
    auto* main = new QVBoxLayout(this);
    main->addWidget(lblSelectFile);
    main->addLayout(file);
    if (chkPrintAfterDL) main->addWidget(chkPrintAfterDL);
    main->addWidget(proDLFont);
    main->addWidget(lblProgressInfo);
    main->addLayout(buttonRow({btnDownload, btnClose}));

    connect(Button2, &QPushButton::clicked, this, &PacketDownloadForm::Button2Click);
    connect(btnDownload, &QPushButton::clicked, this, &PacketDownloadForm::btnDownloadClick);
    // Close goes through reject to done(), which the override below uses to stop a running job.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(timSend, &QTimer::timeout, this, &PacketDownloadForm::timSendTimer);
}

void PacketDownloadForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // shown_ makes FormShow run on the first show only.
    if (shown_) return;
    shown_ = true;
    FormShow();
}

void PacketDownloadForm::FormShow() {
    const QString icon = app().g.iconsDir + "icon.ico";
    if (QFile::exists(icon)) setWindowIcon(QIcon(icon));
    setWindowTitle(LangText(QLatin1String(captionKey_)));
    lblSelectFile->setText(LangText(QLatin1String(fileLabelKey_)));
    if (chkPrintAfterDL) {
        chkPrintAfterDL->setText(LangText("FormDownloadFont_chkPrintAfterDL"));
        // Models that shut down after taking a font could not print: no test print is offered.
        const bool offered =
            !ModelInCatalogue(app().g.current.model, QStringLiteral("ShutDownAfterDownloadFont"));
        chkPrintAfterDL->setVisible(offered);
        // A hidden box is also unchecked, so it can never request printAfter.
        if (!offered) chkPrintAfterDL->setChecked(false);
    }
    idleCaption_ = LangText("FormDownloadFont_btnDownload");
    runningCaption_ = LangText("FormDownloadFont_btnDownload1");
    btnDownload->setText(running() ? runningCaption_ : idleCaption_);
    btnClose->setText(LangText("_Close"));
    ApplyLanguageFont(this);
    // Wide enough for either caption, so the button does not jump when the download starts.
    btnDownload->setMinimumWidth(std::max(btnDownload->fontMetrics().horizontalAdvance(idleCaption_),
                                          btnDownload->fontMetrics().horizontalAdvance(runningCaption_)) +
                                 24);
    fitAndCentre(this);
}

void PacketDownloadForm::Button2Click() {
    // An empty path means the picker was cancelled, and the field keeps its text.
    const QString path = app().prompts->openFile(lblSelectFile->text(), QString());
    if (!path.isEmpty()) txtFileName->setText(path);
}

void PacketDownloadForm::btnDownloadClick() {
    // While a job exists, the same button stops it.
    if (job_) {
        // Stop: between ticks the job ends at once without sending; during a tick when its packet is done.
        job_->requestStop();
        // Outside a tick, the step runs here and its result is ended at once. Inside a tick, the
        // tick's own step returns and ends the download.
        if (!inStep_) endDownload(job_->step());
        return;
    }
    PacketJob::Options o = PacketJob::Options::current(kind_);
    o.printAfter = chkPrintAfterDL && chkPrintAfterDL->isChecked();
    o.wifiModule = wifiModule_;
    // Waits may pump events because this runs on the GUI thread, and this is why inStep_ is
    // needed.
    o.pumpWaits = true;
    job_ = std::make_unique<PacketJob>(o);
    // Each packet and each second of the printer's pause shows at once; the job's waits repaint.
    job_->setProgressHandler([this] { showProgress(); });
    const Status started = job_->start(txtFileName->text());
    // The notices reported now are counted so endDownload shows only later ones. For example, one
    // notice at start plus one from finish gives mid(1), which holds just the new one.
    noticesShown_ = int(job_->notices().size());
    for (const Status& notice : job_->notices())
        Report(notice);
    if (!started) {
        // The controls were never disabled, so the dialog stays idle.
        job_.reset(); // the job has closed the port again
        Report(started);
        return;
    }
    for (QWidget* w : {static_cast<QWidget*>(txtFileName), static_cast<QWidget*>(Button2)})
        w->setEnabled(false);
    if (chkPrintAfterDL) chkPrintAfterDL->setEnabled(false);
    btnDownload->setText(runningCaption_);
    // The maximum is the packet count, so packetsSent fills the bar.
    proDLFont->setMaximum(job_->packetCount());
    showProgress();
    // The first packet goes out on the first tick, 10 ms later, not inside this click handler.
    timSend->start();
}

void PacketDownloadForm::timSendTimer() {
    // Stopping the timer at once gives one tick per step. A tick that arrives while a step is
    // still running returns and leaves the timer stopped.
    timSend->stop();
    if (!job_ || inStep_) return;
    inStep_ = true;
    const PacketJob::Step step = job_->step();
    inStep_ = false;
    showProgress();
    // Any result other than More ends the download.
    if (step == PacketJob::Step::More) {
        timSend->start();
        return;
    }
    endDownload(step);
}

void PacketDownloadForm::showProgress() {
    // This runs only while job_ exists: from the handler, after start and after each tick.
    proDLFont->setValue(job_->packetsSent());
    QString line = PacketFormats::progressText(LangText("FormDownloadFont_lblProgressInfo"), job_->totalKib(),
                                               job_->kibSent());
    // For example, 2500 ms of pause left shows as 3 seconds.
    if (const int pause = job_->pauseSeconds(); pause > 0)
        line = PacketFormats::pauseText(LangText("FormDownloadFont_lblPrinterPause"), line, pause);
    lblProgressInfo->setText(line);
}

void PacketDownloadForm::endDownload(PacketJob::Step step) {
    timSend->stop();
    if (step == PacketJob::Step::Done) {
        // finish and the notices are taken before setIdle destroys the job.
        const Status finished = job_->finish();
        const QList<Status> notices = job_->notices().mid(noticesShown_);
        setIdle();
        for (const Status& notice : notices)
            Report(notice);
        if (finished)
            ShowInfo(LangText("_DownloadSuccess"));
        else
            Report(finished);
    } else {
        // The status is copied before setIdle destroys the job.
        const Status ended = job_->status();
        setIdle();
        // A stop is shown as information, not as an error.
        if (step == PacketJob::Step::Stopped)
            ReportInfo(ended.text());
        else
            Report(ended);
    }
    // This calls QDialog::done directly so the override does not run again.
    if (closeAsked_) QDialog::done(QDialog::Rejected);
}

void PacketDownloadForm::setIdle() {
    job_.reset();
    btnDownload->setText(idleCaption_);
    txtFileName->setEnabled(true);
    Button2->setEnabled(true);
    if (chkPrintAfterDL) chkPrintAfterDL->setEnabled(true);
}

void PacketDownloadForm::done(int result) {
    // Closing stops a running job. During a tick, the close is deferred to endDownload; otherwise
    // the download is ended here before the dialog closes.
    if (job_) {
        job_->requestStop();
        if (inStep_) {
            closeAsked_ = true; // the tick ends the download, then closes the dialog
            return;
        }
        endDownload(job_->step());
    }
    QDialog::done(result);
}
