/*
 * Builds the message form: a read-only memo over a bottom panel of fixed height. OK and Cancel are
 * placed by hand on the panel and re-placed on every resize. msgBoxButtonLefts holds the
 * arithmetic apart from the widgets.
 */
#include "diag/ui/TfrmFormMsgBox.h"

#include "base/AppContext.h"

#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kButtonGap = 64;
constexpr int kPanelHeight = 41;
} // namespace

MsgBoxButtonLefts msgBoxButtonLefts(int clientWidth, int okWidth) {
    // With clientWidth 480 and okWidth 75, OK is at (480 - 150 - 64) / 2 = 133 and Cancel at 133 +
    // 75 + 64 = 272. Cancel is assumed to be as wide as OK.
    const int ok = (clientWidth - 2 * okWidth - kButtonGap) / 2;
    return {ok, ok + okWidth + kButtonGap};
}

TfrmFormMsgBox::TfrmFormMsgBox(const QString& title, const QString& text, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TfrmFormMsgBox"));
    setWindowTitle(title);
    setSizeGripEnabled(true);
    resize(480, 320);

    memoMsg_ = new QPlainTextEdit(this);
    memoMsg_->setObjectName(QStringLiteral("memoMsg"));
    memoMsg_->setReadOnly(true);
    memoMsg_->setFrameShape(QFrame::NoFrame);
    QPalette pal = memoMsg_->palette();
    // The memo shows the button-face colour, like setReadOnlyLook.
    pal.setColor(QPalette::Base, pal.color(QPalette::Button));
    memoMsg_->setPalette(pal);
    memoMsg_->setPlainText(text);

    // The buttons are placed by hand (placeButtons): their position is the form's behaviour.
    pnlBottom_ = new QWidget(this);
    pnlBottom_->setObjectName(QStringLiteral("pnlBottom"));
    pnlBottom_->setFixedHeight(kPanelHeight);
    btnOK_ = new QPushButton(LangText(QStringLiteral("_OK")), pnlBottom_);
    btnOK_->setObjectName(QStringLiteral("btnOK"));
    btnCancel_ = new QPushButton(LangText(QStringLiteral("_Cancel")), pnlBottom_);
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton* b : {btnOK_, btnCancel_}) {
        b->resize(75, 25);
        // Both buttons accept, so exec() returns Accepted whichever one is pressed.
        connect(b, &QPushButton::clicked, this, &QDialog::accept);
    }
    btnOK_->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(memoMsg_, 1);
    layout->addWidget(pnlBottom_);
    // The first placement uses the 480-pixel width set above.
    placeButtons();
}

void TfrmFormMsgBox::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    placeButtons();
}

void TfrmFormMsgBox::placeButtons() {
    const MsgBoxButtonLefts lefts = msgBoxButtonLefts(width(), btnOK_->width());
    // Centres the buttons vertically on the panel: (41 - 25) / 2 = 8.
    const int top = (kPanelHeight - btnOK_->height()) / 2;
    btnOK_->move(lefts.ok, top);
    btnCancel_->move(lefts.cancel, top);
}
