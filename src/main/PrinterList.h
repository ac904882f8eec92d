#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QIODevice;

// One printer of the list: a line "name|port type|port descriptor|notes" of PrinterList.txt. The notes
// may be missing (read as empty). Fields after the fourth are not the program's; they are kept as they
// were when the record is rewritten.
struct PrinterRecord {
    PrinterRecord() = default;
    PrinterRecord(QString name, QString portType, QString descriptor, QString notes = {}, QString rest = {})
        : name(std::move(name)), portType(std::move(portType)), descriptor(std::move(descriptor)),
          notes(std::move(notes)), rest(std::move(rest)) {}

    QString name;
    QString portType;   // "USB", "COM", "LPT" or "NET"
    QString descriptor; // the port descriptor
    QString notes;
    QString rest; // the fields after the notes, joined by "|"; usually empty

    // The record as a line of the file: four fields joined by "|", then "|" and `rest` when it is not empty.
    QString line() const;
    // Same printer, ignoring `rest` (what the list view and the dialog know of a record).
    bool samePrinter(const PrinterRecord& other) const;
    bool operator==(const PrinterRecord&) const = default;
};

// The printer list file: ANSI text (AnsiCodec), one printer per line, CR LF line ends. Readers skip
// blank lines and keep the others as they are (not trimmed). A line with fewer than three fields is
// not a record: it gives no row. Every line a change does not touch is written back as the bytes that
// were read; only a new or replaced line is encoded. Not thread-safe; one object per thread.
class PrinterList {
public:
    enum class ReadStatus { Ok, Missing, Unreadable };
    static constexpr int kNotesMaxLength = 64;
    // What the list view shows of a field at most: a damaged file may hold megabytes in one field.
    static constexpr int kShownFieldLength = 300;

    // FilesDir + "PrinterList.txt".
    static QString filePath();
    // The record of a line; false when it has fewer than three fields.
    static bool parse(const QString& line, PrinterRecord* record);
    // The first model name with port "USB" and descriptor "USB", empty notes. modelNames must not be empty.
    static PrinterRecord defaultRecord(const QStringList& modelNames);
    // A text that may go into a field: no "|" (it would split the record) and no line break.
    static bool isFieldSafe(const QString& text);
    // The start of a field that the list view shows (at most kShownFieldLength characters).
    static QString shownField(const QString& field);
    // Whether the ANSI code page in force can store `text` unchanged.
    static bool fitsCodePage(const QString& text);

    // Reads the non-blank lines of `path`. A missing file reads as no line (Missing); a file that exists
    // but cannot be read also gives no line (Unreadable) and must then not be overwritten.
    ReadStatus read(const QString& path);
    ReadStatus readStatus() const { return status_; }

    // The records in file order (row i of the list view is records()[i]).
    QList<PrinterRecord> records() const;
    int recordCount() const;
    // Non-blank lines that are not records.
    int skippedCount() const;
    // The row holding `record` (samePrinter): `hint` when that row does, else the first that does; -1
    // when none does.
    int rowOf(const PrinterRecord& record, int hint) const;

    // Adds or replaces a record (its line is encoded now); false when the code page cannot store it,
    // or for replace when there is no such row. Remove is false when there is no such row.
    bool append(const PrinterRecord& record);
    bool replace(int index, const PrinterRecord& record);
    bool remove(int index);

    // Writes every line to `path`, preceded by an empty line when asked, through a temporary file in the
    // same folder that replaces the old file only when everything was written and flushed to disk: a
    // failure or a crash mid-save leaves the previous file intact. False with an English reason in
    // *error on failure. Prefer change(), which also re-reads and locks.
    bool write(const QString& path, bool leadingEmptyLine, QString* error) const;

    // One change of the file, safe against other windows and processes changing it at the same time:
    // takes the lock file beside it ("PrinterList.txt.lock"), re-reads it, lets `edit` apply the change,
    // removes temporary files a killed save left behind and saves. `edit` is not called when the file is
    // unreadable; it sees readStatus() (Missing for a file that does not exist) and answers Ok to save,
    // Unchanged to save nothing, or the reason to refuse. The result carries the list as saved (or as
    // read, when nothing was saved).
    enum class ChangeStatus {
        Ok,
        Unchanged,
        Missing,
        Unreadable,
        Locked,
        NoSuchRow,
        NotEncodable,
        SaveFailed
    };
    struct ChangeResult {
        ChangeStatus status = ChangeStatus::Ok;
        QString reason; // English, for Locked and SaveFailed
        bool saved() const { return status == ChangeStatus::Ok; }
    };
    static ChangeResult change(const QString& path, const std::function<ChangeStatus(PrinterList&)>& edit,
                               bool leadingEmptyLine, PrinterList* result = nullptr);
    // An edit for change(): the default record when the list holds no record, else Unchanged.
    static ChangeStatus addDefaultIfEmpty(PrinterList& list, const PrinterRecord& defaultRecord);
    // The language text that tells the user why a change was not saved (the reason included); empty for
    // Ok, Unchanged and NoSuchRow, which the caller words itself.
    static QString changeMessage(const ChangeResult& result);

    // Test seam: called with the temporary file after the text was written and before it replaces the
    // old file; returning false abandons the save (as a failed write would).
    static void setBeforeCommitHook(std::function<bool(QIODevice&)> hook);

private:
    struct Line {
        QByteArray bytes; // as read, or as encoded for a new or replaced line; no line end
        bool isRecord = false;
        PrinterRecord record;
    };
    int lineOfRecord(int index) const;
    static bool encodedLine(const PrinterRecord& record, Line* line);
    QList<Line> lines_;
    ReadStatus status_ = ReadStatus::Missing;
};
