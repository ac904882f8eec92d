#include "LabelHandler.h"
#include "Screenshot.h"
#include "app/TOrvaVar.h"
#include "device/SharedConnection.h"
#include "downloads/ui/T_frmDownloadImages.h"
#include "lang/AnsiCodec.h"
#include "support/SimApp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
// A virtual printer of `model` with its paper and the shipped texts, selected as the current printer.
struct ImageFormSim : SimApp {
    explicit ImageFormSim(const QString& model = "KV-VN10", int language = 0, const char* lang = "1033")
        : SimApp(model) {
        printer.registerHandler(std::make_unique<LabelHandler>());
        for (const char* f : {"PrinterTypeList_Mobile.ini", "ProtocolType.ini", "PrinterMap.ini",
                              "Option.ini", "UtilityForMobileLanguage.ini"})
            copyShipped(f);
        ctx.g.current = {model, model, model, language, "USB", 256};
        ctx.g.uiLanguageId = lang;
        previous = installSharedConnection(&shared);
        shared.LibCreate(SharedConnection::libFor(language), model);
        AnsiCodec::setCodePage(936);
    }
    ~ImageFormSim() {
        installSharedConnection(previous);
        AnsiCodec::setCodePage(1252);
    }
    // A 384 x 200 logo with a transparent background (PNG) or on white.
    QString logo(const QString& name, int shade = 0) {
        QImage img(384, 200, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setBrush(QColor(shade, shade, shade));
        p.drawEllipse(20 + shade / 4, 20, 160, 160);
        p.fillRect(200, 60, 160, 40, Qt::black);
        p.end();
        const QString path = dir.filePath(name);
        if (!name.endsWith(".png")) { // JPEG and BMP keep no transparency: the logo on white
            QImage flat(img.size(), QImage::Format_RGB32);
            flat.fill(Qt::white);
            QPainter(&flat).drawImage(0, 0, img);
            EXPECT_TRUE(flat.save(path));
        } else {
            EXPECT_TRUE(img.save(path));
        }
        return path;
    }
    // Adds the files through btnAdd's file dialog.
    void add(T_frmDownloadImages& form, const QStringList& files) {
        for (const QString& f : files) {
            prompts.files.push_back(f);
            form.findChild<QPushButton*>("btnAdd")->click();
        }
    }
    SharedConnection shared;
    SharedConnection* previous = nullptr;
};

template <typename T> T* child(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
}

QByteArray bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values)
        out += char(v);
    return out;
}

// The message boxes shown (the file dialogs left out).
std::vector<ScriptedPrompts::Box> messageBoxes(const ScriptedPrompts& prompts) {
    std::vector<ScriptedPrompts::Box> out;
    for (const auto& box : prompts.boxes)
        if (box.kind == "message") out.push_back(box);
    return out;
}
QStringList messages(const ScriptedPrompts& prompts) {
    QStringList out;
    for (const auto& box : messageBoxes(prompts))
        out << box.text;
    return out;
}

void shot(QWidget* form, const QString& name) {
    QCoreApplication::processEvents();
    saveScreenshot(form, name);
}
} // namespace

// Three pictures: after the definition 0 of 3 at the first tick, then one more every third tick
// (1.5 s), then the print check and the success box; the port stays open until then.
TEST(DownloadImagesForm, ThreeImagesPaceAndPrint) {
    for (const char* lang : {"1033", "2052"}) {
        ImageFormSim sim("KV-VN10", 0, lang);
        T_frmDownloadImages form;
        form.show();
        EXPECT_EQ(form.height(), 253);
        sim.add(form, {sim.logo("shop.png"), sim.logo("photo.jpg", 90), sim.logo("coupon.bmp", 60)});
        EXPECT_EQ(child<QListWidget>(&form, "lstImagesList")->count(), 3);
        EXPECT_FALSE(child<QLabel>(&form, "imgImage")->pixmap().isNull());
        const QString suffix = lang == QLatin1String("2052") ? "zh" : "en";
        shot(&form, "image-download-" + suffix);

        auto* download = child<QPushButton>(&form, "btnDownload");
        download->click();
        EXPECT_EQ(download->text(), LangText("FormDownloadImages_btnDownload1"));
        EXPECT_EQ(form.height(), 283);
        EXPECT_TRUE(child<QTimer>(&form, "timSend")->isActive());
        EXPECT_EQ(child<QTimer>(&form, "timSend")->interval(), 10);
        EXPECT_EQ(child<QTimer>(&form, "timProgress")->interval(), 500);
        form.timSendTimer();
        EXPECT_EQ(sim.printer.state().esc.nvBitImages.size(), 3u);
        auto* info = child<QLabel>(&form, "lblImagesInfo");
        auto* bar = child<QProgressBar>(&form, "proDLImage");
        EXPECT_EQ(bar->maximum(), 3);
        QStringList shown;
        for (int tick = 1; tick <= 9; ++tick) {
            form.timProgressTimer();
            if (tick % 3 == 1) shown << info->text();
            if (tick == 4) shot(&form, "image-download-running-" + suffix);
        }
        EXPECT_EQ(shown, (QStringList{ImageDownload::progressText(0, 3), ImageDownload::progressText(1, 3),
                                      ImageDownload::progressText(2, 3)}));
        EXPECT_TRUE(sim.printer.connected());
        EXPECT_TRUE(messages(sim.prompts).isEmpty());
        form.timProgressTimer(); // the tenth tick: 3 of 3, printing, success
        EXPECT_EQ(info->text(), ImageDownload::progressText(3, 3));
        EXPECT_EQ(bar->value(), 3);
        EXPECT_EQ(sim.printer.state().esc.printed, (QStringList{"FS p 1 0", "FS p 2 0", "FS p 3 0"}));
        EXPECT_EQ(messages(sim.prompts), QStringList{LangText("_DownloadSuccess")});
        EXPECT_FALSE(sim.printer.connected());
        EXPECT_EQ(download->text(), LangText("FormDownloadImages_btnDownload"));
        EXPECT_FALSE(child<QTimer>(&form, "timProgress")->isActive());
    }
}

// Two pictures printed centred: ESC a 1, caption 1, FS p 1 0, 960 ms, caption 2, FS p 2 0, 960 ms.
TEST(DownloadImagesForm, PrintCheckBytesAndPauses) {
    ImageFormSim sim;
    T_frmDownloadImages form;
    form.show();
    sim.add(form, {sim.logo("a.png"), sim.logo("b.png")});
    child<QComboBox>(&form, "cmbAlign")->setCurrentIndex(1);
    child<QPushButton>(&form, "btnDownload")->click();
    form.timSendTimer();
    sim.printer.clearRecord();
    std::vector<std::pair<std::uint32_t, qsizetype>> sleptAt; // (virtual time, bytes received by then)
    sim.clock.onSleep = [&](std::uint32_t now) { sleptAt.push_back({now, sim.printer.received().size()}); };
    const std::uint64_t before = sim.clock.totalSlept();
    for (int tick = 0; tick < 7; ++tick)
        form.timProgressTimer();
    const QByteArray caption1 = "Image 1\n", caption2 = "Image 2\n";
    EXPECT_EQ(sim.printer.received(), bytes({0x1B, 0x61, 1}) + caption1 + bytes({0x1C, 0x70, 1, 0}) +
                                          caption2 + bytes({0x1C, 0x70, 2, 0}));
    EXPECT_EQ(sim.clock.totalSlept() - before, 1920u);
    // The first pause comes after image 1's print and before caption 2.
    ASSERT_FALSE(sleptAt.empty());
    EXPECT_EQ(sleptAt.front().second, 3 + caption1.size() + 4);
}

// Stop closes the port, shrinks the dialog and restores the caption; Stop during the print check ends it
// after the current image, closing the port once, without the success box.
TEST(DownloadImagesForm, StopWhileRunningAndWhilePrinting) {
    ImageFormSim sim;
    T_frmDownloadImages form;
    form.show();
    sim.add(form, {sim.logo("a.png"), sim.logo("b.png"), sim.logo("c.png")});
    auto* download = child<QPushButton>(&form, "btnDownload");
    download->click();
    form.timSendTimer();
    form.timProgressTimer();
    download->click();
    EXPECT_FALSE(sim.printer.connected());
    EXPECT_EQ(form.height(), 253);
    EXPECT_EQ(download->text(), LangText("FormDownloadImages_btnDownload"));
    EXPECT_FALSE(child<QTimer>(&form, "timProgress")->isActive());

    download->click();
    form.timSendTimer();
    bool stopped = false;
    sim.clock.onSleep = [&](std::uint32_t) {
        if (!stopped && !sim.printer.state().esc.printed.isEmpty()) {
            stopped = true;
            download->click(); // during image 1's pause
        }
    };
    for (int tick = 0; tick < 10; ++tick)
        form.timProgressTimer();
    EXPECT_EQ(sim.printer.state().esc.printed, QStringList{"FS p 1 0"});
    EXPECT_FALSE(sim.printer.connected());
    EXPECT_TRUE(messages(sim.prompts).isEmpty());
    EXPECT_FALSE(form.running());
    EXPECT_TRUE(download->isEnabled());
}

// The line drops inside the FS q: the write error, the dialog stays running with the port open until
// Stop. A refused port: the open error, nothing changes. An empty list: a notice, nothing opened.
TEST(DownloadImagesForm, FailuresAndEmptyList) {
    ImageFormSim sim;
    T_frmDownloadImages form;
    form.show();
    auto* download = child<QPushButton>(&form, "btnDownload");
    download->click();
    EXPECT_EQ(messages(sim.prompts), QStringList{LangText("FormDownloadImages_MsgNoImages")});
    EXPECT_TRUE(sim.printer.received().isEmpty());
    EXPECT_FALSE(form.running());

    sim.add(form, {sim.logo("a.png")});
    sim.prompts.boxes.clear();
    sim.printer.setFault(VirtualPrinter::Fault::DropConnection, 6000);
    download->click();
    form.timSendTimer();
    const auto boxes = messageBoxes(sim.prompts);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, LangText("_Err_WriteData"));
    EXPECT_EQ(boxes[0].title, LangText("_MSG_Title_Error"));
    EXPECT_TRUE(form.running());
    EXPECT_FALSE(child<QTimer>(&form, "timProgress")->isActive());
    EXPECT_TRUE(sim.printer.state().esc.nvBitImages.empty());
    download->click();
    EXPECT_FALSE(form.running());

    sim.prompts.boxes.clear();
    sim.printer.setFault(VirtualPrinter::Fault::BusyPort);
    download->click();
    EXPECT_EQ(messages(sim.prompts), QStringList{LangText("_Err_OpenPort")});
    EXPECT_FALSE(form.running());
    EXPECT_EQ(form.height(), 253);
}

// A TSPL model stores its logos through an ESC printer object of its own.
TEST(DownloadImagesForm, TsplModelDownloads) {
    ImageFormSim sim("KV-PX40", 1);
    T_frmDownloadImages form;
    form.show();
    sim.add(form, {sim.logo("a.png")});
    child<QCheckBox>(&form, "chkPrintAfterDL")->setChecked(false);
    child<QPushButton>(&form, "btnDownload")->click();
    form.timSendTimer();
    for (int tick = 0; tick < 4; ++tick)
        form.timProgressTimer();
    EXPECT_EQ(messages(sim.prompts), QStringList{LangText("_DownloadSuccess")});
    EXPECT_EQ(sim.printer.state().esc.nvBitImages.size(), 1u);
    EXPECT_TRUE(sim.printer.state().esc.printed.isEmpty());
}

// Add refuses what cannot be stored with a box naming the file; Del re-ticks "print after download"
// below two pictures and clears it from two on; closing while running stops first.
TEST(DownloadImagesForm, AddDeleteAndClose) {
    ImageFormSim sim;
    T_frmDownloadImages form;
    form.show();
    const QString bad = sim.writeFile("broken.png", "no picture");
    sim.add(form, {bad});
    ASSERT_EQ(messages(sim.prompts).size(), 1);
    EXPECT_TRUE(messages(sim.prompts)[0].contains(bad));
    auto* list = child<QListWidget>(&form, "lstImagesList");
    EXPECT_EQ(list->count(), 0);

    sim.add(form, {sim.logo("a.png"), sim.logo("b.png"), sim.logo("c.png"), sim.logo("d.png")});
    auto* check = child<QCheckBox>(&form, "chkPrintAfterDL");
    EXPECT_TRUE(check->isChecked()); // adding changes nothing
    child<QPushButton>(&form, "btnDel")->click();
    EXPECT_EQ(list->count(), 3);
    EXPECT_FALSE(check->isChecked());
    EXPECT_FALSE(check->isEnabled());
    list->setCurrentRow(0);
    child<QPushButton>(&form, "btnDel")->click();
    list->setCurrentRow(0);
    child<QPushButton>(&form, "btnDel")->click();
    EXPECT_EQ(list->count(), 1);
    EXPECT_TRUE(check->isChecked());
    EXPECT_TRUE(check->isEnabled());

    child<QPushButton>(&form, "btnDownload")->click();
    EXPECT_TRUE(sim.printer.connected());
    form.reject();
    EXPECT_FALSE(sim.printer.connected());
    EXPECT_FALSE(form.running());
}

// A Chinese interface on a Western system: the check captions go out in English, the pictures are
// printed and the download ends with the success box alone.
TEST(DownloadImagesForm, ChineseInterfaceOnAWesternCodePagePrintsEnglishCaptions) {
    ImageFormSim sim("KV-VN10", 0, "2052");
    AnsiCodec::setCodePage(1252);
    T_frmDownloadImages form;
    form.show();
    sim.add(form, {sim.logo("a.png"), sim.logo("b.png")});
    child<QPushButton>(&form, "btnDownload")->click();
    form.timSendTimer();
    sim.printer.clearRecord();
    for (int tick = 0; tick < 7; ++tick)
        form.timProgressTimer();
    EXPECT_EQ(sim.printer.state().esc.printed, (QStringList{"FS p 1 0", "FS p 2 0"}));
    EXPECT_TRUE(sim.printer.received().contains("Image 1\n"));
    EXPECT_TRUE(sim.printer.received().contains("Image 2\n"));
    EXPECT_EQ(messages(sim.prompts), QStringList{LangText("_DownloadSuccess")});
    EXPECT_FALSE(form.running());
}

// The line drops after the pictures were stored: the failed check is the only box.
TEST(DownloadImagesForm, FailedPrintCheckIsNotFollowedBySuccess) {
    ImageFormSim sim;
    T_frmDownloadImages form;
    form.show();
    sim.add(form, {sim.logo("a.png")});
    child<QPushButton>(&form, "btnDownload")->click();
    form.timSendTimer();
    ASSERT_EQ(sim.printer.state().esc.nvBitImages.size(), 1u);
    sim.printer.setFault(VirtualPrinter::Fault::DropConnection, 0);
    for (int tick = 0; tick < 4; ++tick)
        form.timProgressTimer();
    const auto boxes = messageBoxes(sim.prompts);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, LangText("_Err_WriteData"));
    EXPECT_EQ(boxes[0].title, LangText("_MSG_Title_Error"));
    EXPECT_FALSE(form.running());
    EXPECT_FALSE(sim.printer.connected());
}
