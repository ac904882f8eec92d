#pragma once
#include <QWidget>

class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TDevNewPrt;

// The testers' tool window: the factory flag and the area, and three Wi-Fi module test commands over
// the selected printer's link (WifiTestMenu). A top-level window without an owner, created on first use
// by the main window and kept until it closes. GUI thread.
class TfrmTestMain : public QWidget {
    Q_OBJECT
public:
    explicit TfrmTestMain(TDevNewPrt& link);

    // Adds a line to the memo.
    void appendLine(const QString& text);

public slots:
    void btnSetFmWClick();
    void btnMoreClick();
    void mitemPara_Wifi_Name_Get01Click();
    void mitemPara_Wifi_Name_Get02Click();
    void mitemPara_Wifi_Name_Set02Click();

private:
    TDevNewPrt& link_;
    QPushButton *btnSetFmW, *btnMore;
    QMenu* PMenuMore;
    QTabWidget* PageControl1;
    QPlainTextEdit* mmoA;
};
