/*
 * Builds one label and one control per table row under a parent widget, and keeps them in hashes
 * keyed by the row's name, with the row pointers in build order. setTexts fills the label texts
 * and list items through the form context and leaves every list without a selection, so it runs
 * after build and again after setContext changes what the lists are built from. show turns a
 * stored value into the control's state, and value turns the control back into a stored value.
 * takeShown records the controls after a read so that changed can tell which ones the user edited
 * later.
 */
#include "params/ui/ParamControls.h"

#include "main/ui/FormWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {
constexpr auto kLabelColon = "Lang_All_00010002_11";
constexpr int kNumberEditWidth = 80;
} // namespace

// The row is kept by pointer, so it must outlive this object.
void ParamControls::build(const ParamRow& row, QWidget* parent) {
    rows_.push_back(&row);
    // A check box carries its own caption: it has no label.
    QLabel* label = nullptr;
    if (row.kind != ControlKind::Check) {
        label = new QLabel(parent);
        // The label's object name is the control's name with "lbl_" in front.
        label->setObjectName(QStringLiteral("lbl_") + row.control);
        labels_.insert(row.name, label);
    }
    QWidget* w = nullptr;
    switch (row.kind) {
    case ControlKind::Check:
        w = new QCheckBox(parent);
        break;
    case ControlKind::List:
        w = fittedList(parent, row.control.toLatin1().constData());
        break;
    case ControlKind::Edit:
    case ControlKind::NumberEdit: {
        auto* e = new QLineEdit(parent);
        // A maxChars of zero or less sets no length limit, and a null keyFilter sets no validator.
        if (row.maxChars > 0) e->setMaxLength(row.maxChars);
        if (row.keyFilter) e->setValidator(new CharValidator(row.keyFilter, e));
        if (row.kind == ControlKind::NumberEdit) {
            // A number edit only gets a capped width and no minimum width.
            e->setMaximumWidth(kNumberEditWidth);
        } else if (row.maxChars > 0) {
            // A text field shows the whole text it takes (the LW70 name of 15 characters, the RK25 mask of
            // 4 digits), not a part of it: a character counts as the font's average one or a digit, which is
            // often wider; the few pixels more are the field's frame and margins.
            constexpr int kFrameAndMargins = 12;
            const QFontMetrics fm = e->fontMetrics();
            // Example: an average width of 7 and a digit width of 8 give a 15-character field a
            // minimum width of 8 * 15 + 12 = 132 pixels.
            const int perChar = std::max(fm.averageCharWidth(), fm.horizontalAdvance(QLatin1Char('0')));
            e->setMinimumWidth(perChar * row.maxChars + kFrameAndMargins);
        }
        w = e;
        break;
    }
    }
    w->setObjectName(row.control);
    // Ties the label's mnemonic to the control.
    if (label) label->setBuddy(w);
    controls_.insert(row.name, w);
}

void ParamControls::setTexts() {
    const QString colon = ctx_.textOf(QString::fromLatin1(kLabelColon));
    for (const ParamRow* row : rows_) {
        QWidget* w = controls_.value(row->name);
        // A check box shows its caption itself and has no entry in labels_, so it is handled
        // before labels_ is used.
        if (auto* check = qobject_cast<QCheckBox*>(w)) {
            check->setText(ctx_.textOf(row->labelKey));
            continue;
        }
        labels_.value(row->name)->setText(ctx_.textOf(row->labelKey) + colon);
        if (auto* list = qobject_cast<QComboBox*>(w)) {
            // Clearing first keeps repeated calls from adding the items twice. Each item's data is
            // its stored value as qint64, which value() reads back.
            list->clear();
            const OptionTable items = row->items ? row->items(ctx_) : OptionTable{};
            for (int i = 0; i < items.size(); ++i)
                list->addItem(items.texts[i], qint64(items.values[i]));
            // Without a selection, value() returns nullopt until a read or the user picks an item.
            list->setCurrentIndex(-1);
        }
    }
}

void ParamControls::setContext(FormContext ctx) {
    ctx_ = std::move(ctx);
}

QWidget* ParamControls::control(const QString& name) const {
    return controls_.value(name);
}
QLabel* ParamControls::label(const QString& name) const {
    return labels_.value(name);
}
const ParamRow* ParamControls::row(const QString& name) const {
    // A linear search in build order; an unknown name gives nullptr.
    for (const ParamRow* r : rows_)
        if (r->name == name) return r;
    return nullptr;
}

void ParamControls::show(const ParamRow& row, const WireValue& stored) {
    QWidget* w = controls_.value(row.name);
    if (auto* check = qobject_cast<QCheckBox*>(w)) {
        // A text value never checks the box.
        check->setChecked(!stored.isText && ParamValues::isChecked(row, stored.number));
    } else if (auto* list = qobject_cast<QComboBox*>(w)) {
        OptionTable items;
        // The list's current items, including any extra one added earlier, are rebuilt as a table
        // so that itemOf can find the stored number among them.
        for (int i = 0; i < list->count(); ++i)
            items.add(int(list->itemData(i).toLongLong()), list->itemText(i));
        const int item = stored.isText ? -1 : ParamValues::itemOf(row, items, stored.number);
        if (item < 0) {
            // The extra item carries the stored value itself, so it goes back as read.
            const int extra = list->findData(stored.number);
            if (extra < 0)
                list->addItem(row.unknownItemText ? row.unknownItemText(stored.number)
                                                  : ParamValues::shownText(row, ctx_, stored),
                              stored.number);
            list->setCurrentIndex(extra < 0 ? list->count() - 1 : extra);
        } else {
            list->setCurrentIndex(item);
        }
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        const QString text = ParamValues::shownText(row, ctx_, stored);
        // A stored text longer than what may be typed is still shown whole.
        if (row.maxChars > 0) edit->setMaxLength(std::max(row.maxChars, int(text.size())));
        edit->setText(text);
        // The cursor goes to the start so that a long text is shown from its beginning.
        edit->setCursorPosition(0);
    }
}

void ParamControls::clear(const ParamRow& row) {
    QWidget* w = controls_.value(row.name);
    if (auto* check = qobject_cast<QCheckBox*>(w)) check->setChecked(false);
    if (auto* list = qobject_cast<QComboBox*>(w)) list->setCurrentIndex(-1);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->clear();
}

std::optional<WireValue> ParamControls::value(const ParamRow& row, Status* error) const {
    QWidget* w = controls_.value(row.name);
    // A check box always gives a value, its row's on or off value.
    if (auto* check = qobject_cast<QCheckBox*>(w))
        return WireValue::of(check->isChecked() ? row.onValue : row.offValue);
    if (auto* list = qobject_cast<QComboBox*>(w)) {
        if (list->currentIndex() < 0) return std::nullopt;
        return WireValue::of(list->currentData().toLongLong());
    }
    // parse may refuse the text and fill *error; a list without a selection returns nullopt and
    // leaves *error untouched.
    if (auto* edit = qobject_cast<QLineEdit*>(w)) return ParamValues::parse(row, ctx_, edit->text(), error);
    return std::nullopt;
}

void ParamControls::takeShown() {
    // The old record is dropped before each control is recorded again.
    shown_ = ShownState();
    for (const ParamRow* row : rows_)
        shown_.add(controls_.value(row->name));
}

bool ParamControls::changed(const QString& name) const {
    return shown_.changed(controls_.value(name));
}
