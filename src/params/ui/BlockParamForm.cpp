/*
 * Runs one modal dialog for any block parameter form, built from a ParamTable and its
 * BlockFormLayout. The constructor lays out one group box per layout group, its controls made by
 * controls_; on first show FormShow applies the texts and reads the printer's block through
 * BlockRunner, and SplitSetting puts each value in its control. Each list or check box change
 * reruns applyStates, which enables rows from the values chosen so far, except while reading_ is
 * set during the fill. Set calls collect() for the rows to write, writes them with the block kept
 * from the read, then closes the dialog.
 */
#include "params/ui/BlockParamForm.h"

#include "main/ui/FormWidgets.h"

#include "app/TOrvaVar.h"
#include "base/AppContext.h"
#include "base/Clock.h"
#include "base/CompanionLibraries.h"
#include "device/SharedConnection.h"
#include "diag/MessageOps.h"
#include "diag/Reporter.h"
#include "diag/ui/ControlLooks.h"
#include "lang/ui/ApplyLanguageFont.h"
#include "params/BlockFormChecks.h"
#include "params/BlockRunner.h"
#include "params/FormContextNow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Delay after a failed read before Timer1 rejects the dialog.
constexpr int kCloseAfterFailedReadMs = 100;
constexpr int kIpParts = 4;
constexpr int kIpPartMax = 255;
constexpr int kNoteMinWidth = 260;
constexpr int kTextEditMinWidth = 150;

// chosen() skips these kinds, so typing in an edit never changes which rows applyStates enables.
bool isEdit(const ParamRow& row) {
    return row.kind == ControlKind::Edit || row.kind == ControlKind::NumberEdit;
}
} // namespace

BlockParamForm::BlockParamForm(const ParamTable& table, const BlockFormLayout& layout, QWidget* parent)
    : QDialog(parent), table_(table), layout_(layout), ctx_(formContextNow()), controls_(ctx_) {
    setObjectName(table.formClass);
    setModal(true);
    auto* main = new QVBoxLayout(this);
    // The groups scroll where the screen is too short for them; the buttons stay in view below.
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("pnlGroups"));
    groups_ = new QVBoxLayout(content);
    groups_->setContentsMargins(0, 0, 0, 0);
    // Boxes stack in layout order; buildGroup adds nothing for a group without rows.
    for (const BlockFormLayout::Group& group : layout.groups)
        buildGroup(group, groups_);
    main->addWidget(contentScroller(this, content));
    btnSet = named<QPushButton>(this, "btnSet");
    btnClose = named<QPushButton>(this, "btnClose");
    main->addLayout(buttonRow({btnSet, btnClose}));
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(kCloseAfterFailedReadMs);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &BlockParamForm::Timer1Timer);
    connect(btnSet, &QPushButton::clicked, this, &BlockParamForm::btnSetClick);
    connect(btnClose, &QPushButton::clicked, this, &BlockParamForm::btnCloseClick);
}

void BlockParamForm::buildGroup(const BlockFormLayout::Group& group, QVBoxLayout* main) {
    std::vector<const ParamRow*> rows;
    // A row joins the box its group names; a row with no control name gets no widget here.
    for (const ParamRow& row : table_.rows)
        if (row.group == group.name && !row.control.isEmpty()) rows.push_back(&row);
    if (rows.empty()) return;
    auto* box = new QGroupBox(this);
    box->setObjectName(group.name);
    box->setProperty("captionKey", group.captionKey);
    auto* grid = new QGridLayout(box);
    int r = 0;
    for (const ParamRow* row : rows) {
        controls_.build(*row, box);
        QWidget* control = controls_.control(row->name);
        auto* line = new QHBoxLayout;
        line->addWidget(control);
        // The IP row gets three more part edits beside it; plain text edits get a minimum width,
        // number edits keep their own.
        if (row->name == layout_.ipRow)
            buildIpParts(*row, line);
        else if (row->kind == ControlKind::Edit)
            control->setMinimumWidth(kTextEditMinWidth);
        // Every note naming this row is added after its control, in layout order.
        for (const BlockFormLayout::Note& n : layout_.notes) {
            if (n.row != row->name) continue;
            QWidget* note = nullptr;
            if (n.asEdit) {
                auto* edit = new QLineEdit(box);
                setReadOnlyLook(edit);
                edit->setMinimumWidth(kNoteMinWidth);
                note = edit;
            } else {
                note = new QLabel(box);
            }
            note->setObjectName(n.objectName);
            notes_.insert(row->name, note);
            // A grey edit note takes the line's spare width; a label note stays at its own size.
            line->addWidget(note, n.asEdit ? 1 : 0);
        }
        line->addStretch(1);
        // Rows with a label use two columns; a row without one spans both.
        if (QLabel* label = controls_.label(row->name)) {
            grid->addWidget(label, r, 0);
            grid->addLayout(line, r, 1);
        } else {
            grid->addLayout(line, r, 0, 1, 2);
        }
        ++r;
        // The PIN is masked as in the Bluetooth dialog; "Show password" below it shows it.
        if (auto* edit = qobject_cast<QLineEdit*>(control); edit && row->secret) {
            edit->setEchoMode(QLineEdit::Password);
            auto* show = new QCheckBox(box);
            show->setObjectName(QStringLiteral("chkShowPwd"));
            connect(show, &QCheckBox::toggled, edit, [edit](bool shown) {
                edit->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
            });
            // The check box takes its own grid row under the edit, so r moves on once more.
            grid->addWidget(show, r++, 1);
        }
        if (auto* list = qobject_cast<QComboBox*>(control))
            connect(list, &QComboBox::currentIndexChanged, this, [this] {
                // reading_ keeps the fill in SplitSetting from rerunning the states once per
                // control.
                if (!reading_) applyStates();
            });
        if (auto* check = qobject_cast<QCheckBox*>(control))
            connect(check, &QCheckBox::toggled, this, [this] {
                if (!reading_) applyStates();
            });
        if (auto* edit = qobject_cast<QLineEdit*>(control); edit && row->kind == ControlKind::NumberEdit)
            connect(edit, &QLineEdit::editingFinished, this, [edit, row] {
                // The text goes through CheckValue with the row's shown bounds when editing ends,
                // and again in collect().
                edit->setText(BlockFormChecks::CheckValue(edit->text(), row->minShown, row->maxShown));
            });
    }
    grid->setColumnStretch(1, 1);
    main->addWidget(box);
}

// The address's four parts: the row's own edit is the first, three more follow with dots between.
void BlockParamForm::buildIpParts(const ParamRow& row, QHBoxLayout* line) {
    // The IP row's control must be a line edit; its parent widget also holds the new parts.
    auto* first = qobject_cast<QLineEdit*>(controls_.control(row.name));
    QWidget* parent = first->parentWidget();
    for (int i = 0; i < kIpParts; ++i) {
        QLineEdit* part = first;
        if (i > 0) {
            auto* dot = new QLabel(QStringLiteral("."), parent);
            dot->setObjectName(QStringLiteral("lblIPDot%1").arg(i));
            line->addWidget(dot);
            part = new QLineEdit(parent);
            part->setObjectName(QStringLiteral("txtIP%1").arg(i + 1));
            line->addWidget(part);
        }
        // Each part takes at most three characters, each checked by CheckIPNumber.
        part->setMaxLength(3);
        part->setMaximumWidth(48);
        part->setValidator(new CharValidator(BlockFormChecks::CheckIPNumber, part));
        // The filter lets a typed period move focus to the next part.
        part->installEventFilter(this);
        // A part above 255 becomes 255; an empty part stays empty (Set refuses it).
        connect(part, &QLineEdit::editingFinished, this, [part] {
            if (!part->text().isEmpty())
                part->setText(BlockFormChecks::CheckValue(part->text(), 0, kIpPartMax));
        });
        // ipEdits_ holds the parts in address order, the row's own edit first.
        ipEdits_ << part;
    }
}

bool BlockParamForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && ipEdits_.contains(qobject_cast<QLineEdit*>(watched))) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The period is consumed, so it never appears in a part, and focus moves on as in an
        // address field.
        if (key->key() == Qt::Key_Period) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void BlockParamForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // showEvent runs on each show; shown_ limits the read to the first one.
    if (shown_) return;
    shown_ = true;
    // Read after the window is on screen, as the form's show handler does.
    QTimer::singleShot(0, this, &BlockParamForm::FormShow);
}

void BlockParamForm::InitLanguage() {
    setWindowTitle(LangText("_ParaSet"));
    // The caption key was stored on each box when buildGroup made it.
    for (QGroupBox* box : findChildren<QGroupBox*>())
        box->setTitle(ctx_.textOf(box->property("captionKey").toString()));
    btnSet->setText(LangText("_Set"));
    btnClose->setText(LangText("_Close"));
    controls_.setTexts();
    if (auto* show = findChild<QCheckBox*>(QStringLiteral("chkShowPwd")))
        show->setText(LangText("Lang_ShowPwd"));
    // Note texts are computed anew from ctx_, so permission and capability notes follow the
    // current context.
    for (const BlockFormLayout::Note& n : layout_.notes) {
        QWidget* note = notes_.value(n.row);
        if (auto* label = qobject_cast<QLabel*>(note)) label->setText(n.text(ctx_));
        if (auto* edit = qobject_cast<QLineEdit*>(note)) {
            edit->setText(n.text(ctx_));
            edit->setCursorPosition(0);
        }
    }
    applyStates();
}

void BlockParamForm::hideLanguageGroup() {
    auto* group = findChild<QGroupBox*>("gpbLanguage");
    if (!group) return;
    // The reserved height is the group's size hint plus the layout spacing it took.
    const int height = group->sizeHint().height() + groups_->spacing();
    group->hide();
    // GB53 keeps its buttons where they were: the group's place stays empty below the others.
    if (!table_.block->buttonsFollowGroup) groups_->insertSpacing(groups_->indexOf(group), height);
}

void BlockParamForm::FormShow() {
    const QString icon = app().g.iconsDir + "icon.ico";
    if (QFile::exists(icon)) setWindowIcon(QIcon(icon));
    InitLanguage();
    ApplyLanguageFont(this);
    // A note in a grey edit is as wide as its text in the form's font.
    for (QWidget* note : notes_)
        if (auto* edit = qobject_cast<QLineEdit*>(note))
            edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(edit->text()) + 16);
    if (table_.block->languageGroup && ctx_.listed(QStringLiteral("OnlyChinese"))) hideLanguageGroup();
    // The captions decide the size; the screen's height limits it (the groups scroll then).
    growToFit(this);

    // No input is taken while the read runs.
    setEnabled(false);
    app().clock->pump();
    BlockRunner runner(table_, ctx_);
    // querySimplePairing is handed to the runner as onOpened, only in debug mode and only for
    // layouts that ask for it.
    if (layout_.simplePairingQuery && app().g.debugMode) runner.onOpened = [this] { querySimplePairing(); };
    const BlockRunner::ReadOutcome out = runner.read();
    setEnabled(true);
    // ctx_ is replaced only when the read changed its font language; texts, states and size are
    // then redone with it.
    if (runner.context().fontLanguage != ctx_.fontLanguage) {
        // The printer's reply decides the font list (and whether the language mode may be chosen).
        ctx_ = runner.context();
        controls_.setContext(ctx_);
        controls_.setTexts();
        applyStates();
        growToFit(this);
    }
    if (out.openFailed) {
        Report(out.status); // the form stays open with empty controls
        return;
    }
    if (!out.status.ok) {
        ShowError(out.status.text());
        // A read failure closes the dialog 100 ms after the error, unless the table lets it stay
        // open in debug mode.
        if (!(table_.block->staysOpenOnDebugReadFailure && app().g.debugMode)) Timer1->start();
        return;
    }
    // The raw block is kept so Set writes the user's rows with the bytes as read.
    block_ = out.block;
    read_ = out.values;
    SplitSetting();
    growToFit(this); // a value outside its list shows as an extra item
}

// Debug mode: ask the printer whether it offers simple pairing (the companion library knows the command).
void BlockParamForm::querySimplePairing() {
    if (!app().companion) return;
    // The command comes as hex from the companion library's key; an empty result sends nothing.
    const QByteArray command =
        QByteArray::fromHex(app().companion->getCommandHexStrByKey(2, "KN__manu_id").toLatin1());
    if (command.isEmpty()) return;
    SharedConnection& shared = sharedConnection();
    // A non-zero return from LibWrite ends the query without touching the check box.
    if (shared.LibWrite(SharedConnection::Tspl, reinterpret_cast<const unsigned char*>(command.constData()),
                        int(command.size())) != 0)
        return;
    app().clock->sleep(50);
    unsigned char reply[2] = {};
    int count = 0;
    shared.LibRead(SharedConnection::Tspl, reply, 2, &count);
    // Only a two-byte reply whose second byte is 0 counts: a first byte of 0 enables the box, any
    // other value disables it; e.g. {1,0} disables, a one-byte reply changes nothing.
    if (count == 2 && reply[1] == 0)
        if (QWidget* box = controls_.control(QStringLiteral("bt.simple_pairing")))
            box->setEnabled(reply[0] == 0);
}

// Every row as read; a value that no item of its list shows is shown as an extra item, so nothing is
// shown that is not stored and an untouched list goes back as read.
void BlockParamForm::SplitSetting() {
    // reading_ stays set until every control, the states and the shown values are in place.
    reading_ = true;
    for (const ParamRow* row : controls_.rows()) {
        const auto it = read_.find(row->name);
        if (row->name == layout_.ipRow) {
            // A missing address gives four empty parts; a shown text with fewer parts leaves the
            // rest empty, e.g. "10.0.1" fills three.
            const QStringList parts = it == read_.end()
                                          ? QStringList(kIpParts, QString())
                                          : ParamValues::shownText(*row, ctx_, it->second).split('.');
            for (int i = 0; i < kIpParts; ++i)
                ipEdits_[i]->setText(parts.value(i));
            continue;
        }
        // A row the read did not return is cleared; every other row shows its read value.
        if (it == read_.end())
            controls_.clear(*row);
        else
            controls_.show(*row, it->second);
    }
    applyStates();
    // takeShown and ipShown_ are taken only after the fill, so what the read showed is what later
    // comparisons start from.
    controls_.takeShown();
    ipShown_ = ipParts();
    reading_ = false;
    if (layout_.reportNameByte && app().g.debugMode) {
        // Byte 147 is read straight from the block, 0 when the block is shorter; e.g. 1 shows
        // "Test - Express:1(Default)".
        const int express = block_.size() > 147 ? static_cast<unsigned char>(block_[147]) : 0;
        ShowInfo("Test - Express:" + QString::number(express) + (express == 1 ? "(Default)" : ""));
    }
}

QStringList BlockParamForm::ipParts() const {
    QStringList parts;
    for (QLineEdit* e : ipEdits_)
        parts << e->text();
    return parts;
}

ValueMap BlockParamForm::chosen() const {
    // Starts from the values read and overlays each changed list or check box; a control whose
    // value cannot be taken keeps the read value, its error ignored.
    ValueMap values = read_;
    for (const ParamRow* row : controls_.rows()) {
        if (isEdit(*row) || !controls_.changed(row->name)) continue;
        Status ignored;
        if (const auto v = controls_.value(*row, &ignored)) values[row->name] = *v;
    }
    return values;
}

void BlockParamForm::applyStates() {
    const ValueMap values = chosen();
    for (const ParamRow* row : controls_.rows()) {
        QWidget* control = controls_.control(row->name);
        // A row is locked when its readOnly function gives any text; it is written when it has no
        // writeWhen or that holds for the chosen values.
        const bool locked = row->readOnly && !row->readOnly(ctx_).isEmpty();
        const bool written = !row->writeWhen || row->writeWhen(values, ctx_);
        auto* edit = qobject_cast<QLineEdit*>(control);
        // A read-only-look row is never disabled: when it is not written it only turns grey and
        // read-only.
        if (edit && !locked && layout_.readOnlyLookRows.contains(row->name)) {
            written ? setEditableLook(edit) : setReadOnlyLook(edit);
            continue;
        }
        control->setEnabled(!locked && written);
        // The IP parts follow the row's enabled state.
        if (row->name == layout_.ipRow)
            for (QLineEdit* part : ipEdits_)
                part->setEnabled(!locked && written);
    }
}

std::optional<ValueMap> BlockParamForm::collect() {
    const ValueMap values = chosen();
    // A row takes part when its write or read condition is absent or holds for the given values.
    const auto takesPart = [this](const ParamRow& row, const ValueMap& v, bool forWrite) {
        const WhenFn& when = forWrite ? row.writeWhen : row.readWhen;
        return !when || when(v, ctx_);
    };
    // Shows the error, focuses and selects the offending control and ends collect() with nothing
    // to write.
    const auto refuse = [](const Status& error, QWidget* control) {
        ShowError(error.text());
        control->setFocus();
        if (auto* edit = qobject_cast<QLineEdit*>(control)) edit->selectAll();
        return std::nullopt;
    };
    ValueMap out;
    for (const ParamRow* row : controls_.rows()) {
        // Locked rows, and rows whose write condition fails for the chosen values, are never
        // written.
        if (row->readOnly && !row->readOnly(ctx_).isEmpty()) continue;
        if (!takesPart(*row, values, true)) continue;
        if (row->name == layout_.ipRow) {
            // The address is written only when some part differs from what the read showed; the
            // parts are joined with dots and parsed as one value.
            if (ipParts() == ipShown_) continue;
            Status error;
            const auto v = ParamValues::parse(*row, ctx_, ipParts().join('.'), &error);
            if (!v) return refuse(error, ipEdits_.front());
            out[row->name] = *v;
            continue;
        }
        // A row the read left out because of another row's value is the user's to fill once that
        // value changed.
        const bool newlyIn = !read_.count(row->name) && !takesPart(*row, read_, false);
        if (!controls_.changed(row->name) && !newlyIn) continue;
        QWidget* control = controls_.control(row->name);
        auto* edit = qobject_cast<QLineEdit*>(control);
        // Clamped again here, as editingFinished may not have run before Set was clicked.
        if (edit && row->kind == ControlKind::NumberEdit)
            edit->setText(BlockFormChecks::CheckValue(edit->text(), row->minShown, row->maxShown));
        // A Bluetooth name that fails BTNameValid is refused with the layout's message, "{0}"
        // replaced by the row's maxChars, e.g. 16.
        if (edit && row->btName && !BlockFormChecks::BTNameValid(edit->text(), row->maxChars)) {
            return refuse(
                Status::failureText(LangText(layout_.nameErrorKey)
                                        .replace(QLatin1String("{0}"), QString::number(row->maxChars))),
                edit);
        }
        Status error;
        const auto v = controls_.value(*row, &error);
        if (!error.ok) return refuse(error, control);
        if (v) out[row->name] = *v; // a list with nothing chosen keeps its bytes
    }
    return out;
}

void BlockParamForm::btnSetClick() {
    // Without a block from a successful read there is nothing to write with.
    if (!hasBlock()) {
        ShowError(LangText("FormParaSet_PX40_MSGNothingRead"));
        return;
    }
    const std::optional<ValueMap> values = collect();
    if (!values) return;
    setEnabled(false);
    app().clock->pump();
    BlockRunner runner(table_, ctx_);
    // The collected rows and the block kept from the read go to the runner together.
    const BlockRunner::WriteOutcome out = runner.write(block_, *values);
    setEnabled(true);
    if (out.status.ok) {
        ShowInfo(LangText("_ParaSet_OK"));
    } else {
        // On an open failure the detail, when there is one, comes before the general message.
        if (out.openFailed && !out.status.detail.isEmpty()) ShowError(out.status.detail);
        ShowError(LangText("_Err_ParaSet"));
    }
    // The dialog closes after Set whether or not the write succeeded.
    accept();
}

void BlockParamForm::btnCloseClick() {
    reject();
}

void BlockParamForm::Timer1Timer() {
    // Started only from FormShow after a failed read.
    reject();
}
