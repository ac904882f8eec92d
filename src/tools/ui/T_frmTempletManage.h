#pragma once
#include "tools/StoredFilesStore.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

// The stored-files manager of a TSPL label printer: lists the files of one memory with its space
// figures, prints (runs) a file, deletes one, all of the memory or all of both, and opens the download
// dialog. A thin shell over StoredFilesStore; the port stays open from the first operation until the
// manager closes. The list is read again after every button but Print, also after a cancelled question
// and after the download dialog. GUI thread.
class T_frmTempletManage : public QDialog {
    Q_OBJECT
public:
    explicit T_frmTempletManage(QWidget* parent = nullptr);

    FileMemory memory() const;

public slots:
    void RefreshTemplet();
    void MouseClick();
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void InitLanguage();
    // The listed name of the selected entry, exactly as the printer listed it; nullopt without one.
    std::optional<QByteArray> selectedName() const;

    StoredFilesStore store_;
    bool shown_ = false;
    QLabel *lblTempletList, *lblTempletSavePosition, *lblSpaceInfo;
    QListWidget* lstImagesList;
    QComboBox* cmbTempletSavePosition;
    QPushButton *btnDownload, *btnPrint, *btnDelCurrent, *btnDelPosiAll, *btnDelAll, *btnRefresh, *btnClose;
};
