/*
 * Runs the main window. buildControls creates the printer list, the printer buttons, a group of
 * named function buttons, the bottom row and the debug menu. The constructor then registers the
 * function forms and runs the runtime's creation step. The first show loads the configuration,
 * texts and printer list. Selecting a row binds that printer through SelectPrinter, and
 * InitCtlRight shows the buttons that apply and places them with grid_. Function buttons usually
 * read the printer's basic info first and then open a registered form by class name. The
 * destructor closes the test window, then the printer link, then shuts the runtime down.
 */
#include "main/ui/T_frmMain_Mobile.h"

#include "main/ui/FormWidgets.h"

#include "app/AppRuntime.h"
#include "app/PrinterActions.h"
#include "app/PrinterSelection.h"
#include "app/TOrvaVar.h"
#include "base/Clock.h"
#include "base/CompanionLibraries.h"
#include "catalogue/Catalogue.h"
#include "catalogue/FormChoice.h"
#include "catalogue/PrinterMap.h"
#include "device/CommandHelpers.h"
#include "device/SharedConnection.h"
#include "device/TDevNewPrt.h"
#include "device/WireTrace.h"
#include "diag/MessageOps.h"
#include "diag/Prompts.h"
#include "diag/Reporter.h"
#include "diag/TGlobalVar.h"
#include "diag/ui/TfrmTestMain.h"
#include "lang/CommonTexts.h"
#include "lang/ui/ApplyLanguageFont.h"
#include "main/ui/T_frmPrinterManage.h"

#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Sets the text of buttons and labels and the title of group boxes. Other widget kinds, and a null
// from a failed findChild, are left unchanged.
void setKeyText(QWidget* w, const QString& text) {
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setText(text);
    else if (auto* l = qobject_cast<QLabel*>(w))
        l->setText(text);
    else if (auto* g = qobject_cast<QGroupBox*>(w))
        g->setTitle(text);
}

// Disables a window for the scope of an exchange and enables it again on every way out.
class DisabledWhile {
public:
    // The destructor re-enables the window on every exit, early return or exception. Copying is
    // deleted because a copy would re-enable the window early.
    explicit DisabledWhile(QWidget* w) : w_(w) { w_->setEnabled(false); }
    ~DisabledWhile() { w_->setEnabled(true); }
    DisabledWhile(const DisabledWhile&) = delete;
    DisabledWhile& operator=(const DisabledWhile&) = delete;

private:
    QWidget* w_;
};

// List columns: caption, port type, port descriptor, notes.
constexpr int kColumnWidths[] = {80, 40, 230, 230};
} // namespace

// The controls exist before the forms are registered and before the runtime's creation step, so
// nothing that runs later finds a missing widget.
T_frmMain_Mobile::T_frmMain_Mobile(AppRuntime& runtime, QWidget* parent)
    : QWidget(parent), runtime_(runtime) {
    setObjectName("T_frmMain_Mobile");
    buildControls();
    FunctionForms::registerShipped();
    FormCreate();
}

T_frmMain_Mobile::~T_frmMain_Mobile() {
    // The test window is released first because it uses the printer link that is closed next.
    testMain_.reset(); // it uses the printer link, which the shutdown frees
    // The link is closed only when the application context and its orva object exist.
    if (hasApp() && app().orva) printerLink().Close();
    runtime_.shutdown();
}

TDevNewPrt& T_frmMain_Mobile::printerLink() {
    // Requires app().orva to be set, because it dereferences orva->printer without checking.
    return *app().orva->printer;
}

void T_frmMain_Mobile::buildControls() {
    auto* root = new QVBoxLayout(this);
    lblPrinterList = new QLabel(this);
    lblPrinterList->setObjectName("lblPrinterList");
    lvPrinterList = new QTreeWidget(this);
    lvPrinterList->setObjectName("lvPrinterList");
    lvPrinterList->setRootIsDecorated(false);
    lvPrinterList->setColumnCount(4);
    lvPrinterList->setHeaderHidden(true);
    // Columns keep the fixed widths below instead of the last column stretching to the window
    // edge.
    lvPrinterList->header()->setStretchLastSection(false);
    for (int c = 0; c < 4; ++c)
        lvPrinterList->setColumnWidth(c, kColumnWidths[c]);
    lvPrinterList->setSelectionMode(QAbstractItemView::SingleSelection);
    lvPrinterList->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvPrinterList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvPrinterList->setTextElideMode(Qt::ElideNone); // each cell clipped to its column
    lvPrinterList->setMinimumHeight(140);
    // The selected row in white on navy, the others black on white, whether or not the list has focus.
    QPalette pal = lvPrinterList->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::Highlight, QColor(0, 0, 128));
        pal.setColor(group, QPalette::HighlightedText, Qt::white);
        pal.setColor(group, QPalette::Base, Qt::white);
        pal.setColor(group, QPalette::Text, Qt::black);
    }
    lvPrinterList->setPalette(pal);
    // Key events arrive at the list itself, and mouse presses and releases at its viewport, so
    // eventFilter watches both.
    lvPrinterList->installEventFilter(this);
    lvPrinterList->viewport()->installEventFilter(this);
    root->addWidget(lblPrinterList);
    root->addWidget(lvPrinterList);

    auto* printerRow = new QHBoxLayout;
    btnAddPrinter = named<QPushButton>(this, "btnAddPrinter");
    btnModifyPrinter = named<QPushButton>(this, "btnModifyPrinter");
    btnDeletePrinter = named<QPushButton>(this, "btnDeletePrinter");
    btnConnectTest = named<QPushButton>(this, "btnConnectTest");
    for (auto* b : {btnAddPrinter, btnModifyPrinter, btnDeletePrinter, btnConnectTest})
        printerRow->addWidget(b);
    root->addLayout(printerRow);

    // The function buttons sit at computed places (SetBtnPosi), not in a layout.
    gpbFunction = new QGroupBox(this);
    gpbFunction->setObjectName("gpbFunction");
    // The buttons are kept in buttonNames order. InitCtlRight relies on this order to pair each
    // button with its visibleButtons entry by index.
    for (const char* name : FunctionDispatch::buttonNames()) {
        auto* b = named<QPushButton>(gpbFunction, name);
        // A fixed size keeps each button exactly the kButtonWidth × kButtonHeight that grid_
        // assumes when it computes positions.
        b->setFixedSize(kButtonWidth, kButtonHeight);
        functionButtons_ << b;
    }
    root->addWidget(gpbFunction);

    auto* bottom = new QHBoxLayout;
    btnDFU = named<QPushButton>(this, "btnDFU");
    btnMore = named<QPushButton>(this, "btnMore");
    btnMore->setText("+");
    btnMore->setFixedWidth(28);
    btnQuit = named<QPushButton>(this, "btnQuit");
    bottom->addWidget(btnDFU);
    lblStatus = named<QLabel>(this, "lblStatus");
    lblStatus->setWordWrap(true);
    bottom->addWidget(lblStatus, 1);
    bottom->addWidget(btnMore);
    bottom->addWidget(btnQuit);
    root->addLayout(bottom);

    PMenuMore = new QMenu(this);
    PMenuMore->setObjectName("PMenuMore");
    QMenu* test = PMenuMore->addMenu("Test");
    QAction* testMain = test->addAction("TestMain");
    testMain->setObjectName("mitemFrmTestMain");
    QAction* basName = test->addAction("GetPrtBasName");
    basName->setObjectName("mitemGetPrtBasName");
    // The text is empty here and is set each time the menu opens, because it depends on whether
    // recording is running.
    mitemRecordTraffic = PMenuMore->addAction(QString());
    mitemRecordTraffic->setObjectName("mitemRecordTraffic");

    connect(btnAddPrinter, &QPushButton::clicked, this, &T_frmMain_Mobile::btnAddPrinterClick);
    connect(btnModifyPrinter, &QPushButton::clicked, this, &T_frmMain_Mobile::btnModifyPrinterClick);
    connect(btnDeletePrinter, &QPushButton::clicked, this, &T_frmMain_Mobile::btnDeletePrinterClick);
    connect(btnConnectTest, &QPushButton::clicked, this, &T_frmMain_Mobile::btnConnectTestClick);
    connect(btnDFU, &QPushButton::clicked, this, &T_frmMain_Mobile::btnDFUClick);
    connect(btnQuit, &QPushButton::clicked, this, &T_frmMain_Mobile::btnQuitClick);
    connect(btnMore, &QPushButton::clicked, this, &T_frmMain_Mobile::btnMoreClick);
    connect(testMain, &QAction::triggered, this, &T_frmMain_Mobile::mitemFrmTestMainClick);
    connect(basName, &QAction::triggered, this, &T_frmMain_Mobile::mitemGetPrtBasNameClick);
    connect(mitemRecordTraffic, &QAction::triggered, this, &T_frmMain_Mobile::mitemRecordTrafficClick);
    // This must run after the function buttons exist, because their connections find the buttons
    // by object name.
    connectFunctionButtons();
}

void T_frmMain_Mobile::connectFunctionButtons() {
    // Connects the named button to a member slot. The name must be one created from buttonNames,
    // or findChild returns null and the connect fails.
    auto on = [this](const char* name, auto handler) {
        connect(findChild<QPushButton*>(name), &QPushButton::clicked, this, handler);
    };
    // The captured formClass must outlive the connection, which holds for the string literals
    // passed below. Most forms read the printer's basic info first.
    auto form = [this](const char* name, const char* formClass, bool readBasicInfo = true) {
        connect(findChild<QPushButton*>(name), &QPushButton::clicked, this, [this, formClass, readBasicInfo] {
            simpleFormClick(QString::fromLatin1(formClass), readBasicInfo);
        });
    };
    on("btnParameterSetting", &T_frmMain_Mobile::btnParameterSettingClick);
    on("btnWifi", &T_frmMain_Mobile::btnWifiClick);
    on("btnPrintText", &T_frmMain_Mobile::btnPrintTextClick);
    on("btnPrintConfigInfo", &T_frmMain_Mobile::btnPrintConfigInfoClick);
    on("Button1", &T_frmMain_Mobile::Button1Click);
    on("btnLabelAutoLearn", &T_frmMain_Mobile::btnLabelAutoLearnClick);
    form("btnCommandTest", "T_frm_Mobile_CommandTest");
    form("btnSetCodepage", "T_frmSetCodepage");
    form("btnTempletManage", "T_frmTempletManage");
    form("Button3", "T_frmSetArabic");
    form("btnDownloadUserFont", "TfrmDLF");
    form("btnAdvancedSettings", "TfrmMobileAdvancedSettings");
    form("btnSetBTFunction2", "TfrmSet_Bt_1");
    // The RFID form opens without reading the printer's basic info.
    form("btnRfidSet", "TfrmRfidSet", false);
    // The font download form is chosen by the current model, so it is looked up at click time, not
    // when connecting.
    connect(findChild<QPushButton*>("btnDownloadFont"), &QPushButton::clicked, this, [this] {
        ReadPrtBasicInfo();
        openForm(FunctionDispatch::downloadFontFormClass(app().g.current.model));
    });
    connect(findChild<QPushButton*>("btnDownloadImages"), &QPushButton::clicked, this, [this] {
        ReadPrtBasicInfo();
        FunctionFormArgs args;
        args.imageMode = 0;
        openForm(QStringLiteral("T_frmDownloadImages"), args);
    });
}

void T_frmMain_Mobile::FormCreate() {
    runtime_.formCreate();
}

// shown_ makes FormShow run only on the first show, not after the window is hidden and shown
// again.
void T_frmMain_Mobile::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (shown_) return;
    shown_ = true;
    FormShow();
}

void T_frmMain_Mobile::FormShow() {
    QElapsedTimer timer;
    timer.start();
    // The configuration is loaded first, because everything below reads settings and paths from
    // the runtime context.
    runtime_.loadConfiguration();
    // The window's icon and width; the Bluetooth, RFID and label-learning buttons already live in the
    // function group.
    setWindowIcon(QIcon(runtime_.context().g.iconsDir + "icon.ico"));
    setFixedWidth(kWidth);
    // InitLanguage ends by hiding every function button. LoadPrinterList then selects a row and
    // shows the ones that apply.
    InitLanguage();
    runtime_.initCompanionLibrary();
    // One box at start when the command library cannot transform model names (they are matched as listed).
    const QString companion = runtime_.companionWarning();
    // Only shown when companionWarning returns text.
    if (!companion.isEmpty())
        app().prompts->message(LangText("_MSG_Title_Warn"), companion, Prompts::Icon::Warning);
    // Debug mode: a sizeable border. The window grows freely but never below its normal size (the fixed
    // width and the layout's height), so the function buttons are never cut.
    if (runtime_.context().g.debugMode) setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    LoadPrinterList();
    // The language font, kept in the tool state for the other forms.
    ApplyLanguageFont(this);
    runtime_.registerIoCallbacks();
    // Nanoseconds become milliseconds, for example 250,000,000 ns gives 250.0.
    runtime_.addConfigurationTime(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    runtime_.debugSelfTest();
    if (runtime_.context().g.debugMode) showTestMain();
    // Emitted only after the list, font, callbacks and self-test are done.
    emit configurationLoaded();
}

QString T_frmMain_Mobile::captionText() const {
    const AppContext& a = runtime_.context();
    QString caption =
        a.text("FormMain_Mobile_Caption") + "  " + a.readFilesIni(a.g.languageFile, "Global", "_Version");
    // The area number is shown only in debug mode.
    if (a.g.debugMode) caption += " Area:" + QString::number(a.g.area) + "(0_Factory____x,1_Customer____x)";
    // While the traffic is recorded the caption says so, whoever started it (--trace or the menu).
    if (WireTrace::recording()) caption += "  " + a.text("FormMain_Mobile_Recording");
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
    // Buttons looked up by name that do not exist give null, which setKeyText skips.
    for (const auto& t : texts)
        setKeyText(t.widget, a.text(t.key));
    setKeyText(findChild<QPushButton*>("btnRfidSet"), KeyTable::text("Lang_All_00210153_11"));
    setKeyText(findChild<QPushButton*>("btnLabelAutoLearn"), KeyTable::text("Lang_All_00210168_11"));
    if (a.globalVar)
        a.globalVar->setTitles(CommonTexts::text("_MSG_Title_Error"), CommonTexts::text("_MSG_Title_Message"),
                               CommonTexts::text("_MSG_Title_Warn"));
    // The "+" menu button only appears in debug mode.
    btnMore->setVisible(a.g.debugMode);
    if (a.orva) a.orva->loadCatalogueLists();
    // Hides the function buttons again, so a later call shows no function button until a row is
    // clicked again.
    hideFunctionButtons();
}

// Until a printer is selected no function button shows: which ones apply is the selection's to decide.
void T_frmMain_Mobile::hideFunctionButtons() {
    // After reset, usedHeight is 27, so the group shrinks to its title strip.
    for (QPushButton* b : functionButtons_)
        b->setVisible(false);
    grid_.reset();
    gpbFunction->setFixedHeight(grid_.usedHeight());
}

void T_frmMain_Mobile::InitCtlRight() {
    // visibleButtons must have an entry for each button in functionButtons_, because it is indexed
    // by the same position.
    const auto visible = FunctionDispatch::visibleButtons(app().g.current.model, *app().orva);
    grid_.reset();
    for (int i = 0; i < functionButtons_.size(); ++i) {
        functionButtons_[i]->setVisible(visible[i]);
        // Only visible buttons take grid slots, so the shown ones close up. For example, if
        // buttons 0, 3 and 4 are shown, they land at (33,27), (251,27) and (33,76), and the group
        // becomes 125 high.
        if (visible[i]) functionButtons_[i]->move(grid_.next()); // SetBtnPosi
    }
    gpbFunction->setFixedHeight(grid_.usedHeight());
    btnMore->setVisible(app().g.debugMode);
    // Only a window already on screen is resized to the new group height. Before the first show,
    // the layout sizes it.
    if (isVisible()) adjustSize();
}

// ---- the printer list ----

int T_frmMain_Mobile::selectedRow() const {
    const QList<QTreeWidgetItem*> items = lvPrinterList->selectedItems();
    // Returns -1 when no row is selected, and callers treat that as "no printer".
    return items.isEmpty() ? -1 : lvPrinterList->indexOfTopLevelItem(items.first());
}

void T_frmMain_Mobile::selectRow(int row) {
    QTreeWidgetItem* item = lvPrinterList->topLevelItem(row);
    // An out-of-range row, including -1, gives no item and leaves the selection as it is.
    if (!item) return;
    lvPrinterList->setCurrentItem(item);
    item->setSelected(true);
}

void T_frmMain_Mobile::restoreSelection() {
    // The last clicked row comes back, clamped to the current last row. On an empty list, count -
    // 1 is -1, so nothing is selected.
    if (selectedRow() < 0 && lastIndex_ >= 0)
        selectRow(std::min(lastIndex_, lvPrinterList->topLevelItemCount() - 1));
}

void T_frmMain_Mobile::updateDeleteButton() {
    // At least one printer always remains: delete is enabled only when more than one row exists.
    btnDeletePrinter->setEnabled(lvPrinterList->topLevelItemCount() > 1);
}

void T_frmMain_Mobile::fillListView() {
    lvPrinterList->clear();
    for (const PrinterRecord& r : list_.records()) {
        QStringList cells{r.name, r.portType, r.descriptor, r.notes};
        for (QString& cell : cells)
            cell = PrinterList::shownField(cell);
        lvPrinterList->addTopLevelItem(new QTreeWidgetItem(cells));
    }
}

void T_frmMain_Mobile::LoadPrinterList(int row) {
    const QString path = PrinterList::filePath();
    const PrinterList::ReadStatus status = list_.read(path);
    // On an unreadable file, nothing is written back. Only the error is shown.
    if (status == PrinterList::ReadStatus::Unreadable) {
        // Never replace a list we could not read with the default record.
        ShowError(LangText("FormMain_Mobile_MSGListUnreadable").replace("{0}", path));
    } else if (list_.recordCount() == 0) {
        const QStringList& models = app().g.modelNames;
        if (models.isEmpty()) {
            ShowError(LangText("FormMain_Mobile_MSGNoModelNames"));
        } else {
            // The default record is built from the model names, and it is only added when the file
            // is still empty while the change runs.
            const PrinterRecord fallback = PrinterList::defaultRecord(models);
            const auto saved = PrinterList::change(
                path, [&](PrinterList& l) { return PrinterList::addDefaultIfEmpty(l, fallback); }, false,
                &list_);
            // Unchanged means the file was already filled meanwhile, so that case shows no error.
            if (!saved.saved() && saved.status != PrinterList::ChangeStatus::Unchanged) {
                ShowError(PrinterList::changeMessage(saved));
                // Shown although it could not be stored: the program still works with it.
                if (list_.recordCount() == 0) list_.append(fallback);
            }
        }
    }
    // skippedWarned_ limits this warning to once per run, whatever the number of reloads.
    if (list_.skippedCount() > 0 && !skippedWarned_) {
        skippedWarned_ = true;
        app().prompts->message(LangText("_MSG_Title_Warn"),
                               LangText("FormMain_Mobile_MSGSkippedRecords")
                                   .replace("{0}", QString::number(list_.skippedCount())),
                               Prompts::Icon::Warning);
    }
    fillListView();
    const int count = lvPrinterList->topLevelItemCount();
    if (count > 0)
        selectRow(std::clamp(row, 0, count - 1));
    else
        hideFunctionButtons();
    // selectRow does not go through the click path, which runs only from eventFilter, so the
    // printer is bound explicitly here.
    lvPrinterListClick();
    updateDeleteButton();
}

void T_frmMain_Mobile::lvPrinterListClick() {
    const int row = selectedRow();
    // No row selected: the last selected row comes back, unless a delete just asked to skip that once.
    if (row < 0) {
        if (skipRestore_)
            skipRestore_ = false;
        else
            restoreSelection();
        return;
    }
    // lastIndex_ is what restoreSelection and the printer buttons fall back to when the list loses
    // its selection.
    lastIndex_ = row;
    lblStatus->clear(); // it spoke of the printer selected before
    // Make the row the current printer and bind the printer object for its port kind.
    const SelectionResult selected =
        SelectPrinter(list_.records().value(row), printerLink(), sharedConnection());
    if (!selected.created()) ShowError(selected.createError);
    // Runs even when the printer object could not be created, so the buttons always match the
    // current model.
    InitCtlRight();
}

bool T_frmMain_Mobile::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lvPrinterList->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            // A click on empty space leaves no row selected, as the list of the original platform does.
            auto* me = static_cast<QMouseEvent*>(event);
            // The press is consumed, so the view does not also act on it. The row selection simply
            // stays cleared.
            if (!lvPrinterList->indexAt(me->position().toPoint()).isValid()) {
                lvPrinterList->clearSelection();
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            // Queued so that the view has updated its selection from this release before the
            // selected row is read.
            QMetaObject::invokeMethod(this, &T_frmMain_Mobile::lvPrinterListClick, Qt::QueuedConnection);
        }
    } else if (watched == lvPrinterList && event->type() == QEvent::KeyRelease) {
        // Moving with the keys selects a printer as a click does.
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Only navigation keys count. Other keys do not re-bind the printer.
        if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Home || key == Qt::Key_End ||
            key == Qt::Key_PageUp || key == Qt::Key_PageDown)
            lvPrinterListClick();
    }
    return QWidget::eventFilter(watched, event);
}

T_frmPrinterManage& T_frmMain_Mobile::printerManage() {
    // Created once at start-up beside the main window; made here when the program did not.
    auto* dialog = findChild<T_frmPrinterManage*>(QString(), Qt::FindDirectChildrenOnly);
    // The new dialog is a direct child of this window, so the next findChild returns the same
    // instance.
    return dialog ? *dialog : *new T_frmPrinterManage(this);
}

void T_frmMain_Mobile::btnAddPrinterClick() {
    restoreSelection();
    T_frmPrinterManage& dialog = printerManage();
    dialog.mode = QStringLiteral("Add");
    dialog.showModal();
    // Before the reload, list_ still has the old count, which is the index of the added last row.
    // For example, 3 records give row 3. LoadPrinterList clamps it anyway.
    if (dialog.result != 0) LoadPrinterList(list_.recordCount()); // the new last row
    updateDeleteButton();
}

void T_frmMain_Mobile::btnModifyPrinterClick() {
    restoreSelection();
    const int row = selectedRow();
    if (row < 0) return;
    const PrinterRecord record = list_.records().value(row);
    T_frmPrinterManage& dialog = printerManage();
    dialog.mode = QStringLiteral("Modify");
    dialog.recordIndex = row;
    dialog.modelName = app().g.current.model;
    dialog.portType = record.portType;
    dialog.portDescriptor = record.descriptor;
    dialog.notes = record.notes;
    // The dialog is given the unedited record as well, next to the fields it may change.
    dialog.original = record;
    dialog.showModal();
    if (dialog.result != 0) LoadPrinterList(row);
    updateDeleteButton();
}

void T_frmMain_Mobile::btnDeletePrinterClick() {
    restoreSelection();
    const int row = selectedRow();
    if (row < 0) return;
    // Nothing is deleted unless the user confirms.
    if (!AskOkCancel(LangText("FormMain_Mobile_MSGDeletePrinter"))) return;
    // The file as it is now, less the printer shown in this row: a printer another window or prtutil
    // added meanwhile stays.
    const PrinterRecord shown = list_.records().value(row);
    const auto removed = PrinterList::change(
        PrinterList::filePath(),
        [&](PrinterList& l) {
            // The shown record is looked up in the file as it reads now, starting from its shown
            // row, so the matching printer is removed even if rows moved.
            const int at = l.rowOf(shown, row);
            if (at < 0) return PrinterList::ChangeStatus::Unchanged; // already gone
            l.remove(at);
            return PrinterList::ChangeStatus::Ok;
        },
        true, &list_);
    // Unchanged means the printer was already gone, so that case shows no error.
    if (!removed.saved() && removed.status != PrinterList::ChangeStatus::Unchanged)
        ShowError(PrinterList::changeMessage(removed));
    fillListView();
    // The flag stops a restore of the deleted row's index if the selection ends up empty, for
    // example when the list is now empty.
    skipRestore_ = true;
    // Selects the row that moved into the deleted one's place, or the new last row. For example,
    // deleting row 4 of 5 selects row 3.
    selectRow(std::min(row, lvPrinterList->topLevelItemCount() - 1));
    lvPrinterListClick();
    updateDeleteButton();
}

void T_frmMain_Mobile::btnConnectTestClick() {
    const CurrentPrinter& cur = app().g.current;
    ConnectionTest(sharedConnection(), cur.port, printerLink().PortKind, true);
}

// ---- function buttons ----

void T_frmMain_Mobile::ReadPrtBasicInfo() {
    ::ReadPrtBasicInfo(printerLink());
}

void T_frmMain_Mobile::openForm(const QString& className, const FunctionFormArgs& args) {
    // Arguments left at their defaults are passed when the caller gives none.
    if (const FunctionFormFactory* factory = FunctionForms::find(className)) {
        (*factory)(this, args);
        return;
    }
    showNotAvailable();
}

void T_frmMain_Mobile::simpleFormClick(const QString& className, bool readBasicInfo) {
    if (readBasicInfo) ReadPrtBasicInfo();
    openForm(className);
}

void T_frmMain_Mobile::showNotAvailable() {
    ShowInfo(LangText("FormMain_Mobile_FunctionNotAvailable"));
}

void T_frmMain_Mobile::debugShowDispatch(int type, const QString& matchedList, const QString& caption,
                                         const QString& prompt) {
    // Only runs in debug mode, and only to show the choice. The form opened afterwards is not
    // affected.
    if (!app().g.debugMode) return;
    const QString shown =
        matchedList.isEmpty() ? QStringLiteral("Other Prt...(") + QStringLiteral(")") : matchedList;
    ShowInfo(KeyTable::text("Lang_Pos_00010030_11").replace("{0}", shown));
    // The input box offers the chosen type number. Only the trace line records what was entered.
    const QString entered = app().prompts->input(caption, prompt, QString::number(type));
    if (app().globalVar) app().globalVar->trace(caption + entered);
}

void T_frmMain_Mobile::btnParameterSettingClick() {
    // The window stays disabled through the read, the choice and the form, and is enabled again
    // when this returns.
    DisabledWhile disabled(this);
    ReadPrtBasicInfo();
    const FormChoice choice = ChooseParameterForm(app().g.current.model, app().orva->catalogue);
    debugShowDispatch(choice.type, choice.matchedList, QStringLiteral("SetParaSetType:"),
                      QStringLiteral("Title:Test - SetParaSetType"));
    openForm(FunctionDispatch::parameterFormClass(choice.type));
}

void T_frmMain_Mobile::btnWifiClick() {
    ReadPrtBasicInfo();
    const FormChoice choice = ChooseWifiForm(app().g.current.model, app().orva->ftn, app().orva->permissions);
    debugShowDispatch(choice.type, choice.matchedList, QStringLiteral("WifiSetType:"),
                      QStringLiteral("Title:Test - WifiSetType"));
    openForm(FunctionDispatch::wifiFormClass(choice.type));
}

void T_frmMain_Mobile::btnPrintTextClick() {
    ReadPrtBasicInfo();
    const CurrentPrinter& cur = app().g.current;
    FunctionFormArgs args;
    // The paper width is only filled when the printer's language is 1.
    if (cur.language == 1) args.paperWidth = QString::number(PaperWidthFor(cur.model, app().g.debugMode));
    openForm(FunctionDispatch::printTextFormClass(cur.language), args);
}

void T_frmMain_Mobile::btnPrintConfigInfoClick() {
    ReadPrtBasicInfo();
    const ActionResult r = PrintConfigInfo(printerLink(), sharedConnection());
    // Failures marked silent are not reported again.
    if (!r.ok() && !r.silent) Report(r.status);
}

void T_frmMain_Mobile::Button1Click() {
    ReadPrtBasicInfo();
    QString length, error;
    if (ReadPrintLength(true, &length, &error))
        ShowInfo(LangText("FormMain_Mobile_Button1MSG").replace("{1}", length));
    else if (!error.isEmpty())
        ShowError(error);
}

void T_frmMain_Mobile::btnLabelAutoLearnClick() {
    lblStatus->clear();
    // The printer answers nothing: the line says whether the command went out (an open failure has
    // also shown its box).
    const bool sent = CmdDo(QStringLiteral("\"paper_learn\"")) == 0;
    lblStatus->setText(LangText(sent ? "Lang_LabelLearnSent" : "Lang_LabelLearnFailed"));
}

void T_frmMain_Mobile::btnDFUClick() {
    ReadPrtBasicInfo();
    const QString formClass = FunctionDispatch::dfuFormClass(app().g.current.model);
    // When the model has a DFU form, it wins and the external tool is not used.
    if (!formClass.isEmpty()) {
        openForm(formClass);
        return;
    }
    // Only switch the printer into update mode when the program that updates it can be started.
    const QString tool = FunctionDispatch::dfuToolPath(app().g.exeDir);
    const QFileInfo info(tool);
    // The tool is checked before any bytes go out, so the printer is not put into update mode when
    // nothing can update it.
    if (!info.isFile() || !info.isExecutable()) {
        ShowError(
            LangText("FormMain_Mobile_MSGDfuToolMissing").replace("{0}", QDir::toNativeSeparators(tool)));
        return;
    }
    const ActionResult sent =
        WriteToCurrentPort(FunctionDispatch::dfuBytes(), printerLink(), sharedConnection());
    if (!sent.ok()) {
        Report(sent.status);
        return;
    }
    // Started directly (no shell) with our files folder and language, so it speaks as we do; the
    // program does not wait for it.
    if (!QProcess::startDetached(
            tool,
            {QStringLiteral("--files-dir"), app().g.filesDir, QStringLiteral("--lang"), app().g.uiLanguageId},
            info.absolutePath()))
        ShowError(
            LangText("FormMain_Mobile_MSGDfuToolFailed").replace("{0}", QDir::toNativeSeparators(tool)));
}

void T_frmMain_Mobile::btnQuitClick() {
    close();
}

void T_frmMain_Mobile::btnMoreClick() {
    mitemRecordTraffic->setText(LangText(WireTrace::recording() ? "FormMain_Mobile_mitemStopRecording"
                                                                : "FormMain_Mobile_mitemRecordTraffic"));
    // Opens 10 pixels below the cursor with the recording item's text freshly set.
    PMenuMore->popup(QCursor::pos() + QPoint(0, 10));
}

// Records every byte to and from the printers into a pcapng file for support, passwords and PINs as
// stars; chosen again, it stops.
void T_frmMain_Mobile::mitemRecordTrafficClick() {
    if (WireTrace::recording()) {
        WireTrace::stop();
    } else {
        const QString path = app().prompts->saveFile(LangText("FormMain_Mobile_mitemRecordTraffic"),
                                                     QStringLiteral("pcapng (*.pcapng)"));
        // An empty path means the save dialog was cancelled, so nothing starts and the caption
        // stays the same.
        if (path.isEmpty()) return;
        QString error;
        if (!WireTrace::start(path, true, &error)) {
            Report(Status::failure(QStringLiteral("FormMain_Mobile_MSGRecordFailed")).withDetail(error));
            return;
        }
    }
    // Reached after a stop or a successful start, so the recording note in the caption is updated.
    setWindowTitle(captionText());
}

void T_frmMain_Mobile::mitemFrmTestMainClick() {
    ReadPrtBasicInfo();
    showTestMain();
}

void T_frmMain_Mobile::showTestMain() {
    // Created once and reused afterwards. Showing it again only brings it to the front.
    if (!testMain_) testMain_ = std::make_unique<TfrmTestMain>(printerLink());
    testMain_->show();
    testMain_->raise();
}

void T_frmMain_Mobile::mitemGetPrtBasNameClick() {
    // Only answers in debug mode.
    if (!app().g.debugMode) return;
    const CurrentPrinter& cur = app().g.current;
    ShowInfo("Test - PrtDefName:" + cur.displayName + ",PrtBasName:" + cur.model);
}
