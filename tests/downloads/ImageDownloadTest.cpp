#include "downloads/ImageDownload.h"
#include "LabelHandler.h"
#include "device/EscImage.h"
#include "device/LoopbackPeer.h"
#include "device/SdkResult.h"
#include "device/SharedConnection.h"
#include "lang/AnsiCodec.h"
#include "support/CaseName.h"
#include "support/SimApp.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace ImageDownload;

namespace {
// A virtual printer of `model` whose captions reach its paper, with the shipped texts and catalogue.
struct ImageSim : SimApp {
    explicit ImageSim(const QString& model = "KV-VN10", int language = 0) : SimApp(model) {
        printer.registerHandler(std::make_unique<LabelHandler>());
        for (const char* f : {"PrinterTypeList_Mobile.ini", "UtilityForMobileLanguage.ini"})
            copyShipped(f);
        ctx.g.uiLanguageId = "1033";
        ctx.g.current = {model, model, model, language, "USB", 256};
        previous = installSharedConnection(&shared);
        if (language == 0) shared.LibCreate(SharedConnection::Esc, model);
        AnsiCodec::setCodePage(1252);
    }
    ~ImageSim() { installSharedConnection(previous); }
    QString picture(const QString& name, const QImage& image, const char* format = nullptr) {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(image.save(path, format)) << name.toStdString();
        return path;
    }
    QString logo(const QString& name, int width = 384, int height = 200) {
        QImage img(width, height, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        p.fillRect(0, 0, width / 3, height / 2, Qt::black);
        p.drawLine(0, height - 1, width - 1, 0);
        return picture(name, img);
    }
    SharedConnection shared;
    SharedConnection* previous = nullptr;
};

// The stored raster equals `expected` inside it and is blank in the padding to whole bytes.
void expectStored(const SimRaster& stored, const MonoRaster& expected, const std::string& what) {
    ASSERT_EQ(stored.width, (expected.width + 7) / 8 * 8) << what;
    ASSERT_EQ(stored.height, (expected.height + 7) / 8 * 8) << what;
    int differences = 0;
    for (int y = 0; y < stored.height; ++y)
        for (int x = 0; x < stored.width; ++x) {
            const bool want = x < expected.width && y < expected.height &&
                              expected.dots[std::size_t(y) * expected.width + x];
            differences += stored.dot(x, y) != want;
        }
    EXPECT_EQ(differences, 0) << what;
}

QByteArray bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values)
        out += char(v);
    return out;
}
} // namespace

// The print pause: whole bytes of 8 dots in both directions, times 8, tenths dropped.
TEST(ImageDownloadRules, PrintPause) {
    struct Case {
        int width, height, ms;
    };
    for (const Case& c : {Case{384, 200, 960}, Case{1, 1, 0}, Case{9, 17, 4}, Case{576, 2304, 16588}})
        EXPECT_EQ(printPauseMs(c.width, c.height), c.ms) << c.width << "x" << c.height;
}

// Each tick's done count and the tick that ends the run, for 0 to 3 images: 0 shown at the first tick,
// one more image every third tick.
TEST(ImageDownloadRules, ProgressPacing) {
    const std::vector<std::vector<int>> shownAfterTick{
        {0}, {0, 0, 0, 1}, {0, 0, 0, 1, 1, 1, 2}, {0, 0, 0, 1, 1, 1, 2, 2, 2, 3}};
    for (int n = 0; n < int(shownAfterTick.size()); ++n) {
        ProgressPacer pacer(n);
        const std::vector<int>& expected = shownAfterTick[std::size_t(n)];
        for (std::size_t t = 0; t < expected.size(); ++t) {
            ASSERT_FALSE(pacer.finished()) << n << " images, tick " << t + 1;
            EXPECT_EQ(pacer.tick(), t % 3 == 0) << n << " images, tick " << t + 1;
            EXPECT_EQ(pacer.done(), expected[t]) << n << " images, tick " << t + 1;
        }
        EXPECT_TRUE(pacer.finished()) << n << " images";
    }
}

// btnDel: "print after download" ticked and enabled below two remaining paths, cleared and disabled
// from two on.
TEST(ImageDownloadRules, PrintAfterDownloadFollowsTheRemainingCount) {
    for (int remaining : {0, 1, 2, 3}) {
        const PrintAfterDownload after = printAfterDownloadAfterDelete(remaining);
        EXPECT_EQ(after.checked, remaining < 2) << remaining;
        EXPECT_EQ(after.enabled, remaining < 2) << remaining;
    }
}

// Only the first placeholder is replaced: a text that repeats it keeps the second.
TEST(ImageDownloadRules, OnlyTheFirstPlaceholderIsReplaced) {
    ImageSim sim;
    sim.writeFile(sim.ctx.g.languageFile, "[1033]\nFormDownloadImages_lblImagesInfo={1}/{2} ({1})\n"
                                          "FormDownloadImages_PrintImageInfo=No. {1} {1}\n");
    EXPECT_EQ(progressText(1, 3), "1/3 ({1})");
    EXPECT_EQ(printCaption(2), "No. 2 {1}\n");
}

// The Add limits: FS q's width and height in dots, 255 pictures, readable files; wider than the paper
// is a warning only.
TEST(ImageDownloadRules, AddLimits) {
    ImageSim sim;
    struct Case {
        const char* name;
        int width, height, listed;
        AddCheck::Outcome outcome;
        bool warning;
    };
    using O = AddCheck::Outcome;
    const Case cases[] = {
        {"8184 dots wide", 8184, 8, 0, O::Ok, true},  {"8185 dots wide", 8185, 8, 0, O::TooLarge, false},
        {"2304 dots high", 8, 2304, 0, O::Ok, false}, {"2305 dots high", 8, 2305, 0, O::TooLarge, false},
        {"255th picture", 8, 8, 254, O::Ok, false},   {"256th picture", 8, 8, 255, O::TooMany, false},
        {"paper width", 384, 8, 0, O::Ok, false},     {"one dot wider", 385, 8, 0, O::Ok, true},
    };
    for (const Case& c : cases) {
        const QString file = sim.logo(QString(c.name) + ".png", c.width, c.height);
        const AddCheck check = checkImage(file, c.listed, 384);
        EXPECT_EQ(check.outcome, c.outcome) << c.name;
        EXPECT_EQ(check.widerThanPaper, c.warning) << c.name;
        if (!check.ok()) {
            EXPECT_TRUE(check.errorText().contains(file)) << c.name;
        }
        if (c.warning) {
            EXPECT_TRUE(check.warningText().contains(QString::number(c.width))) << c.name;
        }
    }
    const QString notAPicture = sim.writeFile("logo.png", "not a picture");
    const AddCheck unreadable = checkImage(notAPicture, 0, 384);
    EXPECT_EQ(unreadable.outcome, O::Unreadable);
    EXPECT_EQ(unreadable.errorText(), LangText("_Err_ImageToBitmap") + ": " + notAPicture);
    EXPECT_FALSE(unreadable.reason.isEmpty());
}

// Every offered format reaches the printer as the 1-bit raster of the file: alpha composited on white,
// luminance below 128 printed. The lossless pictures are checked against dots drawn here, the JPEG
// against the loader the preview uses.
TEST(ImageDownloadJob, StoredRasterEqualsTheFilesRaster) {
    ImageSim sim;
    // 20 x 11 dots: a column per case so a wrong bit order or padding shows.
    QImage alpha(20, 11, QImage::Format_ARGB32);
    alpha.fill(qRgba(0, 0, 0, 0)); // transparent black: white paper
    MonoRaster expectedAlpha{20, 11, std::vector<std::uint8_t>(20 * 11, 0)};
    for (int y = 0; y < 11; ++y) {
        alpha.setPixel(0, y, qRgba(0, 0, 0, 255));  // opaque black: a dot
        alpha.setPixel(5, y, qRgba(0, 0, 0, 100));  // mostly transparent black: light grey, no dot
        alpha.setPixel(19, y, qRgba(0, 0, 0, 200)); // mostly opaque: dark, a dot
        expectedAlpha.dots[std::size_t(y) * 20 + 0] = expectedAlpha.dots[std::size_t(y) * 20 + 19] = 1;
    }
    QImage grey(13, 9, QImage::Format_Grayscale8);
    MonoRaster expectedGrey{13, 9, std::vector<std::uint8_t>(13 * 9, 0)};
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 13; ++x) {
            const int level = (x * 20 + y * 3) % 256;
            grey.setPixel(x, y, qRgb(level, level, level));
            expectedGrey.dots[std::size_t(y) * 13 + x] = level < 128;
        }
    QImage mono(17, 5, QImage::Format_Mono);
    mono.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    MonoRaster expectedMono{17, 5, std::vector<std::uint8_t>(17 * 5, 0)};
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 17; ++x) {
            const bool dot = (x + y) % 3 == 0;
            mono.setPixel(x, y, dot);
            expectedMono.dots[std::size_t(y) * 17 + x] = dot;
        }
    QImage colour = grey.convertToFormat(QImage::Format_RGB888);

    QStringList files{sim.picture("alpha.png", alpha), sim.picture("grey.png", grey),
                      sim.picture("mono.bmp", mono, "BMP"), sim.picture("colour.bmp", colour, "BMP"),
                      sim.logo("photo.jpg")};
    MonoRaster photo;
    QString error;
    ASSERT_TRUE(loadMonoRaster(files[4], &photo, &error));
    const std::vector<MonoRaster> expected{expectedAlpha, expectedGrey, expectedMono, expectedGrey, photo};

    Job job(sim.shared, "USB", "KV-VN10");
    ASSERT_TRUE(job.open().ok);
    const Status defined = job.define(files);
    ASSERT_TRUE(defined.ok) << defined.detail.toStdString();
    job.close();
    const auto stored = sim.printer.state().esc.nvBitImages;
    ASSERT_EQ(stored.size(), files.size());
    for (std::size_t i = 0; i < stored.size(); ++i)
        expectStored(stored[i], expected[i], files[int(i)].toStdString());
    EXPECT_EQ(job.images()[0].pauseMs, printPauseMs(20, 11));
}

// The print check of two logos: ESC a once, then caption, FS p n 0 and the image's pause for each.
TEST(ImageDownloadJob, PrintCheckSendsCaptionPrintAndPause) {
    ImageSim sim;
    Job job(sim.shared, "USB", "KV-VN10");
    ASSERT_TRUE(job.open().ok);
    ASSERT_TRUE(job.define({sim.logo("a.png"), sim.logo("b.png")}).ok);
    sim.printer.clearRecord();
    std::vector<int> pauses;
    ASSERT_TRUE(job.printCheck(1, [&](int ms) { pauses.push_back(ms); }).ok);
    EXPECT_EQ(sim.printer.received(), bytes({0x1B, 0x61, 1}) + "Image 1\n" + bytes({0x1C, 0x70, 1, 0}) +
                                          "Image 2\n" + bytes({0x1C, 0x70, 2, 0}));
    EXPECT_EQ(pauses, (std::vector<int>{960, 960}));
    EXPECT_TRUE(sim.printer.connected()); // the caller closes
    job.close();
    job.close(); // once only
    EXPECT_FALSE(sim.printer.connected());
    const auto paper = sim.printer.state().paper;
    ASSERT_EQ(paper.size(), 4u);
    EXPECT_EQ(paper[0].lines, QStringList{"Image 1"});
    EXPECT_EQ(paper[1].kind, "NV image 1");
}

// The caption goes out in the interface language when the code page carries it, else in English.
TEST(ImageDownloadJob, PrintCheckCaptionFitsTheCodePage) {
    struct Case {
        const char* name;
        const char* language;
        int codePage;
        QByteArray caption;
    } cases[] = {
        {"English on Western", "1033", 1252, "Image 1\n"},
        {"Chinese on Chinese", "2052", 936, "\xCD\xBC\xC6\xAC 1\n"},
        {"Chinese on Western", "2052", 1252, "Image 1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageSim sim;
        sim.ctx.g.uiLanguageId = c.language;
        AnsiCodec::setCodePage(c.codePage);
        Job job(sim.shared, "USB", "KV-VN10");
        ASSERT_TRUE(job.open().ok);
        ASSERT_TRUE(job.define({sim.logo("a.png")}).ok);
        sim.printer.clearRecord();
        const Status checked = job.printCheck(0, [](int) {});
        EXPECT_TRUE(checked.ok) << checked.detail.toStdString();
        EXPECT_EQ(sim.printer.received(), bytes({0x1B, 0x61, 0}) + c.caption + bytes({0x1C, 0x70, 1, 0}));
        EXPECT_EQ(sim.printer.state().esc.printed, QStringList{"FS p 1 0"});
    }
    AnsiCodec::setCodePage(1252);
}

// Stop during the check ends it after the current image; a lost line ends it with the write error.
TEST(ImageDownloadJob, PrintCheckStopsAndFails) {
    ImageSim sim;
    Job job(sim.shared, "USB", "KV-VN10");
    ASSERT_TRUE(job.open().ok);
    ASSERT_TRUE(job.define({sim.logo("a.png"), sim.logo("b.png"), sim.logo("c.png")}).ok);
    int printed = 0;
    EXPECT_TRUE(job.printCheck(
                       0, [&](int) { ++printed; }, [&] { return printed == 1; })
                    .ok);
    EXPECT_EQ(sim.printer.state().esc.printed, QStringList{"FS p 1 0"});

    sim.printer.setFault(VirtualPrinter::Fault::DropConnection, 0);
    const Status failed = job.printCheck(0, [](int) {});
    EXPECT_EQ(failed.key, "_Err_WriteData");
}

// A TSPL or CPCL model has no ESC printer object: the download creates one for its SDK model.
TEST(ImageDownloadJob, TsplAndCpclModelsGetAnEscObject) {
    for (const auto& [model, language] : {std::pair{"KV-PX40", 1}, std::pair{"KV-RK20", 3}}) {
        ImageSim sim(model, language);
        sim.shared.LibCreate(SharedConnection::libFor(language), model);
        ASSERT_EQ(sim.shared.LibHandle(SharedConnection::Esc), nullptr);
        Job job(sim.shared, "USB", model);
        ASSERT_TRUE(job.open().ok) << model;
        ASSERT_TRUE(job.define({sim.logo("a.png")}).ok) << model;
        EXPECT_EQ(sim.printer.state().esc.nvBitImages.size(), 1u) << model;
    }
}

// The line drops inside the FS q: the definition fails and the printer keeps nothing; an open failure
// is the open error.
TEST(ImageDownloadJob, DefinitionAndOpenFailures) {
    ImageSim sim;
    sim.printer.setFault(VirtualPrinter::Fault::DropConnection, 5000);
    Job job(sim.shared, "USB", "KV-VN10");
    ASSERT_TRUE(job.open().ok);
    const Status defined = job.define({sim.logo("a.png")});
    EXPECT_EQ(defined.key, "_Err_WriteData");
    EXPECT_TRUE(sim.printer.state().esc.nvBitImages.empty());

    sim.printer.setFault(VirtualPrinter::Fault::BusyPort);
    Job refused(sim.shared, "USB", "KV-VN10");
    EXPECT_EQ(refused.open().key, "_Err_OpenPort");
}

namespace {
// A printer end that only counts what each write brings.
class WriteSizes : public LoopbackPeer {
public:
    bool acceptConnection() override { return true; }
    void deliver(const unsigned char*, std::size_t size) override { sizes.push_back(size); }
    std::size_t fetch(unsigned char*, std::size_t, int) override { return 0; }
    bool connected() const override { return true; }
    void hangUp() override {}
    std::vector<std::size_t> sizes;
};
} // namespace

// The definition goes out in pieces of at most 4 KiB, each a write of its own, together the whole FS q.
TEST(ImageDownloadJob, DefinitionIsWrittenInPieces) {
    ImageSim sim;
    WriteSizes peer;
    ScopedTransportMaker maker([&](const PortDescriptor&, const PortTimeouts&) {
        return std::make_unique<LoopbackTransport>(&peer);
    });
    Job job(sim.shared, "USB", "KV-VN10");
    ASSERT_TRUE(job.open().ok);
    ASSERT_TRUE(job.define({sim.logo("a.png"), sim.logo("b.png"), sim.logo("c.png")}).ok);
    const std::size_t total = 3 + 3 * storedBytes(384, 200);
    std::size_t sum = 0;
    for (std::size_t s : peer.sizes) {
        EXPECT_LE(s, 4096u);
        sum += s;
    }
    EXPECT_EQ(sum, total);
    EXPECT_EQ(peer.sizes.size(), (total + 4095) / 4096);
}
