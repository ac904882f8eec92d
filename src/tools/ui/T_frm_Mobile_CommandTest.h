#pragma once
#include "tools/ConsoleEngine.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimer;

// The command console: raw commands typed as text or hexadecimal on five pages, sent to the selected
// printer once or cyclically, replies shown as hexadecimal and as text. The exchanges are ConsoleEngine's;
// the dialog maps them to its controls and boxes. Created per use by the main window and shown with
// exec(); GUI thread.
class T_frm_Mobile_CommandTest : public QDialog {
    Q_OBJECT
public:
    explicit T_frm_Mobile_CommandTest(QWidget* parent = nullptr);
    ~T_frm_Mobile_CommandTest() override;
    ConsoleEngine& engine() { return *engine_; }

public slots:
    void FormShow();
    void FormClose();
    void btnSendClick();
    void btnReadDataClick();
    void timSendTimer();
    void CommandChange();
    void btnLoadFileClick();
    void btnClearCurTabClick();
    void btnClearAllTabClick();
    void btnSaveLogClick();
    void chkRecycleClick();
    void txtReadLenExit();
    void timHintTipTimer();
    void mitemSendArea_SaveToLogClick();
    void mitemSendArea_LoadFromFileClick();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void InitLanguage();
    QPlainTextEdit* currentEditor() const;
    bool hexMode() const;
    void appendReply(const QByteArray& reply);
    void showCounter();
    void stopCycleControls();
    int readLength();

    std::unique_ptr<ConsoleEngine> engine_;
    QLineEdit* txtLoadFileName;
    QPushButton* btnLoadFile;
    QTabWidget* tabCommandPages;
    QPlainTextEdit* editors_[5];
    QGroupBox* gpbDataType;
    QRadioButton *rdoChar, *rdoHex;
    QCheckBox *chkRecycle, *chkSendAndRead;
    QLineEdit *txtSleepTime, *txtReadLen;
    QLabel *lblRecycleTimes, *lblRecycleTerTime, *lblReadDataLen, *lblSendTip, *lblReadData, *lblReadText;
    QPushButton *btnSend, *btnReadData, *btnClearCurTab, *btnClearAllTab, *btnSaveLog, *btnClose, *btnMore;
    QPlainTextEdit *txtReadData, *txtReadText;
    QMenu* PMenuMore;
    QTimer *timSend, *timHintTip;
    bool hexShown_ = true; // the data kind the pages are written in
    bool shown_ = false;
    bool closed_ = false;
};
