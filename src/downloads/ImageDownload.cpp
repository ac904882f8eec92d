/*
 * Implements the image download's arithmetic, language texts and checks, and the Job that drives
 * the printer through the shared connection's ESC library. checkImage reads one file into a
 * MonoRaster and fills an AddCheck, whose errorText and warningText turn the outcome into language
 * text. A Job must be opened before define, printCheck or printOne, because those use the ESC
 * handle and SDK object that open created or found. define fills images_, which printCheck walks
 * in list order, numbering pictures from 1. close acts at most once per successful open and is
 * also run by the destructor.
 */
#include "downloads/ImageDownload.h"

#include "base/AppContext.h"
#include "catalogue/Catalogue.h"
#include "device/EscImage.h"
#include "device/SdkResult.h"
#include "lang/AnsiCodec.h"

#include <QDir>

namespace ImageDownload {
namespace {
// Every printer call below goes through the ESC library, whatever the model's own command
// language.
constexpr auto Esc = SharedConnection::Esc;

// Paths shown in messages use the platform's separators.
QString shownPath(const QString& file) {
    return QDir::toNativeSeparators(file);
}
// Replaces "{1}", "{2}", ... in turn by values[0], values[1], ...; only the first occurrence of
// each marker is replaced, and each search runs over the text as already filled.
QString fill(QString text, const QStringList& values) {
    for (int i = 0; i < values.size(); ++i)
        text = replaceFirst(text, QStringLiteral("{%1}").arg(i + 1), values[i]);
    return text;
}
} // namespace

// Each size is rounded up to whole 8-dot bytes before multiplying, then scaled by 8/10 with
// integer division: 384 x 200 gives 48 * 25 = 1200, * 8 = 9600, / 10 = 960 ms.
int printPauseMs(int width, int height) {
    return (width + 7) / 8 * ((height + 7) / 8) * 8 / 10;
}

// Four size bytes plus the dot data rounded up to whole bytes both ways: 384 x 200 gives 4 + 48 *
// 25 * 8 = 9604; the product is computed in qsizetype.
qsizetype storedBytes(int width, int height) {
    return 4 + qsizetype((width + 7) / 8) * ((height + 7) / 8) * 8;
}

QString replaceFirst(QString text, const QString& placeholder, const QString& value) {
    // A missing placeholder leaves the text unchanged.
    const qsizetype at = text.indexOf(placeholder);
    return at < 0 ? text : text.replace(at, placeholder.size(), value);
}

QString progressText(int done, int count) {
    return fill(LangText("FormDownloadImages_lblImagesInfo"),
                {QString::number(done), QString::number(count)});
}

QString printCaption(int number) {
    return replaceFirst(LangText("FormDownloadImages_PrintImageInfo"), "{1}", QString::number(number)) + "\n";
}

// An empty unencodable list means every character of the caption exists in the code page;
// otherwise the English text with the same number is returned, without checking it against the
// code page.
QString printableCaption(int number, int codePage) {
    const QString caption = printCaption(number);
    if (AnsiCodec::unencodable(caption, codePage).isEmpty()) return caption;
    return replaceFirst(EnglishLangText("FormDownloadImages_PrintImageInfo"), "{1}",
                        QString::number(number)) +
           "\n";
}

// With 0 or 1 pictures left both flags are true; with 2 or more both are false, e.g. remaining 3
// gives {false, false}.
PrintAfterDownload printAfterDownloadAfterDelete(int remaining) {
    const bool few = remaining < 2;
    return {few, few};
}

// From -1, the first tick makes ticks_ 0, a multiple of 3, so done_ goes from -1 to 0; ticks_ 3,
// 6, ... add one each. With count 2, the 1st, 4th and 7th calls return true, and finished() holds
// after the 7th.
bool ProgressPacer::tick() {
    ++ticks_;
    if (ticks_ % kTicksPerImage != 0) return false;
    ++done_;
    return true;
}

// An outcome outside the four enumerators also gives empty text.
QString AddCheck::errorText() const {
    const QString file = shownPath(info.file);
    switch (outcome) {
    case Outcome::Ok:
        return {};
    case Outcome::Unreadable:
        return LangText("_Err_ImageToBitmap") + ": " + file;
    // Fills {1} to {5} with the path, the picture's size and the FS q limits.
    case Outcome::TooLarge:
        return fill(LangText("FormDownloadImages_ErrImageTooLarge"),
                    {file, QString::number(info.width), QString::number(info.height),
                     QString::number(kMaxWidthDots), QString::number(kMaxHeightDots)});
    case Outcome::TooMany:
        return fill(LangText("FormDownloadImages_ErrTooManyImages"), {file, QString::number(kMaxImages)});
    }
    return {};
}

QString AddCheck::warningText() const {
    // checkImage sets the flag only for an accepted picture when a paper width is known.
    if (!widerThanPaper) return {};
    return fill(LangText("FormDownloadImages_WarnWiderThanPaper"),
                {shownPath(info.file), QString::number(info.width), QString::number(paperDots)});
}

// The count check comes first, so a 256th file is refused without being read. A caller's raster
// receives the picture for reuse; otherwise a local one is read and dropped. Size, pause and bytes
// are filled even for a too-large picture, so errorText can report the size.
AddCheck checkImage(const QString& file, int listed, int paperDots, MonoRaster* raster) {
    AddCheck c;
    c.info.file = file;
    c.paperDots = paperDots;
    if (listed >= kMaxImages) {
        c.outcome = AddCheck::Outcome::TooMany;
        return c;
    }
    MonoRaster local;
    MonoRaster& r = raster ? *raster : local;
    if (!loadMonoRaster(file, &r, &c.reason)) {
        c.outcome = AddCheck::Outcome::Unreadable;
        return c;
    }
    c.info.width = r.width;
    c.info.height = r.height;
    c.info.pauseMs = printPauseMs(r.width, r.height);
    c.info.bytes = storedBytes(r.width, r.height);
    if (r.width > kMaxWidthDots || r.height > kMaxHeightDots) c.outcome = AddCheck::Outcome::TooLarge;
    // paperDots 0 skips the paper check; a 576-dot picture on 384-dot paper is accepted with a
    // warning.
    c.widerThanPaper = c.ok() && paperDots > 0 && r.width > paperDots;
    return c;
}

int paperDotsOfCurrentModel() {
    // PaperWidthFor's value times 8 gives the width in dots.
    return PaperWidthFor(app().g.current.model, app().g.debugMode) * 8;
}

Job::Job(SharedConnection& shared, QString port, QString sdkModel)
    : shared_(shared), port_(std::move(port)), sdkModel_(std::move(sdkModel)) {}

Job::~Job() {
    close();
}

// An existing ESC handle is reused; only a missing one is created for sdkModel_.
Status Job::open() {
    // The catalogue offers the download to TSPL and CPCL models too; their ESC side needs its own object.
    if (!shared_.LibHandle(Esc)) {
        const int rc = shared_.LibCreate(Esc, sdkModel_);
        if (rc != 0) return Status::failure("_Err_OpenPort", {}, rc).withDetail(shared_.LibLastError(Esc));
    }
    const int rc = shared_.LibOpen(Esc, port_);
    // A port the library reports as already open counts as success.
    if (rc != SdkResult::Ok && rc != SdkResult::AlreadyOpen)
        return Status::failure("_Err_OpenPort", {}, rc).withDetail(shared_.LibLastError(Esc));
    // Set only after a successful open, so close() and the destructor close only a port this Job
    // opened.
    open_ = true;
    return Status::success();
}

Status Job::writeFailure() const {
    return Status::failure("_Err_WriteData").withDetail(shared_.LibLastError(Esc));
}

// Every file is read before anything is sent; the first unreadable one ends the call with the
// reader's reason, leaving images_ with the pictures read before it. The count must be
// 1..kMaxImages, so the one-byte count argument holds it.
Status Job::define(const QStringList& files) {
    images_.clear();
    for (const QString& file : files) {
        MonoRaster r;
        QString reason;
        if (!loadMonoRaster(file, &r, &reason)) return Status::failure("_Err_WriteData").withDetail(reason);
        images_.push_back(
            {file, r.width, r.height, printPauseMs(r.width, r.height), storedBytes(r.width, r.height)});
    }
    if (files.isEmpty() || files.size() > kMaxImages) return Status::failure("_Err_WriteData");
    PrinterSdk* sdk = shared_.sdk(Esc);
    const int rc = sdk->DefineNVImageCompatible(shared_.LibHandle(Esc), files, std::uint8_t(files.size()));
    return rc == SdkResult::Ok ? Status::success() : writeFailure();
}

// Alignment is set once for the whole check. Each caption is encoded again with encodeChecked
// after printableCaption chose its text, so a caption the code page still cannot carry ends the
// check with the offending text in the detail. stopped is asked only after the pause, so the
// current picture always completes.
Status Job::printCheck(int alignment, const std::function<void(int)>& pause,
                       const std::function<bool()>& stopped) {
    PrinterSdk* sdk = shared_.sdk(Esc);
    const SdkHandle h = shared_.LibHandle(Esc);
    if (sdk->SetAlign(h, alignment) != SdkResult::Ok) return writeFailure();
    for (std::size_t i = 0; i < images_.size(); ++i) {
        const int number = int(i) + 1;
        const QString caption = printableCaption(number, AnsiCodec::codePage());
        const AnsiCodec::Encoded encoded = AnsiCodec::encodeChecked(caption, AnsiCodec::codePage());
        if (!encoded.ok())
            return Status::failure("_Err_WriteData")
                .withDetail(QStringLiteral("code page %1 cannot carry \"%2\" of the caption")
                                .arg(AnsiCodec::codePage())
                                .arg(encoded.unencodable));
        if (shared_.LibWrite(Esc, reinterpret_cast<const unsigned char*>(encoded.bytes.constData()),
                             int(encoded.bytes.size())) != SdkResult::Ok ||
            sdk->PrintNVImageCompatible(h, number, 0) != SdkResult::Ok)
            return writeFailure();
        // The pause gives the printer the time printPauseMs computed before the next caption is
        // written.
        pause(images_[i].pauseMs);
        if (stopped && stopped()) break;
    }
    return Status::success();
}

// number goes to the printer unchanged; it names a picture stored by an earlier definition.
Status Job::printOne(int number, int alignment) {
    PrinterSdk* sdk = shared_.sdk(Esc);
    const SdkHandle h = shared_.LibHandle(Esc);
    if (sdk->SetAlign(h, alignment) != SdkResult::Ok ||
        sdk->PrintNVImageCompatible(h, number, 0) != SdkResult::Ok)
        return writeFailure();
    return Status::success();
}

void Job::close() {
    if (!open_) return;
    open_ = false;
    shared_.LibClose(Esc);
}

} // namespace ImageDownload
