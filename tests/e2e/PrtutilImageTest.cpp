// prtutil image as a separate process against a virtual printer served by the test: the wire bytes, the
// progress lines and what the printer stores.
#include "support/PrtutilProcess.h"
#include "support/TcpServedPrinter.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Each call gets a fresh ShippedFilesDir and always drives a KV-VN10 on the port the test serves,
// so the tests pass only the image subcommand and its arguments.
PrtutilOutcome prtutil(const TcpServedPrinter& sim, const QStringList& args) {
    ShippedFilesDir files;
    return RunPrtutil(QStringList{"--files-dir", files.path(), "--lang", "1033", "--model", "KV-VN10",
                                  "--port", sim.descriptor()} +
                      args);
}

// A transparent ARGB picture whose top-left quarter is black. A failed save is recorded as a test
// failure, but the path is still returned.
QString logo(const QTemporaryDir& dir, const QString& name, int width = 384, int height = 200) {
    QImage img(width, height, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.fillRect(0, 0, width / 2, height / 2, Qt::black);
    p.end();
    const QString path = dir.filePath(name);
    EXPECT_TRUE(img.save(path));
    return path;
}

// Each int is cut to a char, so values 0 to 255 give single wire bytes.
QByteArray bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values)
        out += char(v);
    return out;
}
} // namespace

// Two pictures stored with one FS q, the progress 0/2, 1/2, 2/2, the centred print check, success.
TEST(PrtutilImage, DownloadStoresPacesAndPrints) {
    TcpServedPrinter sim("KV-VN10");
    QTemporaryDir dir;
    const QString a = logo(dir, "a.png"), b = logo(dir, "b.png", 100, 50);
    // Both files are stored by one FS q command (count 2), so progress runs 0/2 to 2/2.
    const PrtutilOutcome r = prtutil(sim, {"image", "download", a, b, "--align", "center"});
    EXPECT_EQ(r.exit, 0) << r.err.constData();
    EXPECT_EQ(r.err, "0/2\n1/2\n2/2\n");
    EXPECT_EQ(r.out, "Download completed\n");
    const QByteArray wire = sim.received();
    // For the 384×200 logo, the width field is 384/8 = 48 and the height field is 200/8 = 25.
    EXPECT_TRUE(wire.startsWith(bytes({0x1C, 0x71, 2, 48, 0, 25, 0})));
    // ESC a 1 centres the check print for --align center; each label is followed by FS p printing
    // stored image 1, then image 2.
    EXPECT_TRUE(wire.endsWith(bytes({0x1B, 0x61, 1}) + "Image 1\n" + bytes({0x1C, 0x70, 1, 0}) + "Image 2\n" +
                              bytes({0x1C, 0x70, 2, 0})));
    const SimState s = sim.printer.state();
    ASSERT_EQ(s.esc.nvBitImages.size(), 2u);
    // The 100-dot-wide picture is stored padded to the next multiple of 8, which is 104.
    EXPECT_EQ(s.esc.nvBitImages[1].width, 104);
}

// A picture that cannot be stored: status 2 naming it, nothing sent. check: size, bytes and pause per
// file, the paper warning, JSON.
TEST(PrtutilImage, ChecksRefuseBeforeAnythingIsSent) {
    TcpServedPrinter sim("KV-VN10");
    QTemporaryDir dir;
    const QString good = logo(dir, "good.png"), wide = logo(dir, "wide.png", 400, 8),
                  huge = logo(dir, "huge.png", 8, 2305);
    // The good file comes first, yet nothing at all is sent: every file is checked before any byte
    // goes out.
    const PrtutilOutcome refused = prtutil(sim, {"image", "download", good, huge});
    EXPECT_EQ(refused.exit, 2);
    EXPECT_TRUE(refused.err.contains(huge.toUtf8())) << refused.err.constData();
    EXPECT_TRUE(sim.received().isEmpty());

    const PrtutilOutcome checked = prtutil(sim, {"image", "check", good, wide});
    EXPECT_EQ(checked.exit, 0) << checked.err.constData();
    // Each byte count is width/8 × height plus 4. For example, 400×8 gives 50×8 + 4 = 404.
    EXPECT_EQ(QString::fromUtf8(checked.out), good + ": 384×200 dots, 9604 bytes, pause 960 ms\n" + wide +
                                                  ": 400×8 dots, 404 bytes, pause 40 ms\n");
    // A picture wider than the paper only warns; the exit status stays 0.
    EXPECT_TRUE(checked.err.contains("warning: " + wide.toUtf8() + " is 400 dots wide"))
        << checked.err.constData();

    const PrtutilOutcome json = prtutil(sim, {"--json", "image", "check", good});
    const QJsonObject o = QJsonDocument::fromJson(json.out).object();
    EXPECT_TRUE(o["ok"].toBool());
    EXPECT_EQ(o["images"].toArray()[0].toObject()["pauseMs"].toInt(), 960);
    EXPECT_EQ(prtutil(sim, {"image", "check", huge}).exit, 2);
    // Checking a picture never talks to the printer, even after refusing one.
    EXPECT_TRUE(sim.received().isEmpty());
}
