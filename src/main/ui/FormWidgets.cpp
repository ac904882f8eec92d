#include "main/ui/FormWidgets.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStyle>

#include <algorithm>

namespace {
// The least height a scrolled content keeps: a few rows stay in view in the shortest window.
constexpr int kLeastScrolledHeight = 120;

class ContentScroller : public QScrollArea {
public:
    explicit ContentScroller(QWidget* parent) : QScrollArea(parent) {}
    QSize sizeHint() const override {
        if (!widget()) return QScrollArea::sizeHint();
        const QSize whole = widget()->sizeHint().expandedTo(widget()->minimumSizeHint());
        return whole + QSize(2 * frameWidth(), 2 * frameWidth());
    }
    QSize minimumSizeHint() const override {
        if (!widget()) return QScrollArea::minimumSizeHint();
        const QSize least = widget()->minimumSizeHint();
        return {least.width() + 2 * frameWidth(),
                std::min(least.height(), kLeastScrolledHeight) + 2 * frameWidth()};
    }

protected:
    // The window's layout asks again whenever the content's layout changes (texts, lists, hidden rows).
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }
};
} // namespace

QScrollArea* contentScroller(QWidget* parent, QWidget* content) {
    auto* area = new ContentScroller(parent);
    area->setObjectName(QStringLiteral("scrContent"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setWidget(content);
    return area;
}

void limitToScreen(QWidget* window) {
    if (window->height() <= kMaxWindowHeight) return;
    // The scrolled content keeps its width beside the scroll bar that now appears.
    int bar = 0;
    if (auto* area = window->findChild<QScrollArea*>(QStringLiteral("scrContent")))
        bar = area->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area);
    window->resize(std::max(window->width(), window->sizeHint().width() + bar), kMaxWindowHeight);
}

QComboBox* fittedList(QWidget* parent, const char* name) {
    auto* c = named<QComboBox>(parent, name);
    c->setEditable(false);
    c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The layout never gives it less than its items need: items filled later widen the window.
    c->setSizePolicy(QSizePolicy::Minimum, c->sizePolicy().verticalPolicy());
    return c;
}

QHBoxLayout* buttonRow(std::initializer_list<QWidget*> right, std::initializer_list<QWidget*> left) {
    auto* row = new QHBoxLayout;
    for (QWidget* w : left)
        row->addWidget(w);
    row->addStretch(1);
    for (QWidget* w : right)
        row->addWidget(w);
    return row;
}

QHBoxLayout* withNote(QWidget* control, QLabel* note) {
    auto* row = new QHBoxLayout;
    row->addWidget(control);
    row->addWidget(note);
    row->addStretch(1);
    return row;
}

void fitAndCentre(QWidget* dialog) {
    if (dialog->layout()) dialog->layout()->activate();
    dialog->resize(dialog->sizeHint().expandedTo(dialog->size()));
    limitToScreen(dialog);
    centreOnParent(dialog);
}

void growToFit(QWidget* window) {
    // A hidden page's layouts keep the sizes its controls had when it was last laid out: lay it out
    // again, inner widgets first, so that the tabs ask their pages for what they need now.
    QList<QWidget*> inner = window->findChildren<QWidget*>();
    std::reverse(inner.begin(), inner.end());
    for (QWidget* w : inner << window) {
        if (qobject_cast<QScrollArea*>(w)) w->updateGeometry();
        if (!w->layout()) continue;
        w->layout()->invalidate();
        w->layout()->activate();
    }
    window->resize(window->sizeHint().expandedTo(window->size()));
    limitToScreen(window);
}

void centreOnParent(QWidget* w) {
    QWidget* parent = w->parentWidget();
    if (!parent) return;
    const QRect frame = w->frameGeometry();
    w->move(parent->window()->frameGeometry().center() - QPoint(frame.width() / 2, frame.height() / 2) +
            (w->pos() - frame.topLeft()));
}
