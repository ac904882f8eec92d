/*
 * Carries out the stored-file manager's actions through the shared connection's TSPL library. open
 * creates that library's printer object when needed and opens the port, and each action calls it
 * first. refresh sends the list query and then the space query as requests and parses both replies
 * with StoredFiles. run and the remove functions write one line each. download streams each file
 * after its prefix in 1024-byte pieces and reports progress.
 */
#include "tools/StoredFilesStore.h"

#include "base/AppContext.h"
#include "base/Clock.h"
#include "device/SdkResult.h"
#include "device/SharedConnection.h"
#include "device/WireExchange.h"
#include "diag/RegularFile.h"

namespace {
constexpr SharedConnection::Lib kLib = SharedConnection::Tspl;
constexpr int kQueryPauseMs = 300;
constexpr int kListBytes = 64 * 1024; // a longer list is refused, never read in part
constexpr int kSpaceBytes = 16;
constexpr int kSpacePauseMs = 100;
constexpr int kSpaceAttempts = 2;

Status withPath(const QString& key, const QString& path, int code = 0) {
    return Status::failureText(LangText(key) + QStringLiteral(": ") + path, code);
}
} // namespace

Status StoredFilesStore::open(OpenText text) {
    SharedConnection& c = sharedConnection();
    // The TSPL library serves this printer whatever its command language: its object is made on demand.
    if (!c.LibHandle(kLib) && c.lastSdkModel(kLib).isEmpty()) c.LibCreate(kLib, app().g.current.sdkModel);
    c.LastResult = c.LibOpen(kLib, c.Port);
    // AlreadyOpen counts as success, so an action can follow another without a close in between.
    if (c.LastResult == 0 || c.LastResult == SdkResult::AlreadyOpen) return Status::success();
    // OpenText::Plain asks for the failure in text form; download uses it.
    return text == OpenText::Plain ? c.openFailure(kLib, c.LastResult, Status::Form::Text)
                                   : c.openFailure(kLib, c.LastResult);
}

void StoredFilesStore::close() {
    sharedConnection().LibClose(kLib);
}

Status StoredFilesStore::write(QByteArrayView bytes) {
    SharedConnection& c = sharedConnection();
    c.LastResult =
        c.LibWrite(kLib, reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size()));
    if (c.LastResult == 0) return Status::success();
    // The library's last error text becomes the detail, and LastResult the code.
    return Status::failure(QStringLiteral("_Err_WriteData"), {}, c.LastResult)
        .withDetail(c.LibLastError(kLib));
}

StoredFilesStore::Listing StoredFilesStore::refresh(FileMemory m) {
    Listing out;
    out.status = open();
    if (!out.status) return out;
    SharedConnection& c = sharedConnection();
    // Each query is a request: what an earlier exchange left unread is discarded first, so a reply is
    // never taken for the next query's answer.
    c.LastResult = c.wire(kLib).request(StoredFiles::listQuery(m));
    // A fixed 300-ms pause comes before reading; readReply then stops at a CR or at 64 KiB.
    app().clock->sleep(kQueryPauseMs);
    QByteArray list;
    c.LastResult = c.wire(kLib).readReply(kListBytes, '\r', &list);
    // A full 64 KiB without a final CR means the list was cut, so the whole listing is refused and
    // the rest is discarded.
    if (list.isEmpty() || (list.size() == kListBytes && !list.endsWith('\r'))) {
        out.status =
            Status::failure(QStringLiteral("_Err_ReadData"), {}, c.LastResult)
                .withDetail(list.isEmpty()
                                ? QStringLiteral("the printer sent no file list")
                                : QStringLiteral("the file list is longer than %1 bytes").arg(kListBytes));
        c.wire(kLib).discard();
        return out;
    }
    // The names are set before the space query, so a bad space reply leaves space as nullopt but
    // keeps the names and the success status.
    out.names = StoredFiles::parseList(list);

    c.LastResult = c.wire(kLib).request(StoredFiles::spaceQuery());
    app().clock->sleep(kQueryPauseMs);
    unsigned char space[kSpaceBytes] = {};
    int received = 0;
    // Up to two reads, 100 ms apart. received sizes the reply, so anything other than 16 bytes
    // gives no space.
    c.LibReadRetry(kLib, space, kSpaceBytes, &received, kSpacePauseMs, kSpaceAttempts);
    out.space = StoredFiles::parseSpace(QByteArray(reinterpret_cast<const char*>(space), received), m);
    return out;
}

Status StoredFilesStore::run(const QByteArray& name) {
    // A refused name never opens the port.
    if (!StoredFiles::nameUsable(name))
        return Status::failure(QStringLiteral("FormTempletManage_NameRefused"));
    if (Status s = open(); !s) return s;
    return write(StoredFiles::runLine(name));
}

Status StoredFilesStore::remove(FileMemory m, const QByteArray& name) {
    if (!StoredFiles::nameUsable(name))
        return Status::failure(QStringLiteral("FormTempletManage_NameRefused"));
    if (Status s = open(); !s) return s;
    return write(StoredFiles::killLine(m, name));
}

Status StoredFilesStore::removeAll(FileMemory m) {
    if (Status s = open(); !s) return s;
    return write(StoredFiles::killAllLine(m));
}

Status StoredFilesStore::removeBoth() {
    if (Status s = open(); !s) return s;
    return write(StoredFiles::killBothLines());
}

Status StoredFilesStore::download(const QStringList& paths, FileMemory m, const Progress& progress) {
    // The port is opened once for all the files. A failure stops at that file, and the files
    // before it stay sent.
    if (Status s = open(OpenText::Plain); !s) return s;
    for (const QString& path : paths) {
        // The dialog's texts, with what the file is as the detail.
        QString reason;
        RegularFile::Refusal why = RegularFile::Refusal::None;
        const auto read = RegularFile::readAll(path, StoredFiles::kMaxDownloadBytes, &reason, &why);
        // TooLarge and Empty are told apart first; any other failed read is reported as a missing
        // file.
        if (why == RegularFile::Refusal::TooLarge)
            return withPath(QStringLiteral("_Err_FileToBig"), path).withDetail(reason);
        if (why == RegularFile::Refusal::Empty)
            return withPath(QStringLiteral("FormDownloadFile_TSPL_NoName"), path).withDetail(reason);
        if (!read) return withPath(QStringLiteral("_Err_FileNotExist"), path).withDetail(reason);
        const QByteArray& content = *read;
        // A refused name sends nothing, not even the prefix.
        if (!StoredFiles::downloadName(content))
            return withPath(QStringLiteral("FormDownloadFile_TSPL_NoName"), path);
        // The content follows the prefix with nothing between them, so the file's quoted name
        // completes the command.
        if (!write(StoredFiles::downloadPrefix(m)))
            return withPath(QStringLiteral("_Err_WriteData"), path, sharedConnection().LastResult);
        for (qint64 sent = 0; sent < content.size();) {
            const qint64 piece = std::min<qint64>(StoredFiles::kPieceBytes, content.size() - sent);
            const Status s = write(QByteArrayView(content).sliced(sent, piece));
            if (!s) return withPath(QStringLiteral("_Err_WriteData"), path, s.code).withDetail(s.detail);
            sent += piece;
            // Example: a 2500-byte file reports 1024, 2048 and then 2500 as bytes sent.
            if (progress) progress(path, sent, content.size());
        }
    }
    return Status::success();
}
