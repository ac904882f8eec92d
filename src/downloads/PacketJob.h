#pragma once
#include "device/SharedConnection.h"
#include "diag/Status.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <atomic>
#include <functional>

class Clock;

// One download of a whole file to the printer in acknowledged packets, without any window: the DC2 F
// font download, the "font_download" and "ota" downloads of the parameter protocol and the vector-font
// download. The dialogs' timer, the vector-font thread and prtutil run it alike: start() once, then
// step() until it stops asking for more; each step sends one packet and checks its reply.
//
// Threads: start() and finish() on the thread that owns the shared connection's commands (the GUI thread
// or prtutil's); step() on one thread at a time, which may be a worker while nothing else uses the port.
// requestStop() and the progress getters may be called from any thread.
//
// Stop acts between packets: the packet in flight is written whole and its reply read or timed out, then
// the job ends with Error::Stopped and nothing more is sent (the printers know no abort). A stop during
// the long wait after the first DC2 F packet cuts that wait short.
//
// Progress can be polled (the getters) or followed: the progress handler is called after each packet has
// gone out and, during the printer's pause after the first DC2 F packet, whenever its whole seconds left
// change and once more when it is over.
//
// The port is closed (the vector font's connection released) whenever the job ends: done, failed or
// stopped. Failures are values (status()); nothing is shown.
class PacketJob {
public:
    enum class Kind {
        Dc2fFont,   // T_frmDownloadFont: ESC library, DC2 F, 1024/2048-byte packets
        Px45Font,   // T_frmDownloadFont_PX45: "font_download"
        Firmware,   // TfrmDFU_PX45: "ota"
        VectorFont, // TfrmDLF: do "download" "fonts", 1024-byte packets
    };
    enum class Error {
        None,
        FileMissing, // "_Err_FileNotExist"
        FileEmpty,   // "FormDownloadFont_ErrEmptyFile"
        FileTooBig,  // "_Err_FileToBig"
        BadName,  // a vector font name the printer cannot store ("_Err_FileNameLength", "msgASCIIFileName")
        OpenPort, // the open failure
        NoSpace,  // "mNoSP": larger than the free space
        Io,       // "FormDownloadFont_ErrIO" ("FormGDL_ErrIO" for vector fonts)
        CheckSum, // "_Err_CheckSum"
        Stopped,  // "FormDownloadFont_MsgStopped"
    };
    enum class Step { More, Done, Failed, Stopped };

    struct Options {
        Kind kind = Kind::Dc2fFont;
        QString model;           // the selected model (catalogue lists)
        QString sdkModel;        // its SDK model name
        QString port;            // the port descriptor
        bool printAfter = false; // Dc2fFont: print the test text after the download
        bool wifiModule = false; // Firmware: the Wi-Fi module's firmware (KV-RK10 enters OTA first)
        qint64 freeSpace = -1;   // VectorFont: free bytes last read; -1 none read yet (read at start)
        bool pumpWaits = false;  // let the window repaint during the long DC2 F wait (GUI thread)
        // The selected printer (app().g.current).
        static Options current(Kind kind);
    };

    static constexpr qint64 kMaxFileSize = 64LL * 1024 * 1024;

    PacketJob(Options options, SharedConnection& shared = sharedConnection());
    ~PacketJob();
    PacketJob(const PacketJob&) = delete;
    PacketJob& operator=(const PacketJob&) = delete;

    // Reads the file and makes the printer ready (handshake, packet size, free space, announcement). On
    // success the port is open and packetCount() is known. Failures close the port again.
    Status start(const QString& path);
    // The same with the file's bytes already read (name: the vector font's file name without folder).
    Status startWith(const QByteArray& file, const QString& name = {});
    // One packet and its reply. Done: the last packet was acknowledged (call finish()).
    Step step();
    // After Done: the test print or the reset when due, the closing of the port.
    Status finish();

    void requestStop() { stop_.store(true); }
    bool stopRequested() const { return stop_.load(); }

    Error error() const { return error_; }
    // The failure (or the stop) as the user is told it; success when error() is None.
    Status status() const { return status_; }
    // Failures on the way that do not end the start (the printer object's creation).
    QList<Status> notices() const { return notices_; }

    const Options& options() const { return options_; }
    int packetSize() const { return packetSize_; }
    int packetCount() const { return packetCount_; }
    qint64 fileSize() const { return file_.size(); }
    int packetsSent() const { return packetsSent_.load(); }
    qint64 totalKib() const;
    qint64 kibSent() const { return kibSent_.load(); }
    // Whole seconds (rounded up) left of the printer's pause after the first DC2 F packet; 0 outside it.
    int pauseSeconds() const { return (pauseLeftMs_.load() + 999) / 1000; }
    // Called on the thread that runs step(), as described above; set before the first step.
    void setProgressHandler(std::function<void()> handler) { progressHandler_ = std::move(handler); }

    // The reply of "pack_length" is read with room for this many bytes: a longer reply is no size.
    static constexpr int kPackLengthRoom = 16;

private:
    Status fail(Error error, Status status);
    Step failStep(Error error, Status status);
    Step stoppedStep();
    void closePort();
    Status startFilePackets();
    Status startParameterPackets();
    Status startVectorFont(const QString& name);
    Step stepFile();
    Step stepParameter();
    QByteArray readReply(int count, bool longWait);
    void wait(int ms, bool longWait);
    void progressed();
    SharedConnection::Lib lib() const;

    Options options_;
    SharedConnection& shared_;
    QByteArray file_;
    int packetSize_ = 0;
    int packetCount_ = 0;
    int index_ = 0;
    bool open_ = false;
    std::atomic<bool> stop_{false};
    std::atomic<int> packetsSent_{0};
    std::atomic<qint64> kibSent_{0};
    std::atomic<int> pauseLeftMs_{0};
    std::function<void()> progressHandler_;
    Error error_ = Error::None;
    Status status_;
    QList<Status> notices_;
};
