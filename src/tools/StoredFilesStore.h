#pragma once
#include "diag/Status.h"
#include "tools/StoredFiles.h"

#include <QStringList>
#include <functional>
#include <optional>

// The stored files of the selected printer over the shared connection's TSPL library, whatever the
// printer's command language: shared by the template manager, its download dialog and prtutil. Every
// operation opens the port first (a port already open is not opened again; "already open" closes and
// reopens once); it stays open until close(). Nothing is shown: failures come back as values. Pauses
// go through app().clock. GUI thread (or the command line's).
class StoredFilesStore {
public:
    // The open failure's text: the manager's "_Err_OpenPort:<result>", the download's "_Err_OpenPort".
    enum class OpenText { WithResult, Plain };

    Status open(OpenText text = OpenText::WithResult);
    void close();

    struct Listing {
        Status status;                           // a failed open, or no list read: nothing else happened
        QList<QByteArray> names;                 // as listed, empty pieces included
        std::optional<StoredFiles::Space> space; // nullopt: a short reply ("_Err_ReadData" to show)
    };
    // The list query, 300 ms, the list read to its CR (whole: a list that brings nothing, or more than
    // 64 KiB without its CR, is "_Err_ReadData" and the rest is discarded); the space query, 300 ms, 16
    // bytes in up to two reads 100 ms apart.
    Listing refresh(FileMemory m);

    // RUN / KILL of one listed name: refused with "FormTempletManage_NameRefused" (nothing sent) when the
    // name could change the line; "_Err_WriteData" when the write failed.
    Status run(const QByteArray& name);
    Status remove(FileMemory m, const QByteArray& name);
    Status removeAll(FileMemory m);
    Status removeBoth(); // both KILL lines in one write

    // After every piece: the file, the bytes of it sent so far and its size. The window pumps here.
    using Progress = std::function<void(const QString& path, qint64 sent, qint64 size)>;
    // Each file in order: read whole through the input-file check (over 64 MiB "_Err_FileToBig"; no
    // regular file or unreadable "_Err_FileNotExist"; empty, or not beginning with a quoted usable name
    // "FormDownloadFile_TSPL_NoName"; each with the path and what the file is as the detail, checked
    // before anything of the file is sent), the download prefix alone, then pieces of at most 1024 bytes.
    // Stops at the first failed write with "_Err_WriteData" and the path.
    Status download(const QStringList& paths, FileMemory m, const Progress& progress = {});

private:
    Status write(QByteArrayView bytes);
};
