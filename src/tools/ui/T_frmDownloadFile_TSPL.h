#pragma once
#include "tools/StoredFilesStore.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;

// Sends local TSPL download files to the printer through the manager's open port (it does not close
// it). The dialog, closing included, stays disabled while a transfer runs. GUI thread.
class T_frmDownloadFile_TSPL : public QDialog {
    Q_OBJECT
public:
    T_frmDownloadFile_TSPL(StoredFilesStore& store, FileMemory memory, QWidget* parent = nullptr);

    // Appends a path and selects it (what btnAdd does with the chosen file).
    void addPath(const QString& path);

public slots:
    void btnAddClick();
    void btnDelClick();
    void btnDownloadClick();
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void InitLanguage();

    StoredFilesStore& store_;
    FileMemory memory_;
    bool transferring_ = false;
    QLabel* lblImagesList;
    QListWidget* lstTempletsList;
    QPushButton *btnAdd, *btnDel, *btnDownload, *btnClose;
};
