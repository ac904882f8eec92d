#pragma once
#include "device/SharedConnection.h"
#include "diag/Status.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class Clock;
struct MonoRaster;

// The image download without its window, shared by T_frmDownloadImages and `prtutil image`: the pictures
// are stored in the printer's NV image memory with one FS q through the ESC library (whatever the
// printer's command language), numbered from 1 in list order, and optionally printed once each as a check.
namespace ImageDownload {

constexpr int kMaxImages = 255;      // FS q counts its pictures in one byte
constexpr int kMaxWidthDots = 8184;  // FS q: at most 1023 bytes of 8 dots across
constexpr int kMaxHeightDots = 2304; // FS q: at most 288 bytes of 8 dots down
constexpr int kSendIntervalMs = 10;  // timSend: from the start to the definition
constexpr int kProgressTickMs = 500; // timProgress
constexpr int kTicksPerImage = 3;    // one image counted every 1.5 s
constexpr int kIdleHeight = 253;     // the dialog's height while idle (after Stop)
constexpr int kRunningHeight = 283;  // while a download runs: the progress bar shows

// How long the printer needs to print a stored picture of width x height dots before the next command:
// ceil(W/8) * ceil(H/8) * 8 / 10 ms, the remainder dropped (384 x 200: 960 ms).
int printPauseMs(int width, int height);
// The bytes one picture takes in an FS q: its two sizes and its column data.
qsizetype storedBytes(int width, int height);

// `text` with only the first `placeholder` replaced (the language texts' "{1}", "{2}").
QString replaceFirst(QString text, const QString& placeholder, const QString& value);
// "FormDownloadImages_lblImagesInfo" with {1} = done and {2} = count.
QString progressText(int done, int count);
// "FormDownloadImages_PrintImageInfo" with {1} = number, followed by "\n": sent before each check print.
QString printCaption(int number);
// The caption as it can be printed in `codePage`: printCaption when the code page carries it, else the
// English caption (a Chinese interface on a Western system).
QString printableCaption(int number, int codePage);

// chkPrintAfterDL after btnDel with `remaining` paths left: ticked and enabled below two, unticked and
// disabled otherwise.
struct PrintAfterDownload {
    bool checked = true;
    bool enabled = true;
};
PrintAfterDownload printAfterDownloadAfterDelete(int remaining);

// timProgress's pacing from the definition on: tick counter and done count start at -1, each tick adds 1
// to the counter and every multiple of 3 adds 1 to the done count; the run ends when done equals count.
// The first tick shows 0 of count, then one image per 1.5 s.
class ProgressPacer {
public:
    explicit ProgressPacer(int count) : count_(count) {}
    // One tick; true when the done count moved (the progress shows it).
    bool tick();
    int done() const { return done_; }
    int count() const { return count_; }
    bool finished() const { return done_ == count_; }

private:
    int count_;
    int ticks_ = -1;
    int done_ = -1;
};

// A picture as the printer will store it.
struct ImageInfo {
    QString file;
    int width = 0;  // dots
    int height = 0; // dots
    int pauseMs = 0;
    qsizetype bytes = 0; // storedBytes
};

// The checks of btnAdd (and `prtutil image download/check`) on one file.
struct AddCheck {
    enum class Outcome { Ok, Unreadable, TooLarge, TooMany };
    Outcome outcome = Outcome::Ok;
    ImageInfo info; // width, height, pause and bytes when the file was read
    QString reason; // Unreadable: the reader's English explanation
    bool widerThanPaper = false;
    int paperDots = 0;
    bool ok() const { return outcome == Outcome::Ok; }
    // The box text naming the file when not ok.
    QString errorText() const;
    // The warning when the picture is wider than the paper (empty otherwise).
    QString warningText() const;
};
// Reads `file` as the printer will store it. `listed` is the number of pictures already in the list (a
// 256th is refused); paperDots the width of the model's paper in dots (0: not checked).
AddCheck checkImage(const QString& file, int listed, int paperDots, MonoRaster* raster = nullptr);
// The selected printer's paper width in dots (PaperWidthFor x 8).
int paperDotsOfCurrentModel();

// One download over the shared connection's ESC library. The port is opened by open() and stays open
// through the definition and the print check until close(). Results are the language texts the dialog
// shows, with the library's reason as detail. GUI thread or prtutil's thread.
class Job {
public:
    Job(SharedConnection& shared, QString port, QString sdkModel);
    ~Job();
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    // Creates the ESC printer object for the SDK model when the library holds none (a TSPL or CPCL
    // model's), then opens the port: "_Err_OpenPort" on failure.
    Status open();
    // Reads every file's size, computes its pause and defines all of them with one FS q:
    // "_Err_WriteData" on failure.
    Status define(const QStringList& files);
    const std::vector<ImageInfo>& images() const { return images_; }
    // The print check: ESC a with `alignment` (0 left, 1 centre, 2 right) once, then per image its
    // caption, FS p n 0 and `pause(pauseMs)`. `stopped` is asked after each image: the check ends there.
    // A failed print write ends it with "_Err_WriteData". The caller closes the port.
    Status printCheck(int alignment, const std::function<void(int ms)>& pause,
                      const std::function<bool()>& stopped = {});
    // ESC a, FS p n 0 (prtutil image print).
    Status printOne(int number, int alignment);
    // Closes the port once; later calls do nothing.
    void close();
    bool isOpen() const { return open_; }

private:
    Status writeFailure() const;
    SharedConnection& shared_;
    QString port_;
    QString sdkModel_;
    bool open_ = false;
    std::vector<ImageInfo> images_;
};

} // namespace ImageDownload
