/*
 * Manages the files stored in a TSPL printer's memories through a StoredFilesStore member. The
 * save-position combo picks the memory. Changing it, pressing Refresh, or finishing any button but
 * Print reads the listing again into the list, keeping the raw name bytes on each item. Five
 * action buttons share MouseClick, which opens the store, dispatches on the sender and reports a
 * failing Status. Every operation runs inside guarded, so an exception becomes an error message;
 * done closes the store.
 */
#include "tools/ui/T_frmTempletManage.h"

#include "main/ui/FormWidgets.h"
#include "tools/ui/T_frmDownloadFile_TSPL.h"

#include "base/AppContext.h"
#include "diag/MessageOps.h"
#include "diag/Reporter.h"
#include "diag/ui/ControlLooks.h"
#include "lang/PrintableText.h"
#include "lang/ui/ApplyLanguageFont.h"

#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>

namespace {
// The item role that holds a file's name as the printer's raw bytes, next to the escaped display
// text.
constexpr int kNameRole = Qt::UserRole;

QString text(const char* key) {
    return LangText(QLatin1String(key));
}
// Runs one operation of the dialog; an exception shows its message and leaves the dialog usable.
template <typename Op> void guarded(Op op) {
    try {
        op();
    } catch (const std::exception& e) {
        // The exception text is decoded with the local 8-bit codec before it is shown.
        ShowError(QString::fromLocal8Bit(e.what()));
    }
}
} // namespace

T_frmTempletManage::T_frmTempletManage(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("T_frmTempletManage"));
    setModal(true);
    lblTempletList = named<QLabel>(this, "lblTempletList");
    lstImagesList = named<QListWidget>(this, "lstImagesList");
    lblTempletSavePosition = named<QLabel>(this, "lblTempletSavePosition");
    cmbTempletSavePosition = fittedList(this, "cmbTempletSavePosition");
    lblSpaceInfo = named<QLabel>(this, "lblSpaceInfo");
    btnDownload = named<QPushButton>(this, "btnDownload");
    btnPrint = named<QPushButton>(this, "btnPrint");
    btnDelCurrent = named<QPushButton>(this, "btnDelCurrent");
    btnDelPosiAll = named<QPushButton>(this, "btnDelPosiAll");
    btnDelAll = named<QPushButton>(this, "btnDelAll");
    btnRefresh = named<QPushButton>(this, "btnRefresh");
    btnClose = named<QPushButton>(this, "btnClose");

    auto* buttons = new QVBoxLayout;
    auto* position = new QHBoxLayout;
    position->addWidget(lblTempletSavePosition);
    position->addWidget(cmbTempletSavePosition, 1);
    buttons->addLayout(position);
    for (QPushButton* b : {btnDownload, btnPrint, btnDelCurrent, btnDelPosiAll, btnDelAll, btnRefresh})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* grid = new QGridLayout;
    grid->addWidget(lblTempletList, 0, 0);
    grid->addWidget(lstImagesList, 1, 0);
    grid->addLayout(buttons, 1, 1);
    grid->setColumnStretch(0, 1);
    auto* main = new QVBoxLayout(this);
    main->addLayout(grid);
    main->addWidget(lblSpaceInfo);
    main->addLayout(buttonRow({btnClose}));

    // The five action buttons share one slot, which tells them apart by sender.
    for (QPushButton* b : {btnDownload, btnPrint, btnDelCurrent, btnDelPosiAll, btnDelAll})
        connect(b, &QPushButton::clicked, this, &T_frmTempletManage::MouseClick);
    connect(btnRefresh, &QPushButton::clicked, this, &T_frmTempletManage::RefreshTemplet);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
}

FileMemory T_frmTempletManage::memory() const {
    // Index 1 is DRAM. Index 0 selects flash, and so does -1 while the combo is empty.
    return cmbTempletSavePosition->currentIndex() == 1 ? FileMemory::Dram : FileMemory::Flash;
}

void T_frmTempletManage::InitLanguage() {
    const QString icon = app().g.iconsDir + "icon.ico";
    if (QFile::exists(icon)) setWindowIcon(QIcon(icon));
    setWindowTitle(text("FormTempletManage_Caption"));
    lblTempletList->setText(text("FormTempletManage_lblTempletList"));
    lblTempletSavePosition->setText(text("FormTempletManage_lblTempletSavePosition"));
    btnDownload->setText(text("FormTempletManage_btnDownload"));
    btnPrint->setText(text("FormTempletManage_btnPrint"));
    btnDelCurrent->setText(text("FormTempletManage_btnDelCurrent"));
    btnDelPosiAll->setText(text("FormTempletManage_btnDelPosiAll"));
    btnDelAll->setText(text("FormTempletManage_btnDelAll"));
    btnRefresh->setText(text("FormTempletManage_btnRefresh"));
    btnClose->setText(text("_Close"));
    // Entry 0 is the flash memory, entry 1 the plain one.
    cmbTempletSavePosition->clear();
    // Item2 is added first and so becomes entry 0, flash; Item1 becomes entry 1.
    cmbTempletSavePosition->addItem(text("FormTempletManage_cmbTempletSavePosition_Item2"));
    cmbTempletSavePosition->addItem(text("FormTempletManage_cmbTempletSavePosition_Item1"));
    cmbTempletSavePosition->setCurrentIndex(0);
    ApplyLanguageFont(this);
}

void T_frmTempletManage::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shown_) return;
    shown_ = true;
    InitLanguage();
    fitAndCentre(this);
    // Connected only after InitLanguage has filled the combo, so clearing and refilling it does
    // not start a listing. The first listing is deferred until the dialog is on screen.
    connect(cmbTempletSavePosition, &QComboBox::currentIndexChanged, this,
            &T_frmTempletManage::RefreshTemplet);
    QTimer::singleShot(0, this, &T_frmTempletManage::RefreshTemplet);
}

void T_frmTempletManage::RefreshTemplet() {
    guarded([this] {
        setHourglass(this, true);
        const StoredFilesStore::Listing listing = store_.refresh(memory());
        setHourglass(this, false);
        // A failed listing is reported, and the old entries stay in the list.
        if (!listing.status) {
            Report(listing.status);
            return;
        }
        lstImagesList->clear();
        // Each byte of a name is one character, controls shown escaped; the bytes themselves go back to
        // the printer.
        for (const QByteArray& name : listing.names) {
            auto* item =
                new QListWidgetItem(PrintableText::escaped(QString::fromLatin1(name)), lstImagesList);
            item->setData(kNameRole, name);
        }
        // The two delete-all buttons follow whether the memory has any entry. Print and
        // Delete-current stay enabled and rely on selectedName.
        const bool any = lstImagesList->count() > 0;
        btnDelPosiAll->setEnabled(any);
        btnDelAll->setEnabled(any);
        // Missing space figures are reported as a read error of their own, but the names just read
        // stay listed.
        if (listing.space)
            lblSpaceInfo->setText(
                StoredFiles::spaceText(text("FormTempletManage_lblSpaceInfo"), *listing.space));
        else
            ShowError(text("_Err_ReadData"));
    });
}

std::optional<QByteArray> T_frmTempletManage::selectedName() const {
    const QListWidgetItem* item = lstImagesList->currentItem();
    // A current item that is not selected counts as no selection, so Print and Delete-current then
    // do nothing.
    if (!item || !item->isSelected()) return std::nullopt;
    return item->data(kNameRole).toByteArray();
}

void T_frmTempletManage::MouseClick() {
    // sender() is read here in the slot itself, then captured into the operation.
    QObject* sender = QObject::sender();
    guarded([this, sender] {
        // Every button first opens the store; if that fails, the failure is reported and nothing
        // else happens.
        if (Status s = store_.open(); !s) {
            Report(s);
            return;
        }
        // The operation uses the memory chosen in the combo at the time of the click.
        const FileMemory m = memory();
        Status s = Status::success();
        if (sender == btnDownload) {
            T_frmDownloadFile_TSPL download(store_, m, this);
            download.exec();
        } else if (sender == btnPrint) {
            if (const auto name = selectedName()) {
                if (s = store_.run(*name); !s) Report(s);
            }
            return; // printing leaves the list as it is
        } else if (sender == btnDelCurrent) {
            // If the question is confirmed but no entry is selected, s stays success and only the
            // list is read again.
            if (AskOkCancel(text("FormTempletManage_DelCurrentTip")))
                if (const auto name = selectedName()) s = store_.remove(m, *name);
        } else if (sender == btnDelPosiAll) {
            if (AskOkCancel(text("FormTempletManage_DelAllTip"))) s = store_.removeAll(m);
        } else if (sender == btnDelAll) {
            // Deleting everything in both memories asks with the same tip as deleting everything
            // in one memory.
            if (AskOkCancel(text("FormTempletManage_DelAllTip"))) s = store_.removeBoth();
        }
        if (!s) Report(s);
        // Runs even after a cancelled question or the download dialog, so the list matches the
        // printer afterwards.
        RefreshTemplet();
    });
}

void T_frmTempletManage::done(int result) {
    // Closes the store on every way out of the dialog, whether by accept or by reject.
    store_.close();
    QDialog::done(result);
}
