/*
 * Checks the diagnostic program's message-box pieces: the integer arithmetic that places OK and
 * Cancel, the error path in which Report hands a failure status to QtPrompts and a QMessageBox
 * shows it, the TfrmFormMsgBox form's texts, layout and closing buttons, and the helpers that give
 * a control a read-only, editable or hourglass look. The modal box is inspected from a zero-delay
 * timer, which runs only once Report has opened the box and waits in its event loop.
 */
#include "diag/Reporter.h"
#include "diag/ui/ControlLooks.h"
#include "diag/ui/QtPrompts.h"
#include "diag/ui/TfrmFormMsgBox.h"
#include "support/TestApp.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

struct CentreCase {
    int clientWidth;
    int okWidth;
    int ok;
    int cancel;
};

// Each Cancel edge is the OK edge plus the OK width plus 64: for 400 and 75, OK is at (400 − 150 −
// 64) / 2 = 93 and Cancel at 93 + 75 + 64 = 232; at 100 wide the same gives −114 / 2 = −57 and 82.
TEST(DiagMsgBoxLayout, ButtonsCentredWithIntegerDivision) {
    const CentreCase cases[] = {
        {400, 75, 93, 232}, // (400 - 150 - 64) / 2
        {401, 75, 93, 232}, // odd remainder dropped
        {214, 75, 0, 139},  // exactly wide enough
        {100, 75, -57, 82}, // too narrow: truncated toward zero, buttons run off the left edge
        {600, 100, 168, 332},
    };
    for (const auto& c : cases) {
        const MsgBoxButtonLefts l = msgBoxButtonLefts(c.clientWidth, c.okWidth);
        EXPECT_EQ(l.ok, c.ok) << c.clientWidth << " " << c.okWidth;
        EXPECT_EQ(l.cancel, c.cancel) << c.clientWidth << " " << c.okWidth;
    }
}

// The desktop program's error box: the message as given, the operating system's reason as the box's
// detailed text (none when there is no reason).
TEST(DiagMsgBoxError, TheReasonIsTheDetailedText) {
    TestApp t;
    t.writeFile("UtilityForMobileLanguage.ini",
                "[1033]\n_MSG_Title_Error=Error\n_Err_OpenPort=Open failed\n");
    QtPrompts prompts;
    t.ctx.prompts = &prompts;
    // One case with a reason and one without, whose empty detail must come back as an empty
    // detailed text.
    const struct { QString detail; } cases[] = {{"connect to 127.0.0.1:1: Connection refused"}, {""}};
    for (const auto& c : cases) {
        QString title, text, detail;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // The box is modal: look at it once it is up, then close it.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            title = box->windowTitle();
            text = box->text();
            detail = box->detailedText();
            icon = box->icon();
            box->accept();
        });
        // Report blocks in the modal box until the timer's lambda accepts it; the expected text
        // joins the language file's message and the code 3 with a colon.
        Report(Status::failureWithCode("_Err_OpenPort", 3).withDetail(c.detail));
        EXPECT_EQ(title, "Error");
        EXPECT_EQ(text, "Open failed:3");
        EXPECT_EQ(detail, c.detail);
        EXPECT_EQ(icon, QMessageBox::Critical);
    }
    // Points the context back at the TestApp's own prompts, because the local prompts object is
    // destroyed before t when the test ends.
    t.ctx.prompts = &t.prompts;
}

TEST(DiagMsgBoxForm, TextsAndButtonsFollowResize) {
    TestApp t;
    t.writeFile("UtilityForMobileLanguage.ini", "[1033]\n_OK=OK\n_Cancel=Cancel\n");
    TfrmFormMsgBox form("Message", "line 1\r\nline 2");
    form.show();

    auto* memo = form.findChild<QPlainTextEdit*>("memoMsg");
    auto* ok = form.findChild<QPushButton*>("btnOK");
    auto* cancel = form.findChild<QPushButton*>("btnCancel");
    ASSERT_TRUE(memo && ok && cancel);
    EXPECT_EQ(form.windowTitle(), "Message");
    EXPECT_TRUE(memo->isReadOnly());
    EXPECT_EQ(memo->toPlainText(), "line 1\nline 2");
    EXPECT_EQ(ok->text(), "OK");
    EXPECT_EQ(cancel->text(), "Cancel");

    for (int w : {400, 401, 640}) {
        form.resize(w, 300);
        // Lets the resize reach the form so the buttons are moved before their positions are read.
        QApplication::processEvents();
        const MsgBoxButtonLefts want = msgBoxButtonLefts(w, ok->width());
        EXPECT_EQ(ok->x(), want.ok) << w;
        EXPECT_EQ(cancel->x(), want.cancel) << w;
    }
}

TEST(DiagMsgBoxForm, BothButtonsClose) {
    TestApp t;
    for (const char* name : {"btnOK", "btnCancel"}) {
        TfrmFormMsgBox form("t", "x");
        form.show();
        form.findChild<QPushButton*>(name)->click();
        EXPECT_FALSE(form.isVisible()) << name;
    }
}

TEST(DiagControlLooks, ReadOnlyAndEditableLooksRoundTrip) {
    QLineEdit edit;
    const QColor window = QApplication::palette(&edit).color(QPalette::Base);
    setReadOnlyLook(&edit);
    EXPECT_TRUE(edit.isReadOnly());
    EXPECT_EQ(edit.palette().color(QPalette::Base), edit.palette().color(QPalette::Button));
    setEditableLook(&edit);
    EXPECT_FALSE(edit.isReadOnly());
    EXPECT_EQ(edit.palette().color(QPalette::Base), window);

    const Qt::CursorShape own = edit.cursor().shape(); // the edit's I-beam
    setHourglass(&edit, true);
    // The second call must not take the wait cursor as the one to restore later.
    setHourglass(&edit, true); // twice: the own cursor is still remembered
    EXPECT_EQ(edit.cursor().shape(), Qt::WaitCursor);
    setHourglass(&edit, false);
    EXPECT_EQ(edit.cursor().shape(), own);

    QWidget plain;
    setHourglass(&plain, true);
    setHourglass(&plain, false);
    EXPECT_EQ(plain.cursor().shape(), Qt::ArrowCursor);
}

} // namespace
