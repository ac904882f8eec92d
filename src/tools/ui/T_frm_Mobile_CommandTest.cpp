/*
 * Runs a command console against the printer: five pages of commands typed as hex or as text, sent
 * once or repeatedly, with replies shown both as hex and as text. A ConsoleEngine built on the
 * shared connection does the port work. It starts on first show, sends, reads, runs the send cycle
 * and finishes on close. The dialog keeps only widget state: the send button doubles as stop while
 * a cycle runs, and timSend drives the cycle one tick at a time with the delay the engine asks
 * for. Key filters keep hex pages and number fields to their allowed characters. FormClose stops
 * the timer and finishes the engine once, whether called from done or from the destructor.
 */
#include "tools/ui/T_frm_Mobile_CommandTest.h"

#include "main/ui/FormWidgets.h"

#include "base/AppContext.h"
#include "base/Clock.h"
#include "device/SdkResult.h"
#include "device/SharedConnection.h"
#include "diag/ConsoleHex.h"
#include "diag/MessageOps.h"
#include "diag/Prompts.h"
#include "diag/TGlobalVar.h"
#include "diag/TextHelpers.h"
#include "lang/AnsiCodec.h"
#include "lang/ui/ApplyLanguageFont.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// 1 << 20 is 1,048,576 bytes: a file of exactly that size loads, and one byte more is refused with
// _Err_FileToBig.
constexpr qint64 kMaxLoadBytes = 1 << 20; // larger files are not loaded into a page
// How long the "sent" tip stays visible after a single send, in milliseconds.
constexpr int kTipMs = 3000;

QString text(const char* key) {
    return LangText(QLatin1String(key));
}

// The keys a hexadecimal page takes: digits, A-F, a-f, blank, backspace, Enter and DEL; keys without
// text (arrows, shortcuts) pass.
bool hexKey(const QKeyEvent* e) {
    // Ctrl and Alt combinations pass, so copy, paste and other shortcuts still work in a hex page.
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return true;
    const QString t = e->text();
    if (t.isEmpty()) return true;
    for (QChar c : t) {
        const bool ok = c.isDigit() || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f') || c == u' ' ||
                        c == u'\b' || c == u'\r' || c == u'\n' || c == QChar(0x7F);
        // The code-point test rejects digits outside ASCII that isDigit accepts, such as an
        // Arabic-Indic three, so a hex page only ever holds ASCII. Enter is accepted both as
        // carriage return and as line feed.
        if (!ok || c.unicode() > 127) return false;
    }
    return true;
}
// The keys a number field takes: ASCII digits, backspace, carriage return and DEL. Keys without
// text and Ctrl or Alt combinations pass. Unlike hexKey, it tests the range '0' to '9' directly,
// so no other digits get through.
bool digitKey(const QKeyEvent* e) {
    const QString t = e->text();
    if (t.isEmpty() || (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) return true;
    for (QChar c : t)
        if (!(c >= u'0' && c <= u'9') && c != u'\b' && c != u'\r' && c != QChar(0x7F)) return false;
    return true;
}
} // namespace

T_frm_Mobile_CommandTest::T_frm_Mobile_CommandTest(QWidget* parent)
    : QDialog(parent),
      engine_(std::make_unique<ConsoleEngine>(sharedConnection(), *app().clock, sharedConnection().Port)) {
    setObjectName("T_frm_Mobile_CommandTest");
    setModal(true);
    txtLoadFileName = named<QLineEdit>(this, "txtLoadFileName");
    txtLoadFileName->setReadOnly(true);
    btnLoadFile = named<QPushButton>(this, "btnLoadFile");
    tabCommandPages = named<QTabWidget>(this, "tabCommandPages");
    // Five pages, each with its own editor in editors_. Each editor gets the dialog's key filter,
    // which applies the hex rules only while hex is chosen.
    for (int i = 0; i < 5; ++i) {
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("P%1").arg(i + 1));
        auto* box = new QVBoxLayout(page);
        box->setContentsMargins(2, 2, 2, 2);
        editors_[i] = new QPlainTextEdit(page);
        editors_[i]->setObjectName(QStringLiteral("RE%1").arg(i + 1));
        editors_[i]->installEventFilter(this);
        box->addWidget(editors_[i]);
        tabCommandPages->addTab(page, QStringLiteral("%1").arg(i + 1));
    }
    gpbDataType = named<QGroupBox>(this, "gpbDataType");
    rdoChar = named<QRadioButton>(gpbDataType, "rdoChar");
    rdoHex = named<QRadioButton>(gpbDataType, "rdoHex");
    // Hex is the initial kind; CommandChange converts the current page when the choice changes.
    rdoHex->setChecked(true);
    auto* kinds = new QHBoxLayout(gpbDataType);
    kinds->addWidget(rdoHex);
    kinds->addWidget(rdoChar);
    chkRecycle = named<QCheckBox>(this, "chkRecycle");
    txtSleepTime = named<QLineEdit>(this, "txtSleepTime");
    txtSleepTime->setMaxLength(6);
    // The interval field starts at the engine's default and stays disabled until chkRecycle is
    // ticked.
    txtSleepTime->setText(QString::number(ConsoleEngine::kDefaultIntervalMs));
    txtSleepTime->setEnabled(false);
    txtSleepTime->setMaximumWidth(80);
    txtSleepTime->installEventFilter(this);
    lblRecycleTerTime = named<QLabel>(this, "lblRecycleTerTime");
    lblRecycleTimes = named<QLabel>(this, "lblRecycleTimes");
    chkSendAndRead = named<QCheckBox>(this, "chkSendAndRead");
    txtReadLen = named<QLineEdit>(this, "txtReadLen");
    txtReadLen->setMaxLength(3);
    // The read-length field starts at the engine's largest read length.
    txtReadLen->setText(QString::number(ConsoleEngine::kMaxReadLength));
    txtReadLen->setMaximumWidth(60);
    txtReadLen->installEventFilter(this);
    lblReadDataLen = named<QLabel>(this, "lblReadDataLen");
    btnSend = named<QPushButton>(this, "btnSend");
    lblSendTip = named<QLabel>(this, "lblSendTip");
    lblSendTip->hide();
    lblReadData = named<QLabel>(this, "lblReadData");
    lblReadText = named<QLabel>(this, "lblReadText");
    txtReadData = named<QPlainTextEdit>(this, "txtReadData");
    txtReadText = named<QPlainTextEdit>(this, "txtReadText");
    for (QPlainTextEdit* e : {txtReadData, txtReadText}) {
        e->setReadOnly(true);
        // Each reply view keeps at most the engine's reply line count; the oldest lines are
        // dropped as new ones arrive.
        e->setMaximumBlockCount(ConsoleEngine::kReplyLines);
        e->setLineWrapMode(QPlainTextEdit::NoWrap);
    }
    btnReadData = named<QPushButton>(this, "btnReadData");
    btnClearCurTab = named<QPushButton>(this, "btnClearCurTab");
    btnClearAllTab = named<QPushButton>(this, "btnClearAllTab");
    btnSaveLog = named<QPushButton>(this, "btnSaveLog");
    btnClose = named<QPushButton>(this, "btnClose");
    btnMore = named<QPushButton>(this, "btnMore");
    PMenuMore = named<QMenu>(this, "PMenuMore");
    auto* test = PMenuMore->addMenu(QStringLiteral("Test"));
    test->addAction(QStringLiteral("SaveToLog"), this,
                    &T_frm_Mobile_CommandTest::mitemSendArea_SaveToLogClick);
    test->addAction(QStringLiteral("LoadFromFile"), this,
                    &T_frm_Mobile_CommandTest::mitemSendArea_LoadFromFileClick);
    btnMore->setMenu(PMenuMore);
    // The More menu with its Test actions is shown only in debug mode.
    btnMore->setVisible(app().g.debugMode);
    timSend = new QTimer(this);
    timSend->setObjectName("timSend");
    // Single-shot: each tick re-arms it with the engine's next delay, so the next exchange is
    // always timed from the end of the previous one.
    timSend->setSingleShot(true);
    timHintTip = new QTimer(this);
    timHintTip->setObjectName("timHintTip");
    // The interval is 3 s, but timHintTipTimer stops the timer at its first timeout, so the tip is
    // hidden once per send. A new send restarts the 3 s.
    timHintTip->setInterval(kTipMs);

    auto* grid = new QGridLayout(this);
    grid->addLayout(buttonRow({}, {txtLoadFileName, btnLoadFile}), 0, 0, 1, 2);
    txtLoadFileName->setMinimumWidth(360);
    grid->addWidget(tabCommandPages, 1, 0, 1, 2);
    auto* options = new QHBoxLayout;
    options->addWidget(gpbDataType);
    auto* cycle = new QGridLayout;
    cycle->addWidget(chkRecycle, 0, 0);
    cycle->addWidget(txtSleepTime, 0, 1);
    cycle->addWidget(lblRecycleTerTime, 0, 2);
    cycle->addWidget(lblRecycleTimes, 0, 3);
    cycle->addWidget(chkSendAndRead, 1, 0);
    cycle->addWidget(txtReadLen, 1, 1);
    cycle->addWidget(lblReadDataLen, 1, 2);
    cycle->setColumnStretch(4, 1);
    options->addLayout(cycle, 1);
    grid->addLayout(options, 2, 0, 1, 2);
    grid->addLayout(buttonRow({lblSendTip, btnSend}, {btnClearCurTab, btnClearAllTab}), 3, 0, 1, 2);
    grid->addWidget(lblReadData, 4, 0);
    grid->addWidget(lblReadText, 4, 1);
    grid->addWidget(txtReadData, 5, 0);
    grid->addWidget(txtReadText, 5, 1);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    grid->addLayout(buttonRow({btnReadData, btnSaveLog, btnClose}, {btnMore}), 6, 0, 1, 2);
    resize(720, 640);

    connect(btnSend, &QPushButton::clicked, this, &T_frm_Mobile_CommandTest::btnSendClick);
    connect(btnReadData, &QPushButton::clicked, this, &T_frm_Mobile_CommandTest::btnReadDataClick);
    connect(btnLoadFile, &QPushButton::clicked, this, &T_frm_Mobile_CommandTest::btnLoadFileClick);
    connect(btnClearCurTab, &QPushButton::clicked, this, &T_frm_Mobile_CommandTest::btnClearCurTabClick);
    connect(btnClearAllTab, &QPushButton::clicked, this, &T_frm_Mobile_CommandTest::btnClearAllTabClick);
    connect(btnSaveLog, &QPushButton::clicked, this, &T_frm_Mobile_CommandTest::btnSaveLogClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(rdoChar, &QRadioButton::clicked, this, &T_frm_Mobile_CommandTest::CommandChange);
    connect(rdoHex, &QRadioButton::clicked, this, &T_frm_Mobile_CommandTest::CommandChange);
    connect(chkRecycle, &QCheckBox::clicked, this, &T_frm_Mobile_CommandTest::chkRecycleClick);
    connect(txtSleepTime, &QLineEdit::editingFinished, this, &T_frm_Mobile_CommandTest::txtReadLenExit);
    connect(txtReadLen, &QLineEdit::editingFinished, this, &T_frm_Mobile_CommandTest::txtReadLenExit);
    connect(timSend, &QTimer::timeout, this, &T_frm_Mobile_CommandTest::timSendTimer);
    connect(timHintTip, &QTimer::timeout, this, &T_frm_Mobile_CommandTest::timHintTipTimer);
}

T_frm_Mobile_CommandTest::~T_frm_Mobile_CommandTest() {
    FormClose();
}

void T_frm_Mobile_CommandTest::showEvent(QShowEvent* event) {
    // On first show only, the texts and font are set before sizing and centring, so the dialog is
    // placed at its final size.
    if (!shown_) {
        InitLanguage();
        fitAndCentre(this);
    }
    QDialog::showEvent(event);
    if (shown_) return;
    shown_ = true;
    // The engine starts in the show event itself, after the base class has shown the dialog.
    FormShow();
}

void T_frm_Mobile_CommandTest::InitLanguage() {
    const QString icon = app().g.iconsDir + "icon.ico";
    if (QFile::exists(icon)) setWindowIcon(QIcon(icon));
    setWindowTitle(text("FormCommandTest_Caption"));
    btnLoadFile->setText(text("FormCommandTest_btnLoadFile"));
    for (int i = 0; i < 5; ++i)
        tabCommandPages->setTabText(i, text("FormCommandTest_P") + " " + QString::number(i + 1));
    gpbDataType->setTitle(text("FormCommandTest_gpbDataType"));
    rdoChar->setText(text("FormCommandTest_rdoChar"));
    rdoHex->setText(text("FormCommandTest_rdoHex"));
    chkRecycle->setText(text("FormCommandTest_chkRecycle"));
    lblRecycleTerTime->setText(text("FormCommandTest_lblRecycleTerTime"));
    chkSendAndRead->setText(text("FormCommandTest_chkSendAndRead"));
    lblReadDataLen->setText(text("FormCommandTest_lblReadDataLen"));
    btnSend->setText(text("FormCommandTest_btnSend1"));
    lblSendTip->setText(text("FormCommandTest_lblSendTip"));
    lblReadData->setText(text("FormCommandTest_lblReadData"));
    lblReadText->setText(text("FormCommandTest_lblReadText"));
    btnReadData->setText(text("FormCommandTest_btnReadData"));
    btnClearCurTab->setText(text("FormCommandTest_btnClearCurTab"));
    btnClearAllTab->setText(text("FormCommandTest_btnClearAllTab"));
    btnSaveLog->setText(text("FormCommandTest_btnSaveLog"));
    btnClose->setText(text("_Close"));
    btnMore->setText(QStringLiteral("Test"));
    ApplyLanguageFont(this);
}

void T_frm_Mobile_CommandTest::FormShow() {
    // The send counter starts from zero for each dialog, and its label shows it before the engine
    // starts. A start failure is shown with its code, but the dialog stays open.
    engine_->resetCounter();
    showCounter();
    const int rc = engine_->start();
    if (rc != 0) ShowError(text("_Err_CreatePrinter") + ":" + QString::number(rc));
}

void T_frm_Mobile_CommandTest::FormClose() {
    if (closed_) return;
    // The flag makes sure the engine is finished only once, though both done and the destructor
    // call here.
    closed_ = true;
    // The timer stops before the engine finishes, so no tick can reach a finished engine.
    timSend->stop();
    engine_->finish();
}

void T_frm_Mobile_CommandTest::done(int result) {
    FormClose();
    QDialog::done(result);
}

bool T_frm_Mobile_CommandTest::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Returning true swallows the key. Number fields take digitKey's keys in either mode.
        // Editors follow hexKey only while hex is chosen, and in text mode every key goes through.
        if (watched == txtSleepTime || watched == txtReadLen) return !digitKey(key);
        if (hexMode() && qobject_cast<QPlainTextEdit*>(watched)) return !hexKey(key);
    }
    return QDialog::eventFilter(watched, event);
}

QPlainTextEdit* T_frm_Mobile_CommandTest::currentEditor() const {
    // The editor of the visible tab; the index runs from 0 to 4, in the order the tabs were added.
    return editors_[tabCommandPages->currentIndex()];
}

bool T_frm_Mobile_CommandTest::hexMode() const {
    return rdoHex->isChecked();
}

int T_frm_Mobile_CommandTest::readLength() {
    // Both fields are corrected first, so the length returned is the corrected value rather than
    // the raw text.
    txtReadLenExit();
    return txtReadLen->text().toInt();
}

void T_frm_Mobile_CommandTest::showCounter() {
    // The language file trims its texts: a word in a Latin script needs its blank back.
    const QString times = text("FormCommandTest_lblRecycleTimes");
    // A text starting with a letter below U+2E80, where the CJK blocks begin, gets a blank. With a
    // counter of 5, a text starting with a Latin letter reads "5 " plus the text, while one
    // starting with a CJK ideograph is joined directly.
    const bool blank = !times.isEmpty() && times.at(0).isLetter() && times.at(0).unicode() < 0x2E80;
    lblRecycleTimes->setText(QString::number(engine_->counter()) + (blank ? " " : "") + times);
}

void T_frm_Mobile_CommandTest::appendReply(const QByteArray& reply) {
    // Each reply adds one line to each view: the hex dump and the text rendering of the same
    // bytes.
    txtReadData->appendPlainText(consoleHex(reply));
    txtReadText->appendPlainText(consoleReplyText(reply));
}

void T_frm_Mobile_CommandTest::stopCycleControls() {
    timSend->stop();
    btnSend->setText(text("FormCommandTest_btnSend1"));
    // The interval field becomes editable again only if repeat is still ticked.
    txtSleepTime->setEnabled(chkRecycle->isChecked());
}

void T_frm_Mobile_CommandTest::btnSendClick() {
    // While a cycle runs, the send button stops it instead of sending.
    if (engine_->cycling()) {
        engine_->stopCycle();
        stopCycleControls();
        return;
    }
    const QString page = currentEditor()->toPlainText();
    // An empty page sends nothing and shows nothing.
    if (page.isEmpty()) return;
    // A page that cannot be sent sends nothing: its bytes from the bad piece on would mean nothing.
    const ConsoleEngine::Buffer buffer = ConsoleEngine::buildBuffer(page, hexMode());
    if (!buffer.error.isEmpty()) {
        ShowError(buffer.error);
        return;
    }
    // Zero means no read after the write; otherwise the read length is the corrected value from
    // the field.
    const int readLen = chkSendAndRead->isChecked() ? readLength() : 0;
    if (chkRecycle->isChecked()) {
        const int rc = engine_->open();
        // Success is judged by isOpen, not by rc; rc only goes into the message.
        if (!engine_->isOpen()) {
            ShowError(text("_Err_OpenPort") + ":" + QString::number(rc));
            return;
        }
        // Corrects the interval text before it is read as a number.
        txtReadLenExit();
        engine_->startCycle(buffer.bytes, txtSleepTime->text().toInt(), readLen);
        btnSend->setText(text("FormCommandTest_btnSend2"));
        txtSleepTime->setEnabled(false);
        // With a zero delay, the first tick runs at the next pass of the event loop, after this
        // handler has returned.
        timSend->start(0);
        return;
    }
    // A single send checks its failures in order, opening first and then writing, and shows only
    // the first one.
    const ConsoleEngine::Exchange ex = engine_->send(buffer.bytes, readLen);
    if (!ex.opened) {
        ShowError(text("_Err_OpenPort") + ":" + QString::number(ex.openResult));
        return;
    }
    if (!ex.written) {
        ShowError(text("_Err_WriteData") + ":" + QString::number(ex.writeResult));
        return;
    }
    lblSendTip->show();
    timHintTip->start();
    // With no read asked for, the send ends at the tip. A read that was asked for but returned
    // nothing is an error here, unlike in btnReadDataClick.
    if (!ex.read) return;
    if (ex.reply.isEmpty())
        ShowError(text("_Err_ReadData"));
    else
        appendReply(ex.reply);
}

void T_frm_Mobile_CommandTest::timSendTimer() {
    // A timeout that arrives after the cycle has stopped does nothing.
    if (!engine_->cycling()) return;
    const ConsoleEngine::Exchange ex = engine_->tick();
    showCounter();
    // During a cycle a reply is appended only when it is not empty; an empty reply is not
    // reported.
    if (ex.read && !ex.reply.isEmpty()) appendReply(ex.reply);
    if (!engine_->cycling()) {
        // Stopped during the pause, or the write failed (the engine stopped the cycle and closed the port).
        stopCycleControls();
        // A stop by the user marks the exchange as interrupted and shows no error; only a failed
        // write does.
        if (!ex.written && !ex.interrupted)
            ShowError(text("_Err_WriteData") + ":" + QString::number(ex.writeResult));
        return;
    }
    // The next tick waits the delay the engine gives for its next exchange.
    timSend->start(engine_->nextDelay());
}

void T_frm_Mobile_CommandTest::btnReadDataClick() {
    // Reading is ignored while a cycle runs.
    if (engine_->cycling()) return;
    const ConsoleEngine::Exchange ex = engine_->read(readLength());
    if (!ex.opened) {
        ShowError(text("_Err_OpenPort") + ":" + QString::number(ex.openResult));
        return;
    }
    // An empty reply shows nothing here.
    if (!ex.reply.isEmpty()) appendReply(ex.reply);
}

void T_frm_Mobile_CommandTest::CommandChange() {
    const bool toHex = rdoHex->isChecked();
    // hexShown_ holds the form the page text is currently in, so a repeated click on the same
    // choice changes nothing.
    if (toHex == hexShown_) return;
    QPlainTextEdit* editor = currentEditor();
    // Only the current page is converted; the other pages keep the text they had.
    const PageConversion c =
        toHex ? textPageToHex(editor->toPlainText()) : hexPageToText(editor->toPlainText());
    if (!c.ok) {
        ShowError(c.error);
        // The page keeps its form, and so does the choice.
        (hexShown_ ? rdoHex : rdoChar)->setChecked(true);
        return;
    }
    hexShown_ = toHex;
    editor->setPlainText(c.text);
}

void T_frm_Mobile_CommandTest::btnLoadFileClick() {
    const QString path = app().prompts->openFile(text("FormCommandTest_btnLoadFile"), QString());
    if (path.isEmpty()) return;
    const QFileInfo info(path);
    if (info.size() > kMaxLoadBytes) {
        ShowError(text("_Err_FileToBig"));
        return;
    }
    QString error;
    QString page;
    // The file is loaded in the current page's form. In hex mode its bytes become a hex dump; in
    // text mode its lines are joined with newlines.
    if (hexMode()) {
        const auto bytes = fileToBytes(path);
        if (!bytes)
            error = QStringLiteral("%1: cannot be read").arg(path);
        else
            page = consoleHex(*bytes);
    } else {
        page = textFileToList(path, &error).join(QStringLiteral("\n"));
    }
    if (!error.isEmpty()) {
        // A read error is shown without a title or icon, and the file name and the page stay as
        // they were.
        app().prompts->message(QString(), error, Prompts::Icon::None);
        return;
    }
    txtLoadFileName->setText(path);
    // Only the current page is replaced, and the file name is recorded only after a successful
    // load.
    currentEditor()->setPlainText(page);
}

void T_frm_Mobile_CommandTest::btnClearCurTabClick() {
    // Clearing the current page also clears both reply views.
    currentEditor()->clear();
    txtReadData->clear();
    txtReadText->clear();
}

void T_frm_Mobile_CommandTest::btnClearAllTabClick() {
    for (QPlainTextEdit* e : editors_)
        e->clear();
    txtReadData->clear();
    txtReadText->clear();
    // Clearing all pages also forgets the loaded file name.
    txtLoadFileName->clear();
}

void T_frm_Mobile_CommandTest::btnSaveLogClick() {
    const QString path = app().prompts->saveFile(text("FormCommandTest_btnSaveLog"), QStringLiteral("*.txt"));
    if (path.isEmpty()) return;
    QString error;
    // The log is kept by the engine; the dialog only picks the path and shows a failure together
    // with it.
    if (!engine_->saveLog(path, &error)) ShowError(path + ": " + error);
}

void T_frm_Mobile_CommandTest::chkRecycleClick() {
    // The interval can be edited only while repeat is ticked and no cycle is running.
    txtSleepTime->setEnabled(chkRecycle->isChecked() && !engine_->cycling());
}

void T_frm_Mobile_CommandTest::txtReadLenExit() {
    // Corrects both fields whichever one finished editing, since both editingFinished signals lead
    // here.
    txtSleepTime->setText(QString::number(ConsoleEngine::correctedInterval(txtSleepTime->text())));
    txtReadLen->setText(QString::number(ConsoleEngine::correctedReadLength(txtReadLen->text())));
}

void T_frm_Mobile_CommandTest::timHintTipTimer() {
    lblSendTip->hide();
    timHintTip->stop();
}

void T_frm_Mobile_CommandTest::mitemSendArea_SaveToLogClick() {
    // Always logs page 1, whatever tab is current, behind a fixed prefix, and only when the global
    // variable object exists.
    if (app().globalVar) app().globalVar->log(QStringLiteral("数据发送区数据:") + editors_[0]->toPlainText());
}

void T_frm_Mobile_CommandTest::mitemSendArea_LoadFromFileClick() {
    // Runs only in debug mode with a preset file named. The file's lines are appended to page 1
    // without clearing it.
    if (!app().g.debugMode || !app().globalVar || app().globalVar->sendAreaPresetFile.isEmpty()) return;
    for (const QString& line : textFileToList(app().globalVar->sendAreaPresetFile))
        editors_[0]->appendPlainText(line);
}
