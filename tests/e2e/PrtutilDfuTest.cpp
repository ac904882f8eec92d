// The firmware update through the printer's USB firmware loader: `prtsim --usb` answers 1D 75 55 AA by
// coming back as a USB DFU device, and `prtutil firmware dfu` updates it.
#include "device/DfuFile.h"
#include "support/PrtutilProcess.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
QByteArray image(int size) {
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = char((i * 131) ^ (i >> 7));
    return b;
}

struct DfuRun {
    PrtutilOutcome outcome;
    QByteArray kept; // what the loader kept (empty when it finished no image)
};

DfuRun runDfu(const QByteArray& file, const QString& fileName, const QStringList& faults,
              const QStringList& extra = {}) {
    ShippedFilesDir files;
    QTemporaryDir dir;
    const QString path = dir.filePath(fileName);
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(file) == file.size());
    }
    QStringList args{"--model", "KV-PX40", "--usb", "--downloads", dir.filePath("kept")};
    for (const QString& f : faults)
        args << "--fault" << f;
    args << "--" << QStringLiteral(PRTUTIL_PATH) << "--files-dir" << files.path() << "--lang"
         << "1033"
         << "--model"
         << "KV-PX40"
         << "--port"
         << "USB"
         << "firmware"
         << "dfu" << path << "--wait"
         << "5" << extra;
    QProcess usb;
    usb.start(QStringLiteral(PRTSIM_PATH), args);
    usb.closeWriteChannel();
    DfuRun run;
    run.outcome = FinishPrtutil(usb);
    QFile kept(dir.filePath("kept/dfu-firmware.bin"));
    if (kept.open(QIODevice::ReadOnly)) run.kept = kept.readAll();
    return run;
}
} // namespace

// A good image, plain or in a .dfu file for the loader's ids, arrives byte for byte.
TEST(PrtutilDfu, AGoodImageArrivesByteForByte) {
    const QByteArray payload = image(70000);
    for (const auto& [name, bytes] : {std::pair<QString, QByteArray>{"fw.bin", payload},
                                      {"fw.dfu", withDfuSuffix(payload, 0x1209, 0x0002)}}) {
        SCOPED_TRACE(name.toStdString());
        const DfuRun run = runDfu(bytes, name, {});
        EXPECT_EQ(run.outcome.exit, 0) << run.outcome.err.toStdString();
        EXPECT_EQ(run.outcome.out.trimmed(), "The firmware was updated (70000 bytes)");
        EXPECT_TRUE(run.kept == payload);
    }
}

// The loader's verdicts end the run with exit 1 and its words; a .dfu file for another device is refused
// before the loader gets a byte, and with --device before the printer is even switched.
TEST(PrtutilDfu, FailuresAreReportedAndNothingIsKept) {
    const QByteArray payload = image(10000);
    const struct {
        const char* name;
        QByteArray file;
        const char* fileName;
        QStringList faults;
        QStringList extra;
        const char* said;
    } cases[] = {
        {"verification fails", payload, "fw.bin", {"dfu-verify"}, {}, "errVERIFY in dfuERROR"},
        {"a block is stalled", payload, "fw.bin", {"dfu-stall=2"}, {}, "block 2: LIBUSB_ERROR_PIPE"},
        {"file for another device",
         withDfuSuffix(payload, 0x0483, 0xDF11),
         "fw.dfu",
         {},
         {},
         "The firmware file is for another device (0483:df11); this device is 1209:0002"},
        {"another device asked for",
         withDfuSuffix(payload, 0x0483, 0xDF11),
         "fw.dfu",
         {},
         {"--device", "1209:0002"},
         "The firmware file is for another device (0483:df11); this device is 1209:0002"},
        {"damaged file",
         withDfuSuffix(payload, 0x1209, 0x0002).replace(5, 1, "\xFF"),
         "fw.dfu",
         {},
         {},
         "its DFU checksum does not match"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DfuRun run = runDfu(c.file, c.fileName, c.faults, c.extra);
        EXPECT_EQ(run.outcome.exit, 1) << run.outcome.err.toStdString();
        EXPECT_TRUE(run.outcome.err.contains(c.said)) << run.outcome.err.toStdString();
        EXPECT_TRUE(run.kept.isEmpty());
    }
}
