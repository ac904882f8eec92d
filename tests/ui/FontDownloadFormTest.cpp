#include "DownloadStore.h"
#include "LabelHandler.h"
#include "Screenshot.h"
#include "device/SharedConnection.h"
#include "downloads/PacketFormats.h"
#include "downloads/ui/FontDownloadForms.h"
#include "downloads/ui/TfrmDLF.h"
#include "lang/AnsiCodec.h"
#include "support/CaseName.h"
#include "support/SimApp.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using Fault = DownloadStore::PacketFault;

namespace {
QByteArray fileOf(int size) {
    QByteArray f(size, '\0');
    for (int i = 0; i < size; ++i)
        f[i] = char((i * 31) ^ (i >> 8));
    return f;
}

// A virtual printer of `model` with the shipped texts, selected as the current printer.
struct FontFormSim : SimApp {
    explicit FontFormSim(const QString& model, int language = 0, const char* lang = "1033") : SimApp(model) {
        printer.registerHandler(std::make_unique<LabelHandler>());
        for (const char* f : {"PrinterTypeList_Mobile.ini", "ProtocolType.ini", "PrinterMap.ini",
                              "Option.ini", "UtilityForMobileLanguage.ini"})
            copyShipped(f);
        ctx.g.current = {model, model, model, language, "USB", 256};
        ctx.g.uiLanguageId = lang;
        previous = installSharedConnection(&shared);
        shared.LibCreate(SharedConnection::libFor(language), model);
        AnsiCodec::setCodePage(1252);
    }
    ~FontFormSim() { installSharedConnection(previous); }
    QString file(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    DownloadStore store() const { return printer.state().downloads; }
    void setStore(const std::function<void(DownloadStore&)>& change) {
        printer.update([&](SimState& s) { change(s.downloads); });
    }
    QStringList messages() const {
        QStringList out;
        for (const auto& box : prompts.boxes)
            if (box.kind == "message") out << box.text;
        return out;
    }
    SharedConnection shared;
    SharedConnection* previous = nullptr;
};

template <typename T> T* child(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// Chooses the file with Button2 and presses Download.
void startDownload(FontFormSim& sim, QWidget* form, const QString& path) {
    sim.prompts.files.push_back(path);
    child<QPushButton>(form, "Button2")->click();
    child<QPushButton>(form, "btnDownload")->click();
}

// Ticks timSend until the dialog is idle again; the number of ticks.
int runTicks(PacketDownloadForm& form) {
    int ticks = 0;
    while (form.running() && ticks < 100000) {
        form.timSendTimer();
        ++ticks;
    }
    return ticks;
}

void shot(QWidget* form, const QString& name) {
    QCoreApplication::processEvents();
    saveScreenshot(form, name);
}
} // namespace

// DC2 F: one packet per tick, the bar and the text after each, success, the printer's copy equal to the
// file, the port closed and the dialog idle. Screenshots mid-transfer in both languages.
TEST(DownloadFontForm, Dc2fDownloadToTheEnd) {
    for (const char* lang : {"1033", "2052"}) {
        FontFormSim sim("KV-VN10", 0, lang);
        T_frmDownloadFont form;
        form.show();
        EXPECT_EQ(form.windowTitle(), LangText("FormDownloadFont_Caption"));
        EXPECT_TRUE(child<QCheckBox>(&form, "chkPrintAfterDL")->isVisible());
        const QByteArray font = fileOf(7000);
        startDownload(sim, &form, sim.file("font.bin", font));
        auto* download = child<QPushButton>(&form, "btnDownload");
        EXPECT_EQ(download->text(), LangText("FormDownloadFont_btnDownload1"));
        EXPECT_TRUE(child<QTimer>(&form, "timSend")->isActive());
        EXPECT_EQ(child<QTimer>(&form, "timSend")->interval(), 10);
        auto* bar = child<QProgressBar>(&form, "proDLFont");
        EXPECT_EQ(bar->maximum(), 4);
        form.timSendTimer();
        form.timSendTimer();
        EXPECT_EQ(bar->value(), 2);
        EXPECT_EQ(child<QLabel>(&form, "lblProgressInfo")->text(),
                  PacketFormats::progressText(LangText("FormDownloadFont_lblProgressInfo"), 7, 4));
        shot(&form, QStringLiteral("font-download-running-") + (lang == QLatin1String("2052") ? "zh" : "en"));
        EXPECT_EQ(runTicks(form), 2);
        EXPECT_EQ(sim.store().fontLibrary, font);
        EXPECT_EQ(sim.messages(), QStringList{LangText("_DownloadSuccess")});
        EXPECT_EQ(download->text(), LangText("FormDownloadFont_btnDownload"));
        EXPECT_FALSE(sim.printer.connected());
        EXPECT_FALSE(child<QTimer>(&form, "timSend")->isActive());
    }
}

// During the printer's pause after the first packet the dialog shows that packet as sent and counts the
// pause down second by second; screenshots of the countdown in both languages.
TEST(DownloadFontForm, ShowsTheFirstPacketAndCountsThePrintersPauseDown) {
    for (const char* lang : {"1033", "2052"}) {
        FontFormSim sim("KV-VN10", 0, lang);
        T_frmDownloadFont form;
        form.show();
        startDownload(sim, &form, sim.file("font.bin", fileOf(3000)));
        auto* info = child<QLabel>(&form, "lblProgressInfo");
        auto* bar = child<QProgressBar>(&form, "proDLFont");
        const QString sent = PacketFormats::progressText(LangText("FormDownloadFont_lblProgressInfo"), 3, 2);
        const auto pause = [&](int left) {
            return PacketFormats::pauseText(LangText("FormDownloadFont_lblPrinterPause"), sent, left);
        };
        QStringList seen; // the texts shown while the tick waits, each once
        sim.clock.onSleep = [&](std::uint32_t) {
            if (!seen.isEmpty() && seen.back() == info->text()) return;
            seen << info->text();
            EXPECT_EQ(bar->value(), 1);
            if (info->text() == pause(12))
                shot(&form,
                     QStringLiteral("font-download-pause-") + (lang == QLatin1String("2052") ? "zh" : "en"));
        };
        form.timSendTimer();
        sim.clock.onSleep = nullptr;
        QStringList countdown;
        for (int left = 14; left >= 1; --left)
            countdown << pause(left);
        ASSERT_GE(seen.size(), countdown.size()) << seen.join("|").toStdString();
        EXPECT_EQ(seen.mid(0, countdown.size()), countdown);
        for (const QString& after : seen.mid(countdown.size()))
            EXPECT_EQ(after, sent); // the reply is read after the pause
        EXPECT_EQ(info->text(), sent);
        EXPECT_EQ(runTicks(form), 1);
        EXPECT_EQ(sim.messages(), QStringList{LangText("_DownloadSuccess")});
    }
}

// Stop between ticks sends nothing more; Stop pressed during the long wait after the first packet lets
// that packet's reply be read, then ends: no I/O box, the stopped note, the port closed, the dialog idle.
TEST(DownloadFontForm, StopBetweenTicksAndDuringTheLongWait) {
    FontFormSim sim("KV-VN10");
    T_frmDownloadFont form;
    form.show();
    const QString path = sim.file("font.bin", fileOf(9000));
    startDownload(sim, &form, path);
    form.timSendTimer();
    form.timSendTimer();
    const qsizetype sent = sim.printer.received().size();
    child<QPushButton>(&form, "btnDownload")->click();
    EXPECT_FALSE(form.running());
    EXPECT_EQ(sim.printer.received().size(), sent);
    EXPECT_EQ(sim.store().fontLibrary.size(), 2 * 2048);
    EXPECT_EQ(sim.messages(), QStringList{LangText("FormDownloadFont_MsgStopped")});
    EXPECT_FALSE(sim.printer.connected());

    sim.prompts.boxes.clear();
    child<QPushButton>(&form, "btnDownload")->click();
    bool pressed = false;
    sim.clock.onSleep = [&](std::uint32_t) {
        if (!pressed && sim.clock.pumpCount() > 3) { // inside the repainting wait after packet 1
            pressed = true;
            EXPECT_TRUE(sim.printer.connected());
            child<QPushButton>(&form, "btnDownload")->click();
            EXPECT_TRUE(sim.printer.connected()); // not closed under the tick
        }
    };
    form.timSendTimer();
    sim.clock.onSleep = nullptr;
    EXPECT_TRUE(pressed);
    EXPECT_FALSE(form.running());
    EXPECT_EQ(sim.store().fontLibrary.size(), 2048);
    EXPECT_EQ(sim.messages(), QStringList{LangText("FormDownloadFont_MsgStopped")});
    EXPECT_FALSE(sim.printer.connected());
    EXPECT_EQ(child<QPushButton>(&form, "btnDownload")->text(), LangText("FormDownloadFont_btnDownload"));
}

// Closing during the long wait closes the dialog once the tick has ended, with the port closed.
TEST(DownloadFontForm, CloseDuringTheLongWait) {
    FontFormSim sim("KV-VN10");
    T_frmDownloadFont form;
    form.show();
    startDownload(sim, &form, sim.file("font.bin", fileOf(9000)));
    bool closed = false;
    sim.clock.onSleep = [&](std::uint32_t) {
        if (!closed && sim.clock.pumpCount() > 3) {
            closed = true;
            child<QPushButton>(&form, "btnClose")->click();
            EXPECT_TRUE(form.isVisible());
        }
    };
    form.timSendTimer();
    sim.clock.onSleep = nullptr;
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.running());
    EXPECT_FALSE(sim.printer.connected());
    EXPECT_EQ(sim.store().fontLibrary.size(), 2048);
}

struct FormFault {
    const char* name;
    Fault fault;
    const char* box;
};
class DownloadFontFormFault : public testing::TestWithParam<FormFault> {};

// A bad reply to packet 2 ends the download with its box; the dialog is idle and the port closed.
TEST_P(DownloadFontFormFault, EndsIdleWithTheBox) {
    FontFormSim sim("KV-VN10");
    sim.setStore([](DownloadStore& d) {
        d.packetFault = GetParam().fault;
        d.faultPacket = 2;
    });
    T_frmDownloadFont form;
    form.show();
    startDownload(sim, &form, sim.file("font.bin", fileOf(9000)));
    EXPECT_EQ(runTicks(form), 2);
    EXPECT_EQ(sim.messages(), QStringList{LangText(QLatin1String(GetParam().box))});
    EXPECT_FALSE(sim.printer.connected());
    EXPECT_EQ(child<QPushButton>(&form, "btnDownload")->text(), LangText("FormDownloadFont_btnDownload"));
}
INSTANTIATE_TEST_SUITE_P(Replies, DownloadFontFormFault,
                         testing::Values(FormFault{"WrongEcho", Fault::Echo, "FormDownloadFont_ErrIO"},
                                         FormFault{"WrongSum", Fault::Sum, "_Err_CheckSum"},
                                         FormFault{"BadStatus", Fault::Status, "FormDownloadFont_ErrIO"},
                                         FormFault{"NoReply", Fault::Silent, "FormDownloadFont_ErrIO"}),
                         [](const auto& i) { return CaseName(i.index, i.param.name); });

// Refusals before any packet: no file, an empty file, a refused handshake; the dialog stays idle.
TEST(DownloadFontForm, RefusedStarts) {
    FontFormSim sim("KV-VN10");
    T_frmDownloadFont form;
    form.show();
    startDownload(sim, &form, sim.dir.filePath("none.bin"));
    startDownload(sim, &form, sim.file("empty.bin", {}));
    sim.setStore([](DownloadStore& d) { d.noOk = true; });
    startDownload(sim, &form, sim.file("font.bin", fileOf(100)));
    EXPECT_EQ(sim.messages(),
              (QStringList{LangText("_Err_FileNotExist"), LangText("FormDownloadFont_ErrEmptyFile"),
                           LangText("FormDownloadFont_ErrIO")}));
    EXPECT_FALSE(form.running());
    EXPECT_FALSE(sim.printer.connected());
}

// A model that shuts down after a font download is offered no test print.
TEST(DownloadFontForm, NoTestPrintForModelsThatShutDown) {
    FontFormSim sim("KV-RK27", 3);
    T_frmDownloadFont form;
    form.show();
    EXPECT_FALSE(child<QCheckBox>(&form, "chkPrintAfterDL")->isVisible());
}

// "font_download" packets sized by "pack_length", the printer's copy equal to the file; KV-RK25 is reset.
TEST(DownloadFontForm, Px45FontAndReset) {
    for (const char* model : {"KV-PX45", "KV-RK25"}) {
        FontFormSim sim(model, model == QLatin1String("KV-RK25") ? 1 : 0);
        sim.setStore([](DownloadStore& d) { d.packLength = 1000; });
        T_frmDownloadFont_PX45 form;
        form.show();
        EXPECT_EQ(form.findChild<QCheckBox*>("chkPrintAfterDL"), nullptr);
        const QByteArray font = fileOf(4500);
        startDownload(sim, &form, sim.file("font.bin", font));
        EXPECT_EQ(child<QProgressBar>(&form, "proDLFont")->maximum(), 5);
        form.timSendTimer();
        if (model == QLatin1String("KV-PX45")) shot(&form, "font-download-px45-en");
        EXPECT_EQ(runTicks(form), 4);
        EXPECT_EQ(sim.store().fontDownload, font);
        EXPECT_EQ(sim.printer.received().contains("do \"reset_printer\""), model == QLatin1String("KV-RK25"));
        EXPECT_EQ(sim.messages(), QStringList{LangText("_DownloadSuccess")});
        EXPECT_FALSE(sim.printer.connected());
    }
}

// The firmware dialog: its own texts, "ota" packets; for the Wi-Fi module of a KV-RK10 the printer is
// first switched into its update mode.
TEST(DownloadFontForm, FirmwareForThePrinterAndTheWifiModule) {
    for (const bool wifi : {false, true}) {
        FontFormSim sim(wifi ? "KV-RK10" : "TM33", 0, wifi ? "1033" : "2052");
        TfrmDFU_PX45 form(nullptr, wifi);
        form.show();
        EXPECT_EQ(form.windowTitle(), LangText("FormDFU_TM33_Caption"));
        EXPECT_EQ(child<QLabel>(&form, "lblSelectFile")->text(), LangText("FormDFU_TM33_lblSelectFile"));
        const QByteArray firmware = fileOf(10000);
        startDownload(sim, &form, sim.file("fw.bin", firmware));
        form.timSendTimer();
        shot(&form, QStringLiteral("firmware-download-running-") + (wifi ? "en" : "zh"));
        runTicks(form);
        // After "wifi_enter_ota" the printer passes the image on to its Wi-Fi module.
        EXPECT_EQ(wifi ? sim.store().wifiFirmware : sim.store().firmware, firmware);
        EXPECT_EQ(sim.printer.received().contains("do \"wifi_enter_ota\""), wifi);
        EXPECT_EQ(sim.messages(), QStringList{LangText("_DownloadSuccess")});
    }
}

namespace {
// The vector-font manager of a KV-RK25 with two fonts stored.
struct DlfSim : FontFormSim {
    DlfSim(const char* lang = "1033") : FontFormSim("KV-RK25", 1, lang) {
        setStore([](DownloadStore& d) {
            d.vectorFonts["R_a.ttf"] = QByteArray(300, 'a');
            d.vectorFonts["E_b.ttf"] = QByteArray(700, 'b');
        });
    }
    static QStringList rows(TfrmDLF& form) {
        QStringList out;
        auto* list = child<QTreeWidget>(&form, "lvFonts");
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out << list->topLevelItem(i)->text(0) + '|' + list->topLevelItem(i)->text(1);
        return out;
    }
    void select(TfrmDLF& form, int row) {
        auto* list = child<QTreeWidget>(&form, "lvFonts");
        list->setCurrentItem(list->topLevelItem(row));
        form.lvFontsClick();
    }
};
} // namespace

// Opening lists the fonts and the second storage's space; a download sends zero-filled 1024-byte packets
// on TDLThread, then the list and the space are read again; delete and test print go to the printer.
TEST(VectorFontForm, ListDownloadTestAndDelete) {
    for (const char* lang : {"1033", "2052"}) {
        DlfSim sim(lang);
        TfrmDLF form;
        form.show();
        const QString r = LangText("FormDLFile_cmbLakeBoart1"), e = LangText("FormDLFile_cmbLakeBoart2");
        EXPECT_EQ(DlfSim::rows(form), (QStringList{e + "|b.ttf", r + "|a.ttf"}));
        EXPECT_EQ(child<QLabel>(&form, "lblSpace_Font")->text(),
                  VectorFonts::spaceText(LangText("FormDLF_SpaceInfo"), {true, 700, 8 * 1024 * 1024 - 700}));
        EXPECT_FALSE(sim.printer.connected());
        const QString suffix = lang == QLatin1String("2052") ? "zh" : "en";
        shot(&form, "vector-fonts-" + suffix);

        const QByteArray font = fileOf(2500);
        sim.prompts.files.push_back(sim.file("new.ttf", font));
        child<QPushButton>(&form, "Button2")->click();
        child<QPushButton>(&form, "btnDLFont")->click();
        EXPECT_EQ(child<QPushButton>(&form, "btnDLFont")->text(), LangText("msgCC"));
        form.waitForDownload();
        EXPECT_EQ(sim.store().vectorFonts.at("E_new.ttf"), font);
        EXPECT_EQ(child<QProgressBar>(&form, "proDLFont")->value(), 3);
        EXPECT_EQ(child<QLabel>(&form, "Label1")->text(), "3");
        EXPECT_EQ(DlfSim::rows(form), (QStringList{e + "|b.ttf", e + "|new.ttf", r + "|a.ttf"}));
        EXPECT_EQ(sim.messages(), QStringList{LangText("_DownloadSuccess")});
        EXPECT_EQ(child<QPushButton>(&form, "btnDLFont")->text(), LangText("msgDL"));
        EXPECT_TRUE(child<QPushButton>(&form, "btnReadFont")->isEnabled());
        EXPECT_FALSE(sim.printer.connected());

        sim.select(form, 1);
        child<QPlainTextEdit>(&form, "rtTestText")->setPlainText("A\nB");
        sim.printer.clearRecord();
        child<QPushButton>(&form, "btnTestFont")->click();
        EXPECT_EQ(sim.printer.received(), "^XA\r\n^LL208^FO0,10^A@N,50,50,E:new.ttf^FDA^FS\r\n"
                                          "^FO0,64^A@N,50,50,E:new.ttf^FDB^FS\r\n^XZ\r\n");
        child<QPushButton>(&form, "btnDeleteCurFont")->click();
        EXPECT_EQ(DlfSim::rows(form), (QStringList{e + "|b.ttf", r + "|a.ttf"}));
        // Delete all asks first, naming the count: Cancel deletes nothing, OK every font.
        sim.printer.clearRecord();
        child<QPushButton>(&form, "btnDeleteAllFont")->click();
        EXPECT_EQ(sim.prompts.boxes.back().kind, "ask");
        EXPECT_EQ(sim.prompts.boxes.back().text, LangText("FormDLF_DelAllAsk").replace("{0}", "2"));
        EXPECT_FALSE(sim.printer.received().contains("delete"));
        EXPECT_EQ(DlfSim::rows(form).size(), 2);
        sim.prompts.answers.push_back(true);
        child<QPushButton>(&form, "btnDeleteAllFont")->click();
        EXPECT_TRUE(DlfSim::rows(form).isEmpty());
        EXPECT_TRUE(sim.store().vectorFonts.empty());
        EXPECT_FALSE(sim.printer.connected());
    }
}

// Too large for the free space: "mNoSP" as a warning, nothing announced.
TEST(VectorFontForm, FullStoreRefusesBeforeSending) {
    DlfSim sim;
    sim.setStore([](DownloadStore& d) { d.full = true; });
    TfrmDLF form;
    form.show();
    sim.printer.clearRecord();
    sim.prompts.files.push_back(sim.file("big.ttf", fileOf(5000)));
    child<QPushButton>(&form, "Button2")->click();
    child<QPushButton>(&form, "btnDLFont")->click();
    EXPECT_FALSE(form.downloading());
    EXPECT_EQ(sim.messages(), QStringList{LangText("mNoSP")});
    EXPECT_FALSE(sim.printer.received().contains("download"));
    EXPECT_EQ(child<QPushButton>(&form, "btnDLFont")->text(), LangText("msgDL"));
}

// Cancel and close while TDLThread sends: the caption turns back at once, the other buttons stay disabled
// until the thread ends, the packet in flight ends whole and nothing follows it; closing waits for it.
TEST(VectorFontForm, CancelAndCloseWhileSending) {
    for (const bool close : {false, true}) {
        DlfSim sim(close ? "1033" : "2052");
        TfrmDLF form;
        form.show();
        sim.prompts.files.push_back(sim.file("big.ttf", fileOf(10 * 1024)));
        child<QPushButton>(&form, "Button2")->click();
        std::atomic<bool> reached{false};
        // On the sender's thread: hold in the wait after packet 2 until the dialog has asked for the stop.
        sim.clock.onSleep = [&](std::uint32_t) {
            const PacketJob* j = form.job(); // written before the sender started
            if (!j || j->packetsSent() != 2) return;
            reached = true;
            while (!j->stopRequested())
                std::this_thread::yield();
        };
        child<QPushButton>(&form, "btnDLFont")->click();
        ASSERT_TRUE(form.downloading());
        while (!reached)
            std::this_thread::yield();
        form.timProgressTimer();
        shot(&form, QStringLiteral("vector-fonts-running-") + (close ? "en" : "zh"));
        if (close) {
            form.reject();
            EXPECT_FALSE(form.isVisible());
        } else {
            child<QPushButton>(&form, "btnDLFont")->click();
            EXPECT_EQ(child<QPushButton>(&form, "btnDLFont")->text(), LangText("msgDL"));
            EXPECT_FALSE(child<QPushButton>(&form, "btnDLFont")->isEnabled());
            EXPECT_FALSE(child<QPushButton>(&form, "btnReadFont")->isEnabled());
            form.waitForDownload();
            EXPECT_TRUE(child<QPushButton>(&form, "btnReadFont")->isEnabled());
        }
        sim.clock.onSleep = nullptr;
        EXPECT_FALSE(form.downloading());
        EXPECT_EQ(sim.store().vectorFonts.at("E_big.ttf").size(), 2 * 1024);
        EXPECT_EQ(sim.messages(), QStringList{LangText("FormDownloadFont_MsgStopped")});
        EXPECT_FALSE(sim.printer.connected());
    }
}
