#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QIODevice;

// One printer of the list: a line "name|port type|port descriptor|notes" of PrinterList.txt. The notes
// may be missing (read as empty); a fifth field and beyond are ignored.
struct PrinterRecord {
    QString name;
    QString portType;   // "USB", "COM", "LPT" or "NET"
    QString descriptor; // the port descriptor
    QString notes;

    // The record as a line of the file (four fields joined by "|").
    QString line() const;
    bool operator==(const PrinterRecord&) const = default;
};

// The printer list file: ANSI text (AnsiCodec), one printer per line, CR LF line ends. Readers skip
// blank lines and keep the others as they are (not trimmed). A line with fewer than three fields is
// not a record: it is kept in the file untouched but gives no row. Not thread-safe; GUI thread.
class PrinterList {
public:
    enum class ReadStatus { Ok, Missing, Unreadable };
    static constexpr int kNotesMaxLength = 64;

    // FilesDir + "PrinterList.txt".
    static QString filePath();
    // The record of a line; false when it has fewer than three fields.
    static bool parse(const QString& line, PrinterRecord* record);
    // The first model name with port "USB" and descriptor "USB", empty notes. modelNames must not be empty.
    static PrinterRecord defaultRecord(const QStringList& modelNames);
    // A text that may go into a field: no "|" (it would split the record) and no line break.
    static bool isFieldSafe(const QString& text);

    // Reads the non-blank lines of `path`. A missing file reads as no line (Missing); a file that exists
    // but cannot be read also gives no line (Unreadable) and must then not be overwritten.
    ReadStatus read(const QString& path);

    // The records in file order (row i of the list view is records()[i]).
    QList<PrinterRecord> records() const;
    int recordCount() const;
    // Non-blank lines that are not records.
    int skippedCount() const;

    void append(const PrinterRecord& record);
    // Replaces or removes the record of row `index`; false when there is no such row.
    bool replace(int index, const PrinterRecord& record);
    bool remove(int index);

    // Writes every line (records rebuilt from their fields, other lines as read) to `path`, preceded by an
    // empty line when asked. The text goes to a temporary file in the same folder that replaces the old
    // file only when everything was written and flushed to disk: a failure or a crash mid-save leaves
    // the previous file intact. False with an English reason in *error on failure.
    bool write(const QString& path, bool leadingEmptyLine, QString* error) const;

    // Test seam: called with the temporary file after the text was written and before it replaces the
    // old file; returning false abandons the save (as a failed write would).
    static void setBeforeCommitHook(std::function<bool(QIODevice&)> hook);

private:
    struct Line {
        QString text;
        bool isRecord = false;
        PrinterRecord record;
    };
    int lineOfRecord(int index) const;
    QList<Line> lines_;
};
