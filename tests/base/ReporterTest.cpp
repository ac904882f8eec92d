/*
 * Tests how a failure Status becomes text and where it goes: by default a prompt box shows the
 * message with the reason as its detail, a Reporter installed in the context takes every report
 * instead, and in debug mode message and reason reach the day's debug log. The fixture writes a
 * small language file holding the keys the statuses name.
 */
#include "diag/Reporter.h"
#include "base/DebugMarkers.h"
#include "diag/DebugLog.h"
#include "diag/MessageOps.h"
#include "diag/TGlobalVar.h"
#include "support/TestApp.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using Icon = Prompts::Icon;
using Form = Status::Form;

class Reporting : public testing::Test {
protected:
    void SetUp() override {
        // Saved holds {0} and {1} so the argument row can show that an argument which itself holds
        // {1} is not filled in again.
        t.writeFile("UtilityForMobileLanguage.ini", "[1033]\n"
                                                    "_MSG_Title_Message=Msg\n"
                                                    "_MSG_Title_Error=Err\n"
                                                    "_Err_OpenPort=Open failed\n"
                                                    "Saved={0} is not {1}\n");
    }
    TestApp t;
};

// A reporter that only keeps what it was given.
class KeptReports : public Reporter {
public:
    // Each override only records what it gets, so the test can check what reached the reporter
    // without any box being shown.
    void error(const Status& status) override { errors.push_back(status); }
    void info(const QString& text, const QString&) override { infos << text; }
    void notice(const QString& text) override { notices << text; }
    std::vector<Status> errors;
    QStringList infos, notices;
};

TEST_F(Reporting, StatusTextIsComposedInEachForm) {
    const struct {
        const char* name;
        Status status;
        QString text;
    } cases[] = {
        {"key text with arguments", Status::failure("Saved", {"a.txt", "{1}"}), "a.txt is not {1}"},
        {"text then code", Status::failureWithCode("_Err_OpenPort", 3), "Open failed:3"},
        {"code then text", Status::failureWithCode("_Err_OpenPort", -6, Form::CodeColonText),
         "-6:Open failed"},
        {"finished text", Status::failureText("--port: bad"), "--port: bad"},
        {"success", Status::success(), ""},
    };
    // The forms are text then code with a colon, code then text, a finished text kept as given,
    // and an empty text for success.
    for (const auto& c : cases)
        EXPECT_EQ(c.status.text(), c.text) << c.name;
}

// The desktop program's reporter: the box text is the message alone, the reason is the box's detail.
TEST_F(Reporting, PromptsReporterPutsTheReasonInTheBoxDetail) {
    Report(
        Status::failureWithCode("_Err_OpenPort", 3).withDetail("connect to 127.0.0.1:1: Connection refused"));
    ShowError("plain");
    // Two boxes: one from Report and one from ShowError, whose box carries no detail.
    ASSERT_EQ(t.prompts.boxes.size(), 2u);
    const ScriptedPrompts::Box& box = t.prompts.boxes[0];
    EXPECT_EQ(box.title, "Err");
    EXPECT_EQ(box.icon, Icon::Error);
    EXPECT_EQ(box.text, "Open failed:3");
    EXPECT_EQ(box.detail, "connect to 127.0.0.1:1: Connection refused");
    EXPECT_EQ(t.prompts.boxes[1].text, "plain");
    EXPECT_EQ(t.prompts.boxes[1].detail, "");
}

// An installed reporter takes every report and the box helpers; the prompts then show nothing.
TEST_F(Reporting, AnInstalledReporterTakesEveryReport) {
    KeptReports kept;
    t.ctx.reporter = &kept;
    Report(Status::failureWithCode("_Err_OpenPort", 3).withDetail("why"));
    ShowError("bad");
    ShowInfo("fine");
    ReportNotice("long");
    // A success status reports nothing, which is why only two errors are kept.
    Report(Status::success()); // nothing to tell
    EXPECT_TRUE(t.prompts.boxes.empty());
    // ShowError also reaches error, as a status whose text is the given string.
    ASSERT_EQ(kept.errors.size(), 2u);
    EXPECT_EQ(kept.errors[0].code, 3);
    EXPECT_EQ(kept.errors[0].detail, "why");
    EXPECT_EQ(kept.errors[1].text(), "bad");
    EXPECT_EQ(kept.infos, QStringList{"fine"});
    EXPECT_EQ(kept.notices, QStringList{"long"});
}

TEST_F(Reporting, TheDebugLogKeepsTheMessageAndTheReason) {
    // Both marker files are created before TGlobalVar is built, and the assertion below then
    // requires debug mode.
    for (const QString& marker : {t.ctx.g.debugRoot + kDebugMarker1, t.ctx.g.exeDir + kDebugMarker2}) {
        QDir().mkpath(QFileInfo(marker).absolutePath());
        QFile f(marker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    TGlobalVar gv;
    ASSERT_TRUE(gv.isDebug);
    t.ctx.globalVar = &gv;
    Report(
        Status::failureWithCode("_Err_OpenPort", 3).withDetail("connect to 127.0.0.1:1: Connection refused"));
    // The context pointer is cleared while gv is still alive, before it leaves scope.
    t.ctx.globalVar = nullptr;
    QFile log(DebugLog::logFile(gv.logBaseFolder, QDate::currentDate()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // In the log the message and the reason are joined by " | ".
    EXPECT_TRUE(log.readAll().contains("Open failed:3 | connect to 127.0.0.1:1: Connection refused"));
}

} // namespace
