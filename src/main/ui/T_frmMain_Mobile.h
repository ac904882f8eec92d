#pragma once
#include "main/FunctionDispatch.h"
#include "main/PrinterList.h"
#include "main/ui/FunctionForms.h"
#include "main/ui/FunctionGrid.h"

#include <QWidget>
#include <memory>

class AppRuntime;
class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QTreeWidget;
class TDevNewPrt;
class T_frmPrinterManage;
class TfrmTestMain;

// The main window: the printer list, the printer buttons and the function buttons of the selected model.
// Its creation runs FormCreate (companion libraries, language switch); its first show runs FormShow (the
// configuration load and the printer list); its destruction runs the shutdown order. It owns the printer
// link of the run. GUI thread only.
class T_frmMain_Mobile : public QWidget {
    Q_OBJECT
public:
    explicit T_frmMain_Mobile(AppRuntime& runtime, QWidget* parent = nullptr);
    ~T_frmMain_Mobile() override;

    // Sets every text from the language file (caption with version and, in debug mode, the area).
    void InitLanguage();
    QString captionText() const;
    // Reads PrinterList.txt (writing the default record when it holds none), fills the list, selects
    // `row` (clamped to the list) and runs the selection handler.
    void LoadPrinterList(int row = 0);
    // Shows, hides and places the function buttons for CurrentModel.
    void InitCtlRight();

    // The printer link of the selected printer (owned by the tool state).
    TDevNewPrt& printerLink();
    int lastSelectedIndex() const { return lastIndex_; }

    static constexpr int kWidth = 503;
    static constexpr int kButtonWidth = 185;
    static constexpr int kButtonHeight = 30;

signals:
    void configurationLoaded();

public slots:
    void lvPrinterListClick();
    void btnAddPrinterClick();
    void btnModifyPrinterClick();
    void btnDeletePrinterClick();
    void btnConnectTestClick();
    void btnParameterSettingClick();
    void btnWifiClick();
    void btnPrintTextClick();
    void btnPrintConfigInfoClick();
    void Button1Click();
    void btnLabelAutoLearnClick();
    void btnDFUClick();
    void btnQuitClick();
    void btnMoreClick();
    void mitemFrmTestMainClick();
    void mitemGetPrtBasNameClick();
    void mitemRecordTrafficClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void buildControls();
    void connectFunctionButtons();
    void hideFunctionButtons();
    void fillListView();
    int selectedRow() const;
    void selectRow(int row);
    void restoreSelection();
    void updateDeleteButton();
    T_frmPrinterManage& printerManage();
    // The testers' window, created on first use and kept until the main window goes.
    void showTestMain();

    // The read-basic-info step that most buttons run first; silent on every failure.
    void ReadPrtBasicInfo();
    // Opens `className` through its factory, or tells the user the form is not there yet.
    void openForm(const QString& className, const FunctionFormArgs& args = {});
    void simpleFormClick(const QString& className, bool readBasicInfo = true);
    void showNotAvailable();
    // Debug mode: the matched list in an information box, then the type input box (only traced).
    void debugShowDispatch(int type, const QString& matchedList, const QString& caption,
                           const QString& prompt);

    AppRuntime& runtime_;
    bool shown_ = false;
    FunctionGrid grid_{kButtonWidth, kButtonHeight};
    PrinterList list_;
    int lastIndex_ = -1;
    bool skipRestore_ = false;
    bool skippedWarned_ = false;

    QLabel* lblPrinterList = nullptr;
    QTreeWidget* lvPrinterList = nullptr;
    QPushButton* btnAddPrinter = nullptr;
    QPushButton* btnModifyPrinter = nullptr;
    QPushButton* btnDeletePrinter = nullptr;
    QPushButton* btnConnectTest = nullptr;
    QGroupBox* gpbFunction = nullptr;
    QList<QPushButton*> functionButtons_; // in the order InitCtlRight walks them
    QPushButton* btnDFU = nullptr;
    QPushButton* btnQuit = nullptr;
    QPushButton* btnMore = nullptr;
    QLabel* lblStatus = nullptr; // what the last one-command action without a box did (label learning)
    QMenu* PMenuMore = nullptr;
    QAction* mitemRecordTraffic = nullptr; // debug mode: record the traffic (WireTrace)
    std::unique_ptr<TfrmTestMain> testMain_;
};
