/*
 * Runs a key form. The constructor builds the pages, rows, notes and buttons from the form's table
 * and layout. The first showEvent sets the texts, checks the model and starts a short timer that
 * triggers the first read. readAll reads through a ParamRunner over the KeyOps from makeOps, shows
 * the values and takes the shown state. collect compares the controls against that state and the
 * values read to build what to write, and setClicked writes it and reports the outcome. read_
 * holds the last values read or written, and reading_ keeps the list handlers from reacting to the
 * form's own updates.
 */
#include "params/ui/KeyParamForm.h"

#include "main/ui/FormWidgets.h"

#include "app/TOrvaVar.h"
#include "base/AppContext.h"
#include "base/Clock.h"
#include "device/SharedConnection.h"
#include "device/TDevBasePrt.h"
#include "device/TDevNewPrt.h"
#include "diag/MessageOps.h"
#include "diag/Reporter.h"
#include "diag/ui/ControlLooks.h"
#include "lang/ui/ApplyLanguageFont.h"
#include "params/BlockFormChecks.h"
#include "params/FormContextNow.h"
#include "params/KeyFormTables.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int kReadDelayMs = 10;     // the read waits until the window has been painted
constexpr int kStatusShownMs = 5000; // the read's end stays in the status bar this long
constexpr int kRefusedCloseMs = 100; // a refused form closes itself after this
constexpr auto kPinRow = "bt.pin";
constexpr auto kStateRow = "bt.state";
constexpr auto kPairingRow = "bt.simple_pairing";
constexpr auto kCodepageRow = "text.codepage";
constexpr auto kCommandSetRow = "printer.command_set";

// A negative value clears the selection. A value that no item carries also gives -1 from findData,
// so the list then shows nothing selected.
void selectValue(QComboBox* list, int value) {
    list->setCurrentIndex(value < 0 ? -1 : list->findData(qint64(value)));
}
} // namespace

KeyParamForm::KeyParamForm(const ParamTable& table, const KeyFormLayout& layout, QWidget* parent)
    : QDialog(parent), table_(table), layout_(layout), ctx_(formContextNow()), controls_(ctx_) {
    setObjectName(table.formClass);
    setModal(true);
    auto* main = new QVBoxLayout(this);
    // Only the first page's name is checked. When it is empty, that page's rows go straight onto
    // the dialog and any further pages are not built.
    if (layout.pages.front().name.isEmpty()) {
        main->addLayout(buildPage(layout.pages.front(), this));
    } else {
        auto* pages = named<QTabWidget>(this, "pagecA");
        for (const KeyFormLayout::Page& page : layout.pages) {
            // A hidden page is parented to the dialog rather than the tab widget and is never
            // added as a tab, so its controls exist but are not shown.
            auto* w = new QWidget(page.hidden ? static_cast<QWidget*>(this) : pages);
            w->setObjectName(page.name);
            w->setLayout(buildPage(page, w));
            if (page.hidden)
                w->hide();
            else
                pages->addTab(w, QString());
        }
        main->addWidget(pages);
    }
    // In ReadWrite forms the two button fields change roles: btnSet is the Write button, and
    // btnClose is the Read button, which reads again instead of closing.
    const bool readWrite = layout.buttons == KeyFormLayout::Buttons::ReadWrite;
    btnSet = named<QPushButton>(this, readWrite ? "btnWrite" : "btnSet");
    btnClose = named<QPushButton>(this, readWrite ? "btnRead" : "btnClose");
    QList<QWidget*> left;
    if (layout.debugReadButton) {
        btnGet = named<QPushButton>(this, "btnGet");
        btnGet->setVisible(app().g.debugMode);
        connect(btnGet, &QPushButton::clicked, this, &KeyParamForm::readAll);
        left << btnGet;
    }
    if (layout.restoreButton) {
        btnRestore = named<QPushButton>(this, "btnBTRestoreFactorySetting");
        connect(btnRestore, &QPushButton::clicked, this, &KeyParamForm::restoreBluetooth);
        left << btnRestore;
    }
    auto* buttons = buttonRow(readWrite ? std::initializer_list<QWidget*>{btnClose, btnSet}
                                        : std::initializer_list<QWidget*>{btnSet, btnClose});
    // Each extra button is inserted at index 0, so the last one added ends up first: with both
    // present, the restore button sits to the left of the debug read button.
    for (QWidget* w : left)
        buttons->insertWidget(0, w);
    main->addLayout(buttons);
    connect(btnSet, &QPushButton::clicked, this, &KeyParamForm::setClicked);
    if (readWrite)
        connect(btnClose, &QPushButton::clicked, this, &KeyParamForm::readAll);
    else
        connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    if (layout.statusBar) {
        status_ = named<QStatusBar>(this, "StatusBarA");
        status_->setSizeGripEnabled(false);
        main->addWidget(status_);
    }
    // Single-shot, so the start in showEvent gives exactly one read shortly after the window
    // appears.
    readTimer_ = new QTimer(this);
    readTimer_->setObjectName("tmRead");
    readTimer_->setSingleShot(true);
    readTimer_->setInterval(kReadDelayMs);
    connect(readTimer_, &QTimer::timeout, this, &KeyParamForm::readAll);
    statusTimer_ = new QTimer(this);
    statusTimer_->setObjectName("tmStatus");
    statusTimer_->setSingleShot(true);
    statusTimer_->setInterval(kStatusShownMs);
    // Clears the status bar once the read's end text has been shown for its time.
    connect(statusTimer_, &QTimer::timeout, this, [this] { setStatus({}); });
}

KeyParamForm::~KeyParamForm() = default;

// Builds one page's grid. Column 0 holds each row's label; column 1 holds a line with the control,
// any code-page buttons and the note. Rows missing from the table are skipped. With a group key,
// the grid goes into a group box inside a new vertical layout, that layout is returned instead of
// the grid, and the controls are parented to the box.
QLayout* KeyParamForm::buildPage(const KeyFormLayout::Page& page, QWidget* on) {
    auto* grid = new QGridLayout;
    QLayout* outer = grid;
    if (!page.groupKey.isEmpty()) {
        auto* box = new QGroupBox(on);
        // initLanguage reads captionKey back to set the box title in the current language.
        box->setObjectName(QStringLiteral("gpb_") + page.name);
        box->setProperty("captionKey", page.groupKey);
        box->setLayout(grid);
        outer = new QVBoxLayout;
        outer->addWidget(box);
        on = box;
    }
    int r = 0;
    for (const QString& name : page.rows) {
        const ParamRow* row = table_.row(name);
        if (!row) continue;
        controls_.build(*row, on);
        QWidget* control = controls_.control(name);
        auto* note = new QLabel(on);
        // Notes are named after the row's control name, not after its NAME.
        note->setObjectName(QStringLiteral("note_") + row->control);
        notes_.insert(name, note);
        auto* line = new QHBoxLayout;
        line->addWidget(control);
        // The buttons are laid out for both Inert and Active, but only Active connects them to the
        // code-page read and write.
        if (name == QLatin1String(kCodepageRow) && layout_.codepage != KeyFormLayout::CodepageButtons::None) {
            btnGetCodepage = named<QPushButton>(on, "btnGetCodepage");
            btnSetCodepage = named<QPushButton>(on, "btnSetCodepage");
            btnGetCodepage->setText(QStringLiteral("↺"));
            btnSetCodepage->setText(QStringLiteral("√"));
            for (QPushButton* b : {btnGetCodepage, btnSetCodepage}) {
                b->setMaximumWidth(32);
                line->addWidget(b);
            }
            if (layout_.codepage == KeyFormLayout::CodepageButtons::Active) {
                connect(btnGetCodepage, &QPushButton::clicked, this, &KeyParamForm::readCodepage);
                connect(btnSetCodepage, &QPushButton::clicked, this, &KeyParamForm::writeCodepage);
            }
        }
        // The code page's long list and its buttons take the row; its note goes below, wrapped, so a
        // narrow form never draws one over the other.
        const bool noteBelow = name == QLatin1String(kCodepageRow);
        if (!noteBelow) line->addWidget(note);
        line->addStretch(1);
        if (QLabel* label = controls_.label(name)) grid->addWidget(label, r, 0);
        grid->addLayout(line, r, 1);
        ++r;
        if (noteBelow) {
            // Its items come after the form is laid out: it reserves room for them from the start and
            // still grows to its longest item once they are there.
            if (auto* list = qobject_cast<QComboBox*>(control)) list->setMinimumContentsLength(24);
            note->setWordWrap(true);
            grid->addWidget(note, r++, 1);
        }
        if (auto* list = qobject_cast<QComboBox*>(control))
            connect(list, &QComboBox::currentIndexChanged, this, [this, name] { onListChanged(name); });
        // Clamping is hooked only to number edits, and only when the layout asks for it.
        if (auto* edit = qobject_cast<QLineEdit*>(control);
            edit && layout_.clampOnExit && row->kind == ControlKind::NumberEdit)
            connect(edit, &QLineEdit::editingFinished, this, [this, row] { clampNumber(*row); });
    }
    grid->setColumnStretch(1, 1);
    // The stretch row after the last row keeps the rows packed at the top.
    grid->setRowStretch(r, 1);
    return outer;
}

// Sets every text in the current language, together with each control's locked or editable state.
// It runs from the first showEvent, before any read.
void KeyParamForm::initLanguage() {
    setWindowTitle(LangText("_ParaSet"));
    // Tab captions are matched by object name, because hidden pages are not tabs and so tab index
    // and page index can differ.
    if (auto* pages = findChild<QTabWidget*>("pagecA"))
        for (int i = 0; i < pages->count(); ++i)
            for (const KeyFormLayout::Page& p : layout_.pages)
                if (p.name == pages->widget(i)->objectName()) pages->setTabText(i, ctx_.textOf(p.captionKey));
    for (QGroupBox* box : findChildren<QGroupBox*>())
        box->setTitle(ctx_.textOf(box->property("captionKey").toString()));
    controls_.setTexts();
    for (const ParamRow* row : controls_.rows()) {
        notes_.value(row->name)->setText(layout_.note ? layout_.note(row->name, ctx_) : QString());
        // A row is locked when its readOnly function exists and returns a non-empty text. Locked
        // edits get the read-only look; other locked controls are disabled.
        const bool locked = row->readOnly && !row->readOnly(ctx_).isEmpty();
        if (auto* edit = qobject_cast<QLineEdit*>(controls_.control(row->name)))
            locked ? setReadOnlyLook(edit) : setEditableLook(edit);
        else
            controls_.control(row->name)->setEnabled(!locked);
        if (row->name == QLatin1String(kCodepageRow))
            for (QPushButton* b : {btnGetCodepage, btnSetCodepage})
                if (b) b->setEnabled(!locked);
    }
    const bool readWrite = layout_.buttons == KeyFormLayout::Buttons::ReadWrite;
    btnSet->setText(ctx_.textOf(readWrite ? "Lang_Word_Set" : "_Set"));
    btnClose->setText(ctx_.textOf(readWrite ? "Lang_Word_Read" : "_Close"));
    if (btnGet) btnGet->setText(ctx_.textOf("Lang_All_00210102_11"));
    if (btnRestore) btnRestore->setText(ctx_.textOf("Lang_All_00210129_20"));
    // Before any read, the Bluetooth fields start as off and the PIN field as having no pairing
    // value (-1).
    if (layout_.bluetoothStates) {
        applyBluetoothState(false);
        applyPinField(-1);
    }
    showBlackMarkRow();
    // These texts must be set before takeShown below, or they would count as changes.
    for (const auto& [name, text] : layout_.initialTexts)
        if (auto* edit = qobject_cast<QLineEdit*>(controls_.control(name))) edit->setText(text);
    // What the form shows before a read is no value: nothing is written unless read or changed.
    controls_.takeShown();
}

// shown_ limits the setup, the model check and the read to the first show.
void KeyParamForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shown_) return;
    shown_ = true;
    const QString icon = app().g.iconsDir + "icon.ico";
    if (QFile::exists(icon)) setWindowIcon(QIcon(icon));
    initLanguage();
    ApplyLanguageFont(this);
    adjustSize();
    // A table with an exact model goes on only for a printer that kvPx45Accepts passes. Otherwise
    // Set is disabled, the message is queued to run after the show, and the form rejects itself
    // shortly after; no read is started.
    if (!table_.exactModel.isEmpty() && !KeyForms::kvPx45Accepts(ctx_.model)) {
        refused_ = true;
        btnSet->setEnabled(false);
        QTimer::singleShot(0, this, [this] {
            ShowInfo(LangText("Lang_All_00210257_11").replace(QLatin1String("{0}"), table_.exactModel));
            QTimer::singleShot(kRefusedCloseMs, this, &QDialog::reject);
        });
        return;
    }
    // Shared-link forms create the shared printer first. A non-zero result is shown with its code,
    // and no read is started.
    if (table_.sequence.link == FormSequence::Link::Shared) {
        const int created = sharedConnection().LibCreate(app().g.current.sdkModel);
        if (created != 0) {
            ShowError(LangText("_Err_CreatePrinter") + ":" + QString::number(created));
            return;
        }
    }
    readTimer_->start();
}

// Gives nullptr when the form uses the app's own link and none is open; every caller here then
// returns without doing anything.
std::unique_ptr<KeyOps> KeyParamForm::makeOps() {
    if (table_.sequence.link == FormSequence::Link::Shared) return sharedKeyOps();
    return app().orva ? linkKeyOps(*app().orva->printer) : nullptr;
}

void KeyParamForm::setStatus(const QString& text) {
    if (status_) status_->showMessage(text);
}

QString KeyParamForm::rowText(const QString& name) const {
    const ParamRow* row = table_.row(name);
    return row ? ctx_.textOf(row->labelKey) : name;
}

void KeyParamForm::message(const QString& text, bool error) {
    error ? ShowError(text) : ShowInfo(text);
}

// Reads all rows, shows them, and reports according to the outcome. An open failure, already
// reported, adds an error box only on forms with a status bar. An ended series or unanswered rows
// gives an error box or a status line, as the table's readErrorShown says. A full read shows the
// done text for five seconds.
void KeyParamForm::readAll() {
    std::unique_ptr<KeyOps> ops = makeOps();
    if (!ops) return;
    reading_ = true;
    setHourglass(this, true);
    setHourglass(btnClose, true);
    ParamRunner runner(table_, ctx_, *ops);
    // Each row's read updates the status text and pumps events, so the bar repaints during the
    // blocking read; a retry adds " (2)".
    if (status_)
        runner.onReading = [this](const ParamRow& row, bool retry) {
            setStatus(ctx_.textOf("Lang_All_00210207_16")
                          .replace(QLatin1String("{0}"), ctx_.textOf(row.statusKey) + (retry ? " (2)" : "")));
            app().clock->pump();
        };
    statusTimer_->stop();
    const std::uint32_t started = app().clock->tickCount();
    const ParamRunner::ReadOutcome out = runner.read(false);
    // Unsigned subtraction still gives the right span if the tick count wraps between the two
    // readings.
    const std::uint32_t tookMs = app().clock->tickCount() - started;
    // Whatever was read is shown, even when the read stopped partway.
    showRead(out.values);
    setHourglass(btnClose, false);
    setHourglass(this, false);
    if (out.openFailed) {
        // The open failure has been reported; the forms with a status bar add that nothing was read.
        if (status_) message(LangText("_Err_ReadData"), true);
    } else if (!out.status.ok || !out.unread.isEmpty()) {
        // A series that ended, or a printer that left values unanswered: those rows show no value read.
        const QString failed = LangText("_Err_ReadData");
        if (table_.sequence.readErrorShown)
            message(failed, true);
        else
            setStatus(failed);
    } else if (status_) {
        setStatus(ctx_.textOf("Lang_All_00210099_53"));
        statusTimer_->start();
        // In debug mode the forms with a status bar tell how long the read took and how many reads it made.
        if (app().g.debugMode)
            ShowInfo(QStringLiteral("Test - Dt____x:%1s,ReadAllCount1____x:%2")
                         .arg(QString::number(tookMs / 1000.0, 'f', 2))
                         .arg(out.reads));
    }
    reading_ = false;
    // The RK25 form comes to the front once its first read is done (later after a debug-mode box).
    if (table_.formClass == KeyForms::rk25().formClass && !findChild<QTimer*>(QStringLiteral("tmA"))) {
        // The timer's object name serves as a once-only flag: the timer is created after the first
        // read only, so later reads do not raise the window. Its delay is 2000 ms in debug mode
        // and 50 ms otherwise.
        auto* tmA = new QTimer(this);
        tmA->setObjectName(QStringLiteral("tmA"));
        tmA->setSingleShot(true);
        tmA->setInterval(app().g.debugMode ? 2000 : 50);
        connect(tmA, &QTimer::timeout, this, [this] {
            raise();
            activateWindow();
        });
        tmA->start();
    }
}

// The Bluetooth state is applied first, which clears the name, mask and PIN edits and sets their
// looks, so the values shown afterwards fill those edits. Each value is then shown and stored in
// read_.
void KeyParamForm::showRead(const ValueMap& values) {
    if (layout_.bluetoothStates && values.count(kStateRow)) {
        applyBluetoothState(Rk25::bluetoothOn(values));
        const auto pairing = values.find(kPairingRow);
        applyPinField(pairing == values.end() ? -1 : int(pairing->second.number));
    }
    for (const auto& [name, value] : values) {
        if (const ParamRow* row = controls_.row(name)) controls_.show(*row, value);
        // Values for rows that have no control are still kept in read_, which the write receives
        // as the last read.
        read_[name] = value;
    }
    // PX60_2: without the command-set key the list shows what the driver uses; shown, not read, so it is
    // written only when the user picks another.
    if (table_.formClass == KeyForms::px60().formClass && !values.count(kCommandSetRow) && app().orva &&
        app().orva->printer && app().orva->printer->Driver)
        if (const ParamRow* row = controls_.row(kCommandSetRow))
            controls_.show(*row, WireValue::of(app().orva->printer->Driver->ProtocolType));
    showBlackMarkRow();
    // Taking the shown state after every read makes every later change relative to what was just
    // read.
    controls_.takeShown();
    growToFit(this);
}

void KeyParamForm::clampNumber(const ParamRow& row) {
    auto* edit = qobject_cast<QLineEdit*>(controls_.control(row.name));
    edit->setText(BlockFormChecks::CheckValue(edit->text(), row.minShown, row.maxShown));
}

// Builds the values to write. A row the user did not change goes back as read. Three kinds of row
// are taken from their control and checked: a changed row, a PIN row that was read, and a row
// newly brought in by another row's change. The first failed check shows its message, focuses the
// control and returns nullopt.
std::optional<ValueMap> KeyParamForm::collect() {
    const auto takesPart = [this](const ParamRow& row, const ValueMap& values, bool forWrite) {
        const WhenFn& when = forWrite ? row.writeWhen : row.readWhen;
        return !when || when(values, ctx_);
    };
    // PX60_2 writes its command set from the list: nothing chosen, nothing written.
    if (table_.formClass == KeyForms::px60().formClass)
        if (auto* list = qobject_cast<QComboBox*>(controls_.control(kCommandSetRow));
            list && list->currentIndex() < 0) {
            message(ctx_.textOf("Lang_PSelect") + ctx_.textOf("Lang_Word_Space").remove(QLatin1Char('1')) +
                        ctx_.textOf("Lang_Word_ProtocolType"),
                    false);
            list->setFocus();
            return std::nullopt;
        }
    // What the lists and boxes now say decides which rows take part.
    ValueMap chosen = read_;
    // chosen starts from read_ and overlays only the lists and boxes the user changed, so each
    // row's writeWhen sees the user's picks; edits are not taken here.
    for (const ParamRow* row : controls_.rows()) {
        if (row->kind == ControlKind::Edit || row->kind == ControlKind::NumberEdit) continue;
        if (!controls_.changed(row->name)) continue;
        Status ignored;
        if (const auto v = controls_.value(*row, &ignored)) chosen[row->name] = *v;
    }
    ValueMap out;
    for (const ParamRow* row : table_.rowsInWriteOrder()) {
        if (row->ownSeries || !controls_.row(row->name)) continue;
        if (!takesPart(*row, chosen, true)) continue;
        if (row->readOnly && !row->readOnly(ctx_).isEmpty()) continue;
        const bool wasRead = read_.count(row->name) > 0;
        // A row the read left out because of another row's value, now in the write because the user
        // changed that value, is the user's to fill.
        const bool newlyIn = !wasRead && !read_.empty() && !takesPart(*row, read_, false);
        // A PIN row that was read is always taken from its control, changed or not.
        const bool judged = controls_.changed(row->name) || newlyIn || (row->pin && wasRead);
        if (!judged) {
            // An unchanged row that was never read is left out of the write.
            if (wasRead) out[row->name] = read_.at(row->name);
            continue;
        }
        QWidget* control = controls_.control(row->name);
        if (auto* edit = qobject_cast<QLineEdit*>(control);
            edit && row->btName && edit->text().trimmed().isEmpty()) {
            message(ctx_.textOf("Lang_PInput") + "[" + ctx_.textOf("Lang_Word_BtName") + "]", false);
            edit->setFocus();
            return std::nullopt;
        }
        Status error;
        const auto v = controls_.value(*row, &error);
        if (!error.ok) {
            // A refused value gives an error box on Set-and-close forms and an information box on
            // Read/Write forms.
            message(error.text(), layout_.buttons == KeyFormLayout::Buttons::SetClose);
            control->setFocus();
            return std::nullopt;
        }
        if (v) out[row->name] = *v;
    }
    return out;
}

void KeyParamForm::setClicked() {
    if (refused_) return;
    const std::optional<ValueMap> values = collect();
    if (!values) return;
    std::unique_ptr<KeyOps> ops = makeOps();
    if (!ops) return;
    ParamRunner runner(table_, ctx_, *ops);
    // The whole form is disabled and events are pumped, so it repaints before the blocking write.
    // A Set-and-close form closes only when the write succeeded.
    setEnabled(false);
    app().clock->pump();
    const ParamRunner::WriteOutcome out = runner.write(*values, read_);
    setEnabled(true);
    reportWrite(out, *values);
    if (out.status.ok && layout_.buttons == KeyFormLayout::Buttons::SetClose) accept();
}

// Shows each row the printer took as written and stores it in read_, with reading_ set so the list
// handlers ignore these updates. It then takes the shown state, so the written values count as
// unchanged.
void KeyParamForm::reportWrite(const ParamRunner::WriteOutcome& out, const ValueMap& written) {
    // What the printer took is what the form now holds (the mask shows its padding).
    reading_ = true;
    for (const QString& name : out.written) {
        read_[name] = written.at(name);
        if (const ParamRow* row = controls_.row(name)) controls_.show(*row, written.at(name));
    }
    controls_.takeShown();
    reading_ = false;
    if (out.openFailed) return; // reported by the open
    if (out.status.ok) {
        QString text = LangText(out.status.key);
        if (!table_.sequence.okSuffixKey.isEmpty()) text += "\r\n" + LangText(table_.sequence.okSuffixKey);
        if (layout_.okAsWarning)
            ReportInfo(text, LangText("_MSG_Title_Warn"));
        else
            ShowInfo(text);
        return;
    }
    // A failure with no failed rows is reported by its status text. Otherwise the failed rows are
    // listed by their labels, and the save step appears under its own name.
    if (out.failed.isEmpty()) {
        message(out.status.text(), true);
        return;
    }
    QStringList names;
    for (const QString& name : out.failed)
        names << (name == QLatin1String("save") ? QStringLiteral("save_param_zone") : rowText(name));
    // The RK25 form reports a write the printer did not take in its information box, as its other outcomes.
    const bool errorBox = table_.formClass != KeyForms::rk25().formClass;
    message(LangText("_ParaSet_Fail") + "\r\n" + names.join(QStringLiteral(", ")), errorBox);
}

// Reads only the code page, through a copy of the table that holds just that row, with
// drainBeforeRead and the row's ownSeries turned off.
void KeyParamForm::readCodepage() {
    const ParamRow* row = table_.row(kCodepageRow);
    std::unique_ptr<KeyOps> ops = makeOps();
    if (!row || !ops) return;
    ParamTable one;
    one.formClass = table_.formClass;
    one.sequence = table_.sequence;
    one.sequence.drainBeforeRead = false;
    one.rows = {*row};
    one.rows.front().ownSeries = false;
    const ParamRunner::ReadOutcome out = ParamRunner(one, ctx_, *ops).read();
    // An open failure has been reported by the open itself; any other failure is shown, and
    // whatever was read is still shown.
    if (!out.openFailed && !out.status.ok) message(out.status.text(), true);
    for (const auto& [name, value] : out.values) {
        controls_.show(*row, value);
        read_[name] = value;
    }
}

// Writes only the code page through the full table; when the list gives no value, a prompt is
// shown instead.
void KeyParamForm::writeCodepage() {
    const ParamRow* row = table_.row(kCodepageRow);
    std::unique_ptr<KeyOps> ops = makeOps();
    if (!row || !ops) return;
    Status error;
    const auto v = controls_.value(*row, &error);
    if (!v) {
        message(ctx_.textOf("Lang_All_00010014_11")
                    .replace(QLatin1String("{0}"), ctx_.textOf("Lang_All_00210218_11")),
                false);
        return;
    }
    const ParamRunner::WriteOutcome out = ParamRunner(table_, ctx_, *ops).write({{row->name, *v}}, read_);
    if (out.status.ok) {
        read_[row->name] = *v; // no message: the printer restarts
        return;
    }
    reportWrite(out, {{row->name, *v}});
}

// Does nothing without the app's printer link; a failure with no text key is not shown.
void KeyParamForm::restoreBluetooth() {
    if (!app().orva) return;
    const Status s = RestoreBluetoothFactorySettings(*app().orva->printer);
    if (!s.ok && !s.key.isEmpty()) message(s.text(), true);
}

// Sets the Bluetooth rows for a state from Rk25::bluetoothFields: the state note, each list's
// enabled state and default value, and whether the name and mask edits can be edited. Both edits
// are cleared.
void KeyParamForm::applyBluetoothState(bool on) {
    const Rk25::BluetoothFields f = Rk25::bluetoothFields(on, ctx_.factoryMode());
    if (QLabel* note = notes_.value(kStateRow))
        note->setText(
            ctx_.textOf(f.stateNoteKey).replace(QLatin1String("{0}"), ctx_.textOf("Lang_Word_BtState")));
    const struct {
        const char* name;
        bool enabled;
        int value;
    } lists[] = {{kPairingRow, f.listsEnabled, f.simplePairingDefault},
                 {"bt.multi_link", f.factoryListsEnabled, f.multiLinkDefault},
                 {"bt.applet", f.factoryListsEnabled, f.appletDefault}};
    for (const auto& l : lists) {
        auto* list = qobject_cast<QComboBox*>(controls_.control(l.name));
        list->setEnabled(l.enabled);
        selectValue(list, l.value);
    }
    for (auto [name, editable] :
         {std::pair{"bt.name", f.nameEditable}, std::pair{"bt.service_mask", f.maskEditable}}) {
        auto* edit = qobject_cast<QLineEdit*>(controls_.control(name));
        edit->clear();
        editable ? setEditableLook(edit) : setReadOnlyLook(edit);
    }
}

// Clears the PIN edit and sets its look and note from the pairing value, where -1 stands for no
// value. The note joins the layout's PIN note with the pairing note's text.
void KeyParamForm::applyPinField(int simplePairing) {
    const Rk25::PinField p = Rk25::pinField(simplePairing);
    auto* edit = qobject_cast<QLineEdit*>(controls_.control(kPinRow));
    edit->clear();
    p.editable ? setEditableLook(edit) : setReadOnlyLook(edit);
    if (QLabel* note = notes_.value(kPinRow))
        note->setText(layout_.note(kPinRow, ctx_) + " " + ctx_.textOf(p.noteKey));
}

// Shows the black-mark row's control, label and note only while the paper-type list has an item
// selected whose data is 1.
void KeyParamForm::showBlackMarkRow() {
    const ParamRow* blackMark = controls_.row("paper.black_mark_position");
    if (!blackMark) return;
    auto* paper = qobject_cast<QComboBox*>(controls_.control("paper.type"));
    const bool visible = paper && paper->currentIndex() >= 0 && paper->currentData().toLongLong() == 1;
    for (QWidget* w :
         {controls_.control(blackMark->name), static_cast<QWidget*>(controls_.label(blackMark->name)),
          static_cast<QWidget*>(notes_.value(blackMark->name))})
        if (w) w->setVisible(visible);
}

// Paper-type changes always update the black-mark row. The Bluetooth reactions run only on forms
// with Bluetooth states and only for the user's changes, since reading_ is set while the form
// fills the lists itself.
void KeyParamForm::onListChanged(const QString& name) {
    if (name == QLatin1String("paper.type")) showBlackMarkRow();
    if (reading_ || !layout_.bluetoothStates) return;
    auto* list = qobject_cast<QComboBox*>(controls_.control(name));
    // Example: a state item with data 1 turns the fields on; data 0, or no selection (-1), turns
    // them off.
    const int value = list->currentIndex() < 0 ? -1 : int(list->currentData().toLongLong());
    if (name == QLatin1String(kStateRow))
        applyBluetoothState(value > 0);
    else if (name == QLatin1String(kPairingRow))
        applyPinField(value);
}
