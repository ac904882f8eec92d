// prtutil over USB against the same commands over TCP: `prtsim --usb -- prtutil … --port USB` (an
// emulated USB printer, umockdev) and prtsim on TCP give the same output and exit status.
#include "support/PrtsimProcess.h"
#include "support/PrtutilProcess.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct UsbCase {
    const char* name;
    const char* model;
    QStringList args; // "PICTURE" and "FONT" stand for files the test makes
};

const UsbCase kCases[] = {
    {"ConnectionTest", "KV-PX40", {"test"}},
    {"KeyGetNumber", "KV-PX40", {"key", "get", "203", "1"}},
    {"KeyGetText", "KV-PX40", {"key", "get", "104", "32", "--text"}},
    {"KeySetNumber", "KV-PX40", {"key", "set", "203", "1", "5"}},
    {"ParamsShowKeyForm", "KV-RK25", {"params", "show"}},
    {"ParamsSetKeyForm", "KV-RK25", {"params", "set", "bt.name=Shop"}},
    {"ParamsShowBlockForm", "GB53", {"params", "show"}},
    {"ParamsSetBlockForm", "GB53", {"params", "set", "serial.baud=5", "ir.protocol=3"}},
    {"WifiRead", "KV-PX60", {"wifi", "read"}},
    {"BluetoothRead", "KV-RK10", {"bt", "read"}},
    {"FilesList", "JS21R", {"files", "list"}},
    {"ImageDownload", "KV-PX40", {"image", "download", "PICTURE"}},
    {"FontDownload", "KV-PX45", {"font", "download", "FONT"}},
};

class PrtutilOverUsb : public ::testing::TestWithParam<UsbCase> {
protected:
    // The case's arguments with the files it names made in the test's folder.
    QStringList arguments() {
        QStringList args = GetParam().args;
        for (QString& a : args) {
            if (a == "PICTURE") {
                QImage picture(200, 100, QImage::Format_RGB32);
                picture.fill(Qt::white);
                for (int y = 0; y < 50; ++y)
                    for (int x = 0; x < 100; ++x)
                        picture.setPixel(x, y, qRgb(0, 0, 0));
                a = dir_.filePath("logo.png");
                EXPECT_TRUE(picture.save(a));
            } else if (a == "FONT") {
                QByteArray font(20000, '\0');
                for (int i = 0; i < font.size(); ++i)
                    font[i] = char((i * 31) ^ (i >> 8));
                a = dir_.filePath("font.bin");
                QFile f(a);
                EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(font) == font.size());
            }
        }
        return args;
    }
    QStringList common(const QString& port) const {
        return {"--files-dir", files_.path(), "--lang", "1033", "--model", GetParam().model, "--port", port};
    }

    ShippedFilesDir files_;
    QTemporaryDir dir_;
};

} // namespace

TEST_P(PrtutilOverUsb, GivesTheSameOutputAsOverTcp) {
    const QStringList args = arguments();
    PrtsimProcess tcpPrinter(GetParam().model);
    ASSERT_NE(tcpPrinter.port(), 0) << tcpPrinter.firstLine().toStdString();
    const PrtutilOutcome overTcp =
        RunPrtutil(common(QStringLiteral("NET,127.0.0.1:%1").arg(tcpPrinter.port())) + args);
    ASSERT_EQ(overTcp.exit, 0) << overTcp.err.toStdString();

    QProcess usb; // prtsim starts itself under umockdev-wrapper
    usb.start(QStringLiteral(PRTSIM_PATH),
              QStringList{"--model", GetParam().model, "--usb", "--", QStringLiteral(PRTUTIL_PATH)} +
                  common(QStringLiteral("USB")) + args);
    usb.closeWriteChannel();
    const PrtutilOutcome overUsb = FinishPrtutil(usb);
    EXPECT_EQ(overUsb.exit, overTcp.exit) << overUsb.err.toStdString();
    EXPECT_EQ(overUsb.out.toStdString(), overTcp.out.toStdString());
    EXPECT_EQ(overUsb.err.toStdString(), overTcp.err.toStdString());
}

INSTANTIATE_TEST_SUITE_P(Commands, PrtutilOverUsb, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<UsbCase>& info) { return info.param.name; });

// Failures over USB end prtutil with exit 1 and the reason: a printer that leaves the bus in the middle
// of a 200 KB job (instead of a wait for transfers that no longer complete) and a printer whose
// interface cannot be claimed (libusb's reason after the open-failure text).
TEST(PrtutilUsb, FailuresEndWithTheirReason) {
    ShippedFilesDir files;
    QTemporaryDir dir;
    const QString job = dir.filePath("job.bin");
    {
        QFile f(job);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(200 * 1024, 'x'));
    }
    const struct {
        const char* name;
        QString fault;
        QStringList args;
        QByteArray said;
    } cases[] = {
        {"unplugged during send --file", "drop-after=100000", {"send", "--file", job}, "Sending data failed"},
        {"interface busy", "busy", {"test"}, "the USB printer is busy: Resource busy"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QProcess usb;
        usb.start(QStringLiteral(PRTSIM_PATH),
                  QStringList{"--model", "KV-PX40", "--usb", "--fault", c.fault, "--",
                              QStringLiteral(PRTUTIL_PATH), "--files-dir", files.path(), "--lang", "1033",
                              "--model", "KV-PX40", "--port", "USB"} +
                      c.args);
        usb.closeWriteChannel();
        const PrtutilOutcome r = FinishPrtutil(usb);
        EXPECT_EQ(r.exit, 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.said)) << r.err.toStdString();
    }
}
