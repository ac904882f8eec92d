/*
 * Manages the vector fonts stored in the printer. It lists the stored fonts with the free space,
 * deletes one font or all of them, test-prints the selected font with typed text, and downloads a
 * .ttf or .prtf file. Short exchanges run inside held(), which keeps the shared connection open
 * around them. A download gives the port to a PacketJob stepped on a TDLThread; the dialog polls
 * the job's counters with timProgress and disables the other port buttons. The end of a download
 * arrives either as the thread's queued finished signal or through waitForDownload. Both lead to
 * downloadEnded, which cleans up once, because thread_ is null after the first call. thread_ is
 * non-null only while job_ is in use.
 */
#include "downloads/ui/TfrmDLF.h"

#include "main/ui/FormWidgets.h"

#include "base/AppContext.h"
#include "catalogue/Catalogue.h"
#include "device/SharedConnection.h"
#include "diag/MessageOps.h"
#include "diag/Prompts.h"
#include "diag/Reporter.h"
#include "diag/TextHelpers.h"
#include "downloads/PacketFormats.h"
#include "downloads/PacketJob.h"
#include "downloads/ui/TDLThread.h"
#include "lang/AnsiCodec.h"
#include "lang/PrintableText.h"
#include "lang/ui/ApplyLanguageFont.h"
#include "tools/TestPrintBytes.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

using VectorFonts::Font;
using VectorFonts::Storage;

namespace {
// How often, in milliseconds, the bar and the KiB label are refreshed from the job during a
// download.
constexpr int kProgressTickMs = 20;
// The test text is cut to this many characters by the textChanged handler.
constexpr int kMaxTestText = 255;
// On this model, clicking a font leaves the test controls as they are.
const char* const kRk25 = "KV-RK25";

// True for language values 1 and 4. lvFontsClick uses it to enable the test button for models
// without the RK25_FontPrint catalogue entry.
bool tsplOrZpl(int language) {
    return language == 1 || language == 4;
}

// Runs body with the port held open, as list, space, delete and test do; false when it could not open.
template <typename F> bool held(F body) {
    SharedConnection& shared = sharedConnection();
    // If the connection cannot be held, the failure is reported and body never runs. The return
    // value reflects only the hold, not body's own errors.
    if (const Status opened = shared.LibTryHoldOpen(); !opened) {
        Report(opened);
        return false;
    }
    body();
    shared.LibEndHold();
    return true;
}
} // namespace

// Creates and lays out the widgets and connects the slots. The texts, the paper width and the
// first read of the list come in FormShow.
TfrmDLF::TfrmDLF(QWidget* parent) : QDialog(parent) {
    setObjectName("TfrmDLF");
    setModal(true);
    lblCarPosi = named<QLabel>(this, "lblCarPosi");
    cmbFontID = fittedList(this, "cmbFontID");
    lblSpace_Font = named<QLabel>(this, "lblSpace_Font");
    lvFonts = named<QTreeWidget>(this, "lvFonts");
    lvFonts->setColumnCount(2);
    lvFonts->setRootIsDecorated(false);
    lvFonts->setMinimumSize(360, 160);
    lvFonts->header()->setStretchLastSection(true);
    lblSelectFont = named<QLabel>(this, "lblSelectFont");
    txtFilePath_F = named<QLineEdit>(this, "txtFilePath_F");
    txtFilePath_F->setReadOnly(true);
    Button2 = named<QPushButton>(this, "Button2");
    Button2->setText(QStringLiteral("..."));
    btnDLFont = named<QPushButton>(this, "btnDLFont");
    lblProgressInfo_F = named<QLabel>(this, "lblProgressInfo_F");
    Label1 = named<QLabel>(this, "Label1");
    Label2 = named<QLabel>(this, "Label2");
    proDLFont = named<QProgressBar>(this, "proDLFont");
    proDLFont->setTextVisible(false);
    btnReadFont = named<QPushButton>(this, "btnReadFont");
    btnDeleteCurFont = named<QPushButton>(this, "btnDeleteCurFont");
    btnDeleteAllFont = named<QPushButton>(this, "btnDeleteAllFont");
    lblTestTextF = named<QLabel>(this, "lblTestTextF");
    rtTestText = named<QPlainTextEdit>(this, "rtTestText");
    rtTestText->setFixedHeight(60);
    btnTestFont = named<QPushButton>(this, "btnTestFont");
    lblPrintableWidth = named<QLabel>(this, "lblPrintableWidth");
    lblPrintableHeight = named<QLabel>(this, "lblPrintableHeight");
    lblMultiple1 = named<QLabel>(this, "lblMultiple1");
    lblMultiple2 = named<QLabel>(this, "lblMultiple2");
    txtPrintableWidth = named<QLineEdit>(this, "txtPrintableWidth");
    txtPrintableHeigh = named<QLineEdit>(this, "txtPrintableHeigh");
    // The size fields start at 30 and accept at most three digits. Their editingFinished handlers
    // correct the value into range.
    for (QLineEdit* e : {txtPrintableWidth, txtPrintableHeigh}) {
        e->setText(QStringLiteral("30"));
        e->setMaxLength(3);
        e->setFixedWidth(50);
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    }
    timProgress = named<QTimer>(this, "timProgress");
    timProgress->setInterval(kProgressTickMs);

    auto* storage = new QHBoxLayout;
    storage->addWidget(lblCarPosi);
    storage->addWidget(cmbFontID);
    storage->addStretch(1);
    storage->addWidget(lblSpace_Font);
    auto* listButtons = new QVBoxLayout;
    for (QPushButton* b : {btnReadFont, btnDeleteCurFont, btnDeleteAllFont})
        listButtons->addWidget(b);
    listButtons->addStretch(1);
    auto* list = new QHBoxLayout;
    list->addWidget(lvFonts, 1);
    list->addLayout(listButtons);
    auto* file = new QHBoxLayout;
    file->addWidget(lblSelectFont);
    file->addWidget(txtFilePath_F, 1);
    file->addWidget(Button2);
    file->addWidget(btnDLFont);
    progressRow_ = new QWidget(this);
    auto* progress = new QHBoxLayout(progressRow_);
    progress->setContentsMargins(0, 0, 0, 0);
    progress->addWidget(lblProgressInfo_F);
    progress->addWidget(Label1);
    progress->addWidget(Label2);
    progress->addWidget(proDLFont, 1);
    auto* size = new QHBoxLayout;
    size->addWidget(lblPrintableWidth);
    size->addLayout(withNote(txtPrintableWidth, lblMultiple1));
    size->addSpacing(12);
    size->addWidget(lblPrintableHeight);
    size->addLayout(withNote(txtPrintableHeigh, lblMultiple2));
    size->addStretch(1);
    auto* test = new QHBoxLayout;
    test->addWidget(rtTestText, 1);
    test->addWidget(btnTestFont, 0, Qt::AlignTop);
    auto* main = new QVBoxLayout(this);
    main->addLayout(storage);
    main->addLayout(list, 1);
    main->addLayout(file);
    main->addWidget(progressRow_);
    main->addWidget(lblTestTextF);
    main->addLayout(test);
    main->addLayout(size);
    // The progress row is hidden until a download starts.
    setProgressShown(false);

    connect(Button2, &QPushButton::clicked, this, &TfrmDLF::Button2Click);
    connect(btnDLFont, &QPushButton::clicked, this, &TfrmDLF::btnDLFontClick);
    connect(btnReadFont, &QPushButton::clicked, this, &TfrmDLF::btnReadFontClick);
    connect(btnDeleteCurFont, &QPushButton::clicked, this, &TfrmDLF::btnDeleteCurFontClick);
    connect(btnDeleteAllFont, &QPushButton::clicked, this, &TfrmDLF::btnDeleteAllFontClick);
    connect(btnTestFont, &QPushButton::clicked, this, &TfrmDLF::btnTestFontClick);
    connect(lvFonts, &QTreeWidget::itemClicked, this, &TfrmDLF::lvFontsClick);
    // activated is emitted only on a user's choice, not on the setCurrentIndex call in FormShow.
    connect(cmbFontID, &QComboBox::activated, this, &TfrmDLF::cmbFontIDChange);
    connect(timProgress, &QTimer::timeout, this, &TfrmDLF::timProgressTimer);
    // Setting the shortened text emits textChanged again, but it is then at the limit, so the
    // handler stops. Pasting 300 characters keeps the first 255, with the cursor at the end.
    connect(rtTestText, &QPlainTextEdit::textChanged, this, [this] {
        if (rtTestText->toPlainText().size() > kMaxTestText) {
            QString t = rtTestText->toPlainText().left(kMaxTestText);
            rtTestText->setPlainText(t);
            rtTestText->moveCursor(QTextCursor::End);
        }
    });
    connect(txtPrintableWidth, &QLineEdit::editingFinished, this, [this] {
        // correctedWidth bounds the value by the paper width read in FormShow.
        txtPrintableWidth->setText(
            QString::number(TestPrintBytes::correctedWidth(txtPrintableWidth->text(), paperWidth_)));
    });
    connect(txtPrintableHeigh, &QLineEdit::editingFinished, this, [this] {
        txtPrintableHeigh->setText(
            QString::number(TestPrintBytes::correctedHeight(txtPrintableHeigh->text())));
    });
}

TfrmDLF::~TfrmDLF() {
    if (thread_) {
        job_->requestStop();
        thread_->wait();
    }
}

void TfrmDLF::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shown_) return;
    shown_ = true;
    FormShow();
}

void TfrmDLF::FormShow() {
    const CurrentPrinter& cur = app().g.current;
    setWindowTitle(LangText("FormDLF_Caption"));
    lblCarPosi->setText(LangText("FormDLFile_lblCarPosi"));
    cmbFontID->clear();
    cmbFontID->addItems({LangText("FormDLFile_cmbLakeBoart1"), LangText("FormDLFile_cmbLakeBoart2")});
    cmbFontID->setCurrentIndex(1); // downloads always go to the second storage
    // The combo is disabled, so the storage stays on index 1.
    cmbFontID->setEnabled(false);
    lvFonts->setHeaderLabels({LangText("FormDLF_lvFontsItem0"), LangText("FormDLF_lvFontsItem1")});
    lblSelectFont->setText(LangText("FormDLF_lblSelectFont"));
    btnDLFont->setText(LangText("msgDL"));
    lblProgressInfo_F->setText(LangText("FormDLF_ProgressInfo"));
    lblTestTextF->setText(LangText("FormDLF_lblTestTextF"));
    btnDeleteCurFont->setText(LangText("FormDLF_btnDeleteCurFont"));
    btnDeleteAllFont->setText(LangText("FormDLF_btnDeleteAllFont"));
    btnTestFont->setText(LangText("FormDLF_btnTestFont"));
    btnReadFont->setText(LangText("FormDLF_btnReadFont"));
    lblPrintableWidth->setText(LangText("FormPrintTextLabel_lblPrintableWidth"));
    lblPrintableHeight->setText(LangText("FormPrintTextLabel_lblPrintableHeight"));
    // For example, a paper width of 80 makes the width note read "(10-80)mm".
    paperWidth_ = PaperWidthFor(cur.model, app().g.debugMode);
    lblMultiple1->setText(QStringLiteral("(10-*)mm").replace('*', QString::number(paperWidth_)));
    lblMultiple2->setText(QStringLiteral("(10-210)mm"));
    // The printable size fields appear only for language value 1.
    const bool tspl = cur.language == 1;
    for (QWidget* w : std::initializer_list<QWidget*>{lblPrintableWidth, lblPrintableHeight, lblMultiple1,
                                                      lblMultiple2, txtPrintableWidth, txtPrintableHeigh})
        w->setVisible(tspl);
    const bool offered = VectorFonts::testPrintOffered(cur.model, cur.language);
    rtTestText->setEnabled(offered);
    btnTestFont->setEnabled(offered);
    ApplyLanguageFont(this);
    fitAndCentre(this);
    // Reads the stored fonts and the free space on opening. If the port cannot be held, the
    // failure is reported and the list stays empty.
    held([this] { readListAndSpace(); });
}

void TfrmDLF::setProgressShown(bool shown) {
    progressRow_->setVisible(shown);
}

void TfrmDLF::warn(const QString& text) {
    app().prompts->message(LangText("_MSG_Title_Warn"), text, Prompts::Icon::Warning);
}

Storage TfrmDLF::selectedStorage() const {
    // Index 0 gives R and any other index gives E. While the combo stays disabled on index 1, the
    // result is E.
    return cmbFontID->currentIndex() == 0 ? Storage::R : Storage::E;
}

const Font* TfrmDLF::selectedFont() const {
    const QTreeWidgetItem* item = lvFonts->currentItem();
    // A current item that is not selected counts as no choice.
    if (!item || !item->isSelected()) return nullptr;
    const int row = lvFonts->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item));
    // fillList builds the rows in fonts_ order, so the row index finds the font. The pointer into
    // fonts_ is valid only until the next fillList, so callers that read the list again copy the
    // font first.
    return row >= 0 && row < fonts_.size() ? &fonts_[row] : nullptr;
}

void TfrmDLF::fillList(const QList<Font>& fonts) {
    fonts_ = fonts;
    lvFonts->clear();
    for (const Font& f : fonts_)
        new QTreeWidgetItem(
            lvFonts, {cmbFontID->itemText(f.storage == Storage::R ? 0 : 1), PrintableText::escaped(f.name)});
    lvFonts->resizeColumnToContents(0);
}

void TfrmDLF::readSpace() {
    const VectorFonts::Space space = VectorFonts::readSpace(selectedStorage());
    // An unknown answer keeps the previous freeSpace_ and label.
    if (!space.known) return;
    freeSpace_ = space.free;
    lblSpace_Font->setText(VectorFonts::spaceText(LangText("FormDLF_SpaceInfo"), space));
}

void TfrmDLF::readListAndSpace() {
    // No reply leaves the list empty, as an empty reply does.
    fillList(VectorFonts::readList().value_or(QList<Font>{}));
    readSpace();
}

void TfrmDLF::Button2Click() {
    const QString path = app().prompts->openFile(LangText("FormDLF_lblSelectFont"),
                                                 QStringLiteral("*.ttf,*.prtf (*.ttf *.prtf)"));
    if (path.isEmpty()) return;
    // The file name is checked against the current model. A rejected file is reported and the
    // previous path stays.
    const Status named = VectorFonts::checkFileName(QFileInfo(path).fileName(), app().g.current.model);
    if (!named) {
        Report(named);
        return;
    }
    txtFilePath_F->setText(path);
}

// Disables the buttons that use the port, plus the browse button, while a download runs. When
// idle, the test button follows testPrintOffered instead of simply being enabled.
void TfrmDLF::setBusy(bool busy) {
    for (QWidget* w : std::initializer_list<QWidget*>{btnReadFont, btnDeleteCurFont, btnDeleteAllFont,
                                                      btnTestFont, Button2})
        w->setEnabled(!busy);
    if (!busy) {
        const CurrentPrinter& cur = app().g.current;
        btnTestFont->setEnabled(VectorFonts::testPrintOffered(cur.model, cur.language));
    }
}

void TfrmDLF::btnDLFontClick() {
    // A second click while the thread runs cancels the download.
    if (thread_) {
        // Cancel: the caption turns back now; the buttons wait for the thread.
        job_->requestStop();
        btnDLFont->setText(LangText("msgDL"));
        // The button stays disabled until downloadEnded re-enables it, so no new download can
        // start before the thread returns.
        btnDLFont->setEnabled(false);
        return;
    }
    // Without a chosen file nothing happens.
    if (txtFilePath_F->text().isEmpty()) return;
    PacketJob::Options o = PacketJob::Options::current(PacketJob::Kind::VectorFont);
    // The free space from the last read lets start() refuse a file that does not fit. That refusal
    // is shown as a plain warning; other start failures are reported.
    o.freeSpace = freeSpace_;
    job_ = std::make_unique<PacketJob>(o);
    const Status started = job_->start(txtFilePath_F->text());
    if (!started) {
        // The error is read before the job is dropped.
        const bool full = job_->error() == PacketJob::Error::NoSpace;
        job_.reset();
        if (full)
            warn(started.text());
        else
            Report(started);
        return;
    }
    // The bar counts packets. Label1 shows the KiB sent, and Label2 shows the total KiB put in
    // place of {1}.
    proDLFont->setMaximum(job_->packetCount());
    proDLFont->setValue(0);
    Label1->setText(QStringLiteral("0"));
    Label2->setText(
        LangText("FormDLF_DLI2").replace(QStringLiteral("{1}"), QString::number(job_->totalKib())));
    setProgressShown(true);
    btnDLFont->setText(LangText("msgCC"));
    setBusy(true);
    thread_ = new TDLThread(*job_, this);
    // The end of this download only: a late event of an earlier one (already shown by waitForDownload)
    // must not wait on the next.
    const TDLThread* sender = thread_;
    connect(
        thread_, &QThread::finished, this,
        [this, sender] {
            if (thread_ == sender) downloadEnded();
        },
        Qt::QueuedConnection);
    thread_->start();
    // Polling starts only after the thread does, and stops in downloadEnded.
    timProgress->start();
}

void TfrmDLF::timProgressTimer() {
    if (!job_) return;
    // Reads the job's counters while the thread is still stepping it.
    proDLFont->setValue(job_->packetsSent());
    Label1->setText(QString::number(job_->kibSent()));
}

// Blocks until the thread returns, then handles the end at once. The queued finished event that
// comes later fails the sender check.
void TfrmDLF::waitForDownload() {
    if (!thread_) return;
    thread_->wait();
    downloadEnded();
}

void TfrmDLF::downloadEnded() {
    if (!thread_) return; // already shown (waitForDownload)
    // Waiting makes sure run() has returned before its result is read, since finished can arrive
    // first.
    thread_->wait();
    const PacketJob::Step step = thread_->result();
    thread_->deleteLater(); // its finished event may still be queued
    thread_ = nullptr;
    timProgress->stop();
    // One last poll before the job is dropped, so the bar and the label show the final counts.
    timProgressTimer();
    // The status is read before the job is dropped.
    const Status ended = job_->status();
    job_.reset();
    btnDLFont->setText(LangText("msgDL"));
    btnDLFont->setEnabled(true);
    setBusy(false);
    switch (step) {
    case PacketJob::Step::Done:
        // After a success the list and space are read again, so the new font shows.
        held([this] { readListAndSpace(); });
        ShowInfo(LangText("_DownloadSuccess"));
        break;
    case PacketJob::Step::Stopped:
        // A stop is shown as information, with the job's own text.
        ReportInfo(ended.text());
        break;
    default:
        // Any other step is reported as a failure.
        Report(ended);
    }
}

void TfrmDLF::btnReadFontClick() {
    held([this] { readListAndSpace(); });
}

void TfrmDLF::cmbFontIDChange() {
    held([this] { readSpace(); });
}

void TfrmDLF::btnDeleteCurFontClick() {
    const Font* font = selectedFont();
    if (!font) {
        warn(LangText("msgSF"));
        return;
    }
    // Copied because readListAndSpace replaces fonts_, which the pointer points into.
    const Font target = *font;
    held([&] {
        VectorFonts::deleteFont(target);
        // Whether or not "OK" came, the printer's own list says what is left.
        readListAndSpace();
    });
}

void TfrmDLF::btnDeleteAllFontClick() {
    // A copy, because the reads inside held replace fonts_. Its count is put in place of {0} in
    // the question.
    const QList<Font> targets = fonts_;
    // Every stored font goes in one click: the user confirms first (Cancel is the default).
    if (targets.isEmpty() ||
        !AskOkCancel(
            LangText("FormDLF_DelAllAsk").replace(QLatin1String("{0}"), QString::number(targets.size()))))
        return;
    held([&] {
        // The fonts are deleted in list order without checking each result; the list is read again
        // once, at the end.
        for (const Font& f : targets)
            VectorFonts::deleteFont(f);
        readListAndSpace();
    });
}

void TfrmDLF::lvFontsClick() {
    const CurrentPrinter& cur = app().g.current;
    if (cur.model == QLatin1String(kRk25)) return;
    // Enabled when a font is selected. For models without the RK25_FontPrint catalogue entry the
    // language check then overrides this; otherwise the test text is enabled.
    btnTestFont->setEnabled(selectedFont() != nullptr);
    if (!ModelInCatalogue(cur.model, QStringLiteral("RK25_FontPrint")))
        btnTestFont->setEnabled(tsplOrZpl(cur.language));
    else
        rtTestText->setEnabled(true);
}

void TfrmDLF::btnTestFontClick() {
    const Font* font = selectedFont();
    if (!font) {
        warn(LangText("msgSF"));
        return;
    }
    const CurrentPrinter& cur = app().g.current;
    // The size values are corrected again here, because editingFinished may not have fired for the
    // last edit.
    const int width = TestPrintBytes::correctedWidth(txtPrintableWidth->text(), paperWidth_);
    const int height = TestPrintBytes::correctedHeight(txtPrintableHeigh->text());
    const QString block =
        VectorFonts::testPrintText(cur.model, cur.language, *font, rtTestText->toPlainText(), width, height);
    const int codePage = AnsiCodec::codePage();
    // If any character cannot be encoded in the current ANSI code page, codePageCheck's message is
    // shown and nothing is sent.
    const AnsiCodec::Encoded bytes = AnsiCodec::encodeChecked(block, codePage);
    if (!bytes.ok()) {
        ShowError(codePageCheck(LangText("FormDLF_lblTestTextF"), block, codePage));
        return;
    }
    held([&] {
        SharedConnection& shared = sharedConnection();
        // A non-zero return from LibWrite is a failure, reported with the connection's last error.
        if (shared.LibWrite(reinterpret_cast<const unsigned char*>(bytes.bytes.constData()),
                            int(bytes.bytes.size())) != 0)
            Report(Status::failure(QStringLiteral("_Err_WriteData")).withDetail(shared.LibLastError()));
    });
}

void TfrmDLF::done(int result) {
    if (thread_) {
        // Closing cancels and waits: the packet in flight ends whole, the connection is released.
        job_->requestStop();
        // Blocks the GUI until the thread returns and shows the outcome before the dialog closes.
        waitForDownload();
    }
    QDialog::done(result);
}
