/*
 * Builds the test window from named widgets: a button row, a tab holding a memo, and a popup menu
 * filled from a table of names, captions and slots. In debug mode the factory flag and area are
 * written to the memo. The three menu slots run WifiTestMenu commands over the link given at
 * construction. A read-data failure is shown in a box and other failures go through Report; the
 * set command also shows a done message on success.
 */
#include "diag/ui/TfrmTestMain.h"

#include "main/ui/FormWidgets.h"

#include "base/AppContext.h"
#include "diag/MessageOps.h"
#include "diag/Prompts.h"
#include "diag/Reporter.h"
#include "wireless/WifiTestMenu.h"
#include "wireless/WifiTextSettings.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
constexpr int kMargin = 8;

// Carries the warning title but the information icon.
void warn(const QString& text) {
    app().prompts->message(LangText("_MSG_Title_Warn"), text, Prompts::Icon::Information);
}
} // namespace

// link_ is a reference, so the link must outlive this window.
TfrmTestMain::TfrmTestMain(TDevNewPrt& link) : QWidget(nullptr), link_(link) {
    setObjectName("TfrmTestMain");
    setWindowTitle(QStringLiteral("Test"));
    btnSetFmW = named<QPushButton>(this, "btnSetFmW");
    btnSetFmW->setText(QStringLiteral("set width"));
    btnMore = named<QPushButton>(this, "btnMore");
    btnMore->setText(QStringLiteral("+"));
    PMenuMore = new QMenu(this);
    PMenuMore->setObjectName("PMenuMore");
    // Each row ties an object name, a UTF-8 caption and a slot together. A new menu entry needs
    // one row here and the slot.
    const struct {
        const char* name;
        const char* caption;
        void (TfrmTestMain::*handler)();
    } items[] = {
        {"mitemPara_Wifi_Name_Get01", "蓝牙 - 蓝牙名称 - 获取方式01(KEY值 比如 120 表示 WIFI模式)",
         &TfrmTestMain::mitemPara_Wifi_Name_Get01Click},
        {"mitemPara_Wifi_Name_Get02", "蓝牙 - 蓝牙名称 - 获取方式02(KEY值 比如 wifi_mode 表示 WIFI模式 )",
         &TfrmTestMain::mitemPara_Wifi_Name_Get02Click},
        {"mitemPara_Wifi_Name_Set02", "蓝牙 - 蓝牙名称 - 设置方式02(KEY值 比如 wifi_mode 表示 WIFI模式 )",
         &TfrmTestMain::mitemPara_Wifi_Name_Set02Click},
    };
    for (const auto& i : items) {
        QAction* a = PMenuMore->addAction(QString::fromUtf8(i.caption));
        a->setObjectName(QString::fromLatin1(i.name));
        connect(a, &QAction::triggered, this, i.handler);
    }
    PageControl1 = named<QTabWidget>(this, "PageControl1");
    mmoA = named<QPlainTextEdit>(this, "mmoA");
    PageControl1->addTab(mmoA, QStringLiteral("Test"));

    // The layout keeps the page control as wide as the client area less twice its margin.
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    main->addLayout(buttonRow({}, {btnSetFmW, btnMore}));
    main->addWidget(PageControl1);
    connect(btnSetFmW, &QPushButton::clicked, this, &TfrmTestMain::btnSetFmWClick);
    connect(btnMore, &QPushButton::clicked, this, &TfrmTestMain::btnMoreClick);
    resize(480, 320);

    // Outside debug mode the memo starts empty.
    if (!app().g.debugMode) return;
    appendLine(QStringLiteral("IsFactory:") + QLatin1String(app().g.factoryMode ? "true" : "false"));
    appendLine(QStringLiteral("Area:") + QString::number(app().g.area));
}

void TfrmTestMain::appendLine(const QString& text) {
    mmoA->appendPlainText(text);
}

void TfrmTestMain::btnSetFmWClick() {
    // Only the width changes; the height is kept.
    resize(600, height());
}

void TfrmTestMain::btnMoreClick() {
    // The menu opens 10 pixels below the mouse pointer.
    PMenuMore->popup(QCursor::pos() + QPoint(0, 10));
}

void TfrmTestMain::mitemPara_Wifi_Name_Get01Click() {
    // The area is converted to 8 bits, keeping its low byte: 300 becomes 44.
    const Status s = WifiTestMenu::get01(link_, std::uint8_t(app().g.area));
    // The read-data key is tested before success, so that failure shows an error box instead of
    // Report. Success shows nothing here.
    if (s.key == QLatin1String("_Err_ReadData"))
        ShowError(s.text());
    else if (!s)
        Report(s);
}

void TfrmTestMain::mitemPara_Wifi_Name_Get02Click() {
    const Status s = WifiTestMenu::get02(link_);
    if (s.key == QLatin1String("_Err_ReadData"))
        warn(s.text());
    else if (!s)
        Report(s);
}

void TfrmTestMain::mitemPara_Wifi_Name_Set02Click() {
    // The values to set are read by WifiTestValues::load from the debug root.
    const Status s = WifiTestMenu::set02(link_, WifiTestValues::load(app().g.debugRoot));
    // Only this command reports success, with a text chosen for the current model.
    if (s)
        warn(wifiTextDoneMessage(app().g.current.model));
    else if (s.key == QLatin1String("_Err_ReadData"))
        warn(s.text());
    else
        Report(s);
}
