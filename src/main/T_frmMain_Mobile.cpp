/*
 * Builds the main window's widgets in code and drives start-up through AppRuntime. The constructor
 * builds the controls and runs FormCreate. The first show runs FormShow once: configuration,
 * language texts, the companion library, font, IO callbacks, timing, the debug self-test, and
 * finally configurationLoaded. The function buttons sit in a grid object, not a layout, and the
 * destructor shuts the runtime down.
 */
#include "main/T_frmMain_Mobile.h"

#include "app/AppRuntime.h"
#include "app/DebugMode.h"
#include "app/TOrvaVar.h"
#include "diag/TGlobalVar.h"
#include "lang/CommonTexts.h"
#include "lang/ui/ApplyLanguageFont.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Function buttons in the order of the visibility table.
const char* const kFunctionButtons[] = {
    "btnPrintText",     "btnSetCodepage",    "btnPrintConfigInfo", "btnDownloadFont",
    "btnTempletManage", "btnParameterSetting", "Button1",          "btnCommandTest",
    "btnDownloadImages", "btnWifi",          "Button3",            "btnSetBTFunction2",
    "btnDownloadUserFont", "btnRfidSet",     "btnLabelAutoLearn",  "btnAdvancedSettings"};

// Sets the text on whichever of the three widget kinds `w` is; null or any other widget is
// ignored, which covers a failed findChild.
void setKeyText(QWidget* w, const QString& text) {
    if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setText(text);
    else if (auto* l = qobject_cast<QLabel*>(w)) l->setText(text);
    else if (auto* g = qobject_cast<QGroupBox*>(w)) g->setTitle(text);
}
} // namespace

T_frmMain_Mobile::T_frmMain_Mobile(AppRuntime& runtime, QWidget* parent) : QWidget(parent), runtime_(runtime) {
    setObjectName("T_frmMain_Mobile");
    buildControls();
    FormCreate();
}

// Ties the runtime's shutdown to the window's lifetime.
T_frmMain_Mobile::~T_frmMain_Mobile() { runtime_.shutdown(); }

// The object name is what InitLanguage's findChild calls look up, so it must match the names in
// kFunctionButtons.
QPushButton* T_frmMain_Mobile::makeButton(QWidget* parent, const char* name) {
    auto* b = new QPushButton(parent);
    b->setObjectName(name);
    return b;
}

void T_frmMain_Mobile::buildControls() {
    auto* root = new QVBoxLayout(this);
    lblPrinterList = new QLabel(this);
    lblPrinterList->setObjectName("lblPrinterList");
    lvPrinterList = new QTreeWidget(this);
    lvPrinterList->setObjectName("lvPrinterList");
    lvPrinterList->setRootIsDecorated(false);
    lvPrinterList->setColumnCount(3);
    lvPrinterList->setMinimumHeight(140);
    root->addWidget(lblPrinterList);
    root->addWidget(lvPrinterList);

    auto* printerRow = new QHBoxLayout;
    btnAddPrinter = makeButton(this, "btnAddPrinter");
    btnModifyPrinter = makeButton(this, "btnModifyPrinter");
    btnDeletePrinter = makeButton(this, "btnDeletePrinter");
    btnConnectTest = makeButton(this, "btnConnectTest");
    for (auto* b : {btnAddPrinter, btnModifyPrinter, btnDeletePrinter, btnConnectTest}) printerRow->addWidget(b);
    root->addLayout(printerRow);

    // The function buttons sit at computed places (SetBtnPosi), not in a layout.
    gpbFunction = new QGroupBox(this);
    gpbFunction->setObjectName("gpbFunction");
    // Each button gets a fixed size and joins functionButtons_ in table order, the order
    // placeFunctionButtons fills the grid.
    for (const char* name : kFunctionButtons) {
        auto* b = makeButton(gpbFunction, name);
        b->setFixedSize(kButtonWidth, kButtonHeight);
        functionButtons_ << b;
    }
    root->addWidget(gpbFunction);

    auto* bottom = new QHBoxLayout;
    btnDFU = makeButton(this, "btnDFU");
    btnMore = makeButton(this, "btnMore");
    btnMore->setText("+");
    btnMore->setFixedWidth(28);
    btnQuit = makeButton(this, "btnQuit");
    bottom->addWidget(btnDFU);
    bottom->addStretch();
    bottom->addWidget(btnMore);
    bottom->addWidget(btnQuit);
    root->addLayout(bottom);

    PMenuMore = new QMenu(this);
    PMenuMore->setObjectName("PMenuMore");
    // The Test actions only get object names here; nothing is connected to them in this file.
    QMenu* test = PMenuMore->addMenu("Test");
    test->addAction("TestMain")->setObjectName("mitemFrmTestMain");
    test->addAction("GetPrtBasName")->setObjectName("mitemGetPrtBasName");

    connect(btnQuit, &QPushButton::clicked, this, &T_frmMain_Mobile::btnQuitClick);
    connect(btnMore, &QPushButton::clicked, this, &T_frmMain_Mobile::btnMoreClick);
}

void T_frmMain_Mobile::FormCreate() { runtime_.formCreate(); }

void T_frmMain_Mobile::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // showEvent runs every time the window is shown again; shown_ keeps FormShow to the first
    // time.
    if (shown_) return;
    shown_ = true;
    FormShow();
}

void T_frmMain_Mobile::FormShow() {
    QElapsedTimer timer;
    timer.start();
    runtime_.loadConfiguration();
    // 8. Icon, width; the Bluetooth, RFID and label-learning buttons already live in the function group.
    setWindowIcon(QIcon(runtime_.context().g.exeDir + "icons/icon.ico"));
    setFixedWidth(kWidth);
    // 9.
    InitLanguage();
    // 10.
    runtime_.initCompanionLibrary();
    // In debug mode the minimum size is dropped.
    if (runtime_.context().g.debugMode) setMinimumSize(0, 0);
    // 12. The language font, kept in the tool state for the other forms.
    ApplyLanguageFont(this);
    // 13.
    runtime_.registerIoCallbacks();
    // Only the steps since timer.start() are counted: nanoseconds over 1e6 give milliseconds, so
    // 2,500,000 ns adds 2.5.
    runtime_.addConfigurationTime(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    // 14.
    runtime_.debugSelfTest();
    // Emitted last, after the debug self-test, so receivers see the configuration fully set up.
    emit configurationLoaded();
}

QString T_frmMain_Mobile::captionText() const {
    const AppContext& a = runtime_.context();
    QString caption = a.text("FormMain_Mobile_Caption") + "  " +
                      a.readFilesIni(a.g.languageFile, "Global", "_Version");
    // Debug mode adds the area number to the caption.
    if (a.g.debugMode) caption += " Area:" + QString::number(a.g.area) + "(0_Factory____x,1_Customer____x)";
    return caption;
}

void T_frmMain_Mobile::InitLanguage() {
    const AppContext& a = runtime_.context();
    setWindowTitle(captionText());
    const struct {
        QWidget* widget;
        const char* key;
    } texts[] = {
        {lblPrinterList, "FormMain_Mobile_lblPrinterList"},
        {btnAddPrinter, "FormMain_Mobile_btnAddPrinter"},
        {btnModifyPrinter, "FormMain_Mobile_btnModifyPrinter"},
        {btnDeletePrinter, "FormMain_Mobile_btnDeletePrinter"},
        {btnConnectTest, "FormMain_Mobile_btnConnectTest"},
        {gpbFunction, "FormMain_Mobile_gpbFunction"},
        {findChild<QPushButton*>("btnSetCodepage"), "FormMain_Mobile_btnSetCodepage"},
        {findChild<QPushButton*>("btnPrintText"), "FormMain_Mobile_btnPrintText"},
        {findChild<QPushButton*>("btnCommandTest"), "FormMain_Mobile_btnCommandTest"},
        {findChild<QPushButton*>("btnPrintConfigInfo"), "FormMain_Mobile_btnPrintConfigInfo"},
        {findChild<QPushButton*>("btnParameterSetting"), "FormMain_Mobile_btnParameterSetting"},
        {findChild<QPushButton*>("btnTempletManage"), "FormMain_Mobile_btnTempletManage"},
        {findChild<QPushButton*>("btnDownloadFont"), "FormMain_Mobile_btnDownloadFont"},
        {findChild<QPushButton*>("Button1"), "FormMain_Mobile_Button1"},
        {findChild<QPushButton*>("btnWifi"), "FormMain_Mobile_btnWifiConfig"},
        {findChild<QPushButton*>("Button3"), "FormSetArabic_Caption"},
        {btnDFU, "FormMain_Mobile_btnDFU"},
        {btnQuit, "FormMain_Mobile_btnQuit"},
        {findChild<QPushButton*>("btnDownloadImages"), "FormMain_Mobile_btnDownloadImages"},
        {findChild<QPushButton*>("btnDownloadUserFont"), "FormMain_Mobile_btnDLUF"},
        {findChild<QPushButton*>("btnAdvancedSettings"), "Lang_Word_AdvancedSettings"},
        {findChild<QPushButton*>("btnSetBTFunction2"), "Lang_Word_SetBTFunction"},
    };
    // Most keys come through the context's text(); the two lines below use KeyTable instead.
    for (const auto& t : texts) setKeyText(t.widget, a.text(t.key));
    setKeyText(findChild<QPushButton*>("btnRfidSet"), KeyTable::text("Lang_All_00210153_11"));
    setKeyText(findChild<QPushButton*>("btnLabelAutoLearn"), KeyTable::text("Lang_All_00210168_11"));
    lvPrinterList->setHeaderLabels({a.text("FormPrinterManage_lblPrinterName"), a.text("FormPrinterManage_lblPortType"),
                                    a.text("FormPrinterManage_lblNotes")});
    if (a.globalVar)
        a.globalVar->setTitles(CommonTexts::text("_MSG_Title_Error"), CommonTexts::text("_MSG_Title_Message"),
                               CommonTexts::text("_MSG_Title_Warn"));
    // The "+" menu button shows only in debug mode.
    btnMore->setVisible(a.g.debugMode);
    if (a.orva) a.orva->loadCatalogueLists();
    // Placement comes last, after loadCatalogueLists, so the grid sees each button's hidden state
    // as it now stands.
    placeFunctionButtons();
}

void T_frmMain_Mobile::placeFunctionButtons() {
    grid_.reset();
    for (QPushButton* b : functionButtons_) {
        // Only a button that is hidden and marked hiddenByModel gives up its slot; a button hidden
        // any other way keeps it. If the second button is model-hidden, the third moves into its
        // place.
        if (b->isHidden() && b->property("hiddenByModel").toBool()) continue;
        b->move(grid_.next());
    }
    // The group is exactly as tall as the grid's used rows.
    gpbFunction->setFixedHeight(grid_.usedHeight());
}

void T_frmMain_Mobile::btnQuitClick() { close(); }

// The menu opens 10 pixels below the cursor.
void T_frmMain_Mobile::btnMoreClick() { PMenuMore->popup(QCursor::pos() + QPoint(0, 10)); }
