#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <deque>

class Clock;
class SharedConnection;

// The command console without its window: raw bytes to the selected printer's port and its replies, for
// the console dialog and prtutil alike. It always talks through the ESC library of the shared connection,
// whatever the printer's command language, with a printer object of its own (a fixed ESC model) that
// replaces the library's object while the console runs; finish() gives the library its object back, so
// the next function on an ESC printer finds it as the selection left it.
//
// The port opens at the first send and stays open between single sends; closePort() (Stop, Read, the
// dialog's close) closes it. Every wait goes through the clock; the pause before a read pumps it in short
// steps, so the window stays usable and a Stop (or close) during the pause ends the exchange without
// touching the closed port. GUI thread (or the one thread of prtutil); not re-entrant.
class ConsoleEngine {
public:
    static constexpr int kReadPauseMs = 100;      // between a write and the read of its reply
    static constexpr int kReadRetryPauseMs = 100; // the Read button: two attempts this far apart
    static constexpr int kReadRetryAttempts = 2;
    static constexpr int kMaxReadLength = 256;
    static constexpr int kMinIntervalMs = 100;
    static constexpr int kMaxIntervalMs = 999999;
    static constexpr int kDefaultIntervalMs = 1000;
    static constexpr int kLogEntries = 10000; // the traffic log keeps the newest entries
    static constexpr int kReplyLines = 5000;  // the receive areas keep the newest lines

    // The ESC model name of the console's printer object.
    static QString escModelName();

    ConsoleEngine(SharedConnection& shared, Clock& clock, QString port);
    ~ConsoleEngine();
    ConsoleEngine(const ConsoleEngine&) = delete;
    ConsoleEngine& operator=(const ConsoleEngine&) = delete;

    // Creates the console's printer object; LibCreate's result (0 on success).
    int start();
    // Stops a cycle, closes the port and restores the ESC library's previous printer object. Idempotent;
    // the destructor calls it.
    void finish();

    // What a page sends: `error` (the text to show) when the page cannot be sent; nothing is sent then.
    struct Buffer {
        QByteArray bytes;
        QString error;
    };
    // Hexadecimal pages as parseConsoleHex reads them; text pages in the ANSI code page with line breaks as
    // CR LF; a character the code page cannot carry refuses the page ("_Err_TextCodePage").
    static Buffer buildBuffer(const QString& page, bool hexMode);

    // The edits' corrections on leaving them: empty reads as 0; an interval below 100 becomes 100, a read
    // length above 256 becomes 256 and one of 0 or less becomes 1.
    static int correctedInterval(const QString& text);
    static int correctedReadLength(const QString& text);

    // The outcome of one exchange. openResult: LibOpen's result when the port had to be opened (0 or 5:
    // opened). writeResult: LibWrite's. reply: what the read brought (read is set when one was made).
    struct Exchange {
        int openResult = 0;
        bool opened = true;
        bool written = false;
        int writeResult = 0;
        bool read = false;
        QByteArray reply;
        bool interrupted = false; // the port was closed during the pause; nothing was read
    };
    // Opens when needed, writes once and, with readLength > 0, pauses and reads once. A failed write
    // closes the port (the next send opens it again).
    Exchange send(const QByteArray& bytes, int readLength);
    // The Read button: opens when needed, reads with two attempts, closes.
    Exchange read(int readLength);
    // Opens the port unless it is open; LibOpen's result (0 or 5: open).
    int open();
    bool isOpen() const { return open_; }
    void closePort();

    // Cycling: the same bytes every interval, measured from the start of one tick to the start of the
    // next; a tick that overruns delays the next one (nextDelay() is 0), never two at once.
    void startCycle(const QByteArray& bytes, int intervalMs, int readLength);
    void stopCycle(); // also closes the port
    bool cycling() const { return cycling_; }
    // One tick: counter + 1 for a successful write. A failed write stops the cycle.
    Exchange tick();
    // Milliseconds from now until the next tick is due.
    int nextDelay() const;
    int counter() const { return counter_; }
    void resetCounter() { counter_ = 0; }

    // The traffic log: time, direction and bytes of every write and every reply.
    struct LogEntry {
        QDateTime time;
        bool sent = true;
        QByteArray bytes;
    };
    const std::deque<LogEntry>& log() const { return log_; }
    // One line per entry: "yyyy-MM-dd hh:mm:ss.zzz TX 1B 40" (RX for replies), CR LF line ends.
    QByteArray logText() const;
    // Writes logText() to path atomically; false and the reason in *error on failure.
    bool saveLog(const QString& path, QString* error) const;

private:
    int openIfNeeded(Exchange& ex);
    void pause(int ms);
    void record(bool sent, const QByteArray& bytes);

    SharedConnection& shared_;
    Clock& clock_;
    QString port_;
    QString previousModel_;
    bool started_ = false;
    bool open_ = false;
    bool busy_ = false;
    bool cycling_ = false;
    QByteArray cycleBytes_;
    int cycleInterval_ = kDefaultIntervalMs;
    int cycleReadLength_ = 0;
    std::uint32_t lastTickStart_ = 0;
    int counter_ = 0;
    std::deque<LogEntry> log_;
};
