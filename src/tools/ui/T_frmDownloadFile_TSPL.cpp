/*
 * A modal dialog that collects file paths and downloads them, in list order, into one printer
 * memory through the shared StoredFilesStore. During a download the dialog is disabled, and the
 * progress callback pumps events after each piece. The transferring_ flag makes reject and
 * closeEvent ignore attempts to close while that happens. The result is shown as an information
 * box or reported as a failure.
 */
#include "tools/ui/T_frmDownloadFile_TSPL.h"

#include "main/ui/FormWidgets.h"

#include "base/AppContext.h"
#include "diag/MessageOps.h"
#include "diag/Prompts.h"
#include "diag/Reporter.h"
#include "diag/ui/ControlLooks.h"
#include "lang/ui/ApplyLanguageFont.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

namespace {
QString text(const char* key) {
    return LangText(QLatin1String(key));
}
} // namespace

// The Close button goes through reject, so it too is blocked during a transfer.
T_frmDownloadFile_TSPL::T_frmDownloadFile_TSPL(StoredFilesStore& store, FileMemory memory, QWidget* parent)
    : QDialog(parent), store_(store), memory_(memory) {
    setObjectName(QStringLiteral("T_frmDownloadFile_TSPL"));
    setModal(true);
    lblImagesList = named<QLabel>(this, "lblImagesList");
    lstTempletsList = named<QListWidget>(this, "lstTempletsList");
    btnAdd = named<QPushButton>(this, "btnAdd");
    btnDel = named<QPushButton>(this, "btnDel");
    btnDownload = named<QPushButton>(this, "btnDownload");
    btnClose = named<QPushButton>(this, "btnClose");
    auto* main = new QVBoxLayout(this);
    main->addWidget(lblImagesList);
    main->addWidget(lstTempletsList);
    main->addLayout(buttonRow({btnDownload, btnClose}, {btnAdd, btnDel}));
    connect(btnAdd, &QPushButton::clicked, this, &T_frmDownloadFile_TSPL::btnAddClick);
    connect(btnDel, &QPushButton::clicked, this, &T_frmDownloadFile_TSPL::btnDelClick);
    connect(btnDownload, &QPushButton::clicked, this, &T_frmDownloadFile_TSPL::btnDownloadClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    InitLanguage();
}

void T_frmDownloadFile_TSPL::InitLanguage() {
    // The window icon is set only when the icon file exists.
    const QString icon = app().g.iconsDir + "icon.ico";
    if (QFile::exists(icon)) setWindowIcon(QIcon(icon));
    setWindowTitle(text("FormDownloadFile_TSPL_Cpation"));
    lblImagesList->setText(text("FormDownloadFile_TSPL_lblImagesList"));
    btnAdd->setText(text("FormDownloadFile_TSPL_btnAdd"));
    btnDel->setText(text("FormDownloadFile_TSPL_btnDel"));
    btnDownload->setText(text("FormDownloadFile_TSPL_btnDownload"));
    btnClose->setText(text("_Close"));
    ApplyLanguageFont(this);
}

void T_frmDownloadFile_TSPL::addPath(const QString& path) {
    lstTempletsList->addItem(path);
    // The new row becomes current and selected, so Del removes it next.
    lstTempletsList->setCurrentRow(lstTempletsList->count() - 1);
}

void T_frmDownloadFile_TSPL::btnAddClick() {
    const QString path = app().prompts->openFile(text("FormDownloadFile_TSPL_btnAdd"), QString());
    if (!path.isEmpty()) addPath(path);
}

void T_frmDownloadFile_TSPL::btnDelClick() {
    // Only the current item, and only while it is selected, is removed; deleting the item takes it
    // out of the list.
    if (QListWidgetItem* item = lstTempletsList->currentItem(); item && item->isSelected()) delete item;
}

void T_frmDownloadFile_TSPL::btnDownloadClick() {
    QStringList paths;
    for (int i = 0; i < lstTempletsList->count(); ++i)
        paths << lstTempletsList->item(i)->text();
    // An empty list does nothing and shows no message.
    if (paths.isEmpty()) return;
    // The window keeps running between pieces, so nothing of it may start another operation or close it.
    transferring_ = true;
    setEnabled(false);
    setHourglass(this, true);
    Status s = Status::success();
    // An exception from the download becomes a failure carrying its text, so the dialog is enabled
    // and unlocked again.
    try {
        s = store_.download(paths, memory_,
                            [](const QString&, qint64, qint64) { QCoreApplication::processEvents(); });
    } catch (const std::exception& e) {
        s = Status::failureText(QString::fromLocal8Bit(e.what()));
    }
    setHourglass(this, false);
    setEnabled(true);
    transferring_ = false;
    if (s)
        ShowInfo(text("_DownloadSuccess"));
    else
        Report(s);
}

// Escape and Close are ignored while a download pumps events.
void T_frmDownloadFile_TSPL::reject() {
    if (!transferring_) QDialog::reject();
}

void T_frmDownloadFile_TSPL::closeEvent(QCloseEvent* event) {
    // Closing the window is refused during a download for the same reason.
    if (transferring_)
        event->ignore();
    else
        QDialog::closeEvent(event);
}
