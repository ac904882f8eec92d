#pragma once
#include "main/FunctionGrid.h"

#include <QWidget>

class AppRuntime;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QTreeWidget;

// The main window: the printer list, the printer buttons and the function buttons of the selected model.
// Its creation runs FormCreate (companion libraries, language switch); its first show runs FormShow (the
// configuration load); its destruction runs the shutdown order.
class T_frmMain_Mobile : public QWidget {
    Q_OBJECT
public:
    explicit T_frmMain_Mobile(AppRuntime& runtime, QWidget* parent = nullptr);
    ~T_frmMain_Mobile() override;

    // Sets every text from the language file (caption with version and, in debug mode, the area).
    void InitLanguage();
    QString captionText() const;

    static constexpr int kWidth = 503;
    static constexpr int kButtonWidth = 185;
    static constexpr int kButtonHeight = 30;

signals:
    void configurationLoaded();

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void btnQuitClick();
    void btnMoreClick();

private:
    void FormCreate();
    void FormShow();
    void buildControls();
    QPushButton* makeButton(QWidget* parent, const char* name);
    void placeFunctionButtons();

    AppRuntime& runtime_;
    bool shown_ = false;
    FunctionGrid grid_{kButtonWidth, kButtonHeight};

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
    QMenu* PMenuMore = nullptr;
};
