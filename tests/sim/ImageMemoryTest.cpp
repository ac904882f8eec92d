#include "ModelProfile.h"
#include "StateFile.h"
#include "VirtualPrinter.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// FS q with one picture of xBytes x yBytes bytes whose first column byte is `first` (the rest blank).
QByteArray fsq(int xBytes, int yBytes, unsigned char first = 0x80) {
    QByteArray out("\x1C\x71\x01", 3);
    out += char(xBytes & 0xFF);
    out += char(xBytes >> 8);
    out += char(yBytes & 0xFF);
    out += char(yBytes >> 8);
    QByteArray data(qsizetype(xBytes) * yBytes * 8, '\0');
    data[0] = char(first);
    return out + data;
}

void send(VirtualPrinter& p, const QByteArray& bytes) {
    p.deliver(reinterpret_cast<const unsigned char*>(bytes.constData()), std::size_t(bytes.size()));
}

SimRaster raster(int w, int h, const std::vector<std::pair<int, int>>& dots) {
    SimRaster r{w, h, std::vector<std::uint8_t>(std::size_t(w) * h, 0)};
    for (auto [x, y] : dots)
        r.dots[std::size_t(y) * w + x] = 1;
    return r;
}
} // namespace

// The logo models' NV image memory: a definition beyond it is refused and the printer keeps what it held.
TEST(SimImageMemory, DefinitionBeyondTheMemoryIsRefused) {
    for (const char* model : {"KV-VN10", "GB5-II", "KV-PX40", "KV-RK20"}) {
        const ModelProfile* profile = findProfile(model);
        ASSERT_NE(profile, nullptr) << model;
        VirtualPrinter printer(*profile);
        ASSERT_TRUE(printer.acceptConnection());
        send(printer, fsq(int(profile->nvImageCapacity / (288 * 8)), 288)); // as wide as fits
        ASSERT_EQ(printer.state().esc.nvBitImages.size(), 1u) << model;
        send(printer, fsq(1023, 288, 0x00)); // 2.4 MB: beyond every model's memory
        const SimState s = printer.state();
        EXPECT_EQ(s.esc.refusedDefinitions, 1) << model;
        ASSERT_EQ(s.esc.nvBitImages.size(), 1u) << model;
        EXPECT_TRUE(s.esc.nvBitImages[0].dot(0, 0)) << model;
        EXPECT_EQ(printer.commands().back().kind, "FS q refused") << model;
    }
}

// FS p puts a stored image on the paper, into paper.txt and as image-<n>-<k>.png; an unknown number
// prints nothing.
TEST(SimImageMemory, PrintedImagesReachThePaperFolder) {
    QTemporaryDir dir;
    VirtualPrinter printer(*findProfile("KV-VN10"));
    printer.update([&](SimState& s) { s.paperDir = dir.path(); });
    ASSERT_TRUE(printer.acceptConnection());
    send(printer, fsq(2, 1));
    send(printer, QByteArray("\x1C\x70\x01\x00\x1C\x70\x01\x00\x1C\x70\x07\x00", 12));
    const SimState s = printer.state();
    ASSERT_EQ(s.paper.size(), 2u);
    EXPECT_EQ(s.paper[0].kind, "NV image 1");
    EXPECT_EQ(s.esc.printed.size(), 3);
    QImage second(dir.filePath("image-1-2.png"));
    ASSERT_FALSE(second.isNull());
    EXPECT_EQ(second.size(), QSize(16, 8));
    EXPECT_EQ(qGray(second.pixel(0, 0)), 0); // the one dot
    EXPECT_EQ(qGray(second.pixel(1, 0)), 255);
    EXPECT_TRUE(QFile::exists(dir.filePath("image-1-1.png")));
    EXPECT_FALSE(QFile::exists(dir.filePath("image-7-1.png")));
    QFile paper(dir.filePath("paper.txt"));
    ASSERT_TRUE(paper.open(QIODevice::ReadOnly));
    EXPECT_EQ(paper.readAll(), "--- NV image 1\n16x8\n--- NV image 1\n16x8\n");
}

// --state keeps the stored images beside the keys, dot for dot; a damaged image line is refused.
TEST(SimImageMemory, StateFileKeepsTheImages) {
    QTemporaryDir dir;
    const QString path = dir.filePath("state.txt");
    const std::vector<SimRaster> images{raster(9, 2, {{0, 0}, {8, 1}}), raster(16, 8, {{15, 7}})};
    QString error;
    ASSERT_TRUE(saveState(path, {{104, "VN10"}}, &error, images)) << error.toStdString();
    std::map<int, QByteArray> keys;
    std::vector<SimRaster> loaded;
    ASSERT_TRUE(loadState(path, &keys, &error, &loaded)) << error.toStdString();
    EXPECT_EQ(keys.at(104), "VN10");
    ASSERT_EQ(loaded.size(), 2u);
    for (std::size_t i = 0; i < images.size(); ++i) {
        EXPECT_EQ(loaded[i].width, images[i].width);
        EXPECT_EQ(loaded[i].dots, images[i].dots);
    }
    for (const char* bad : {"nv-image=9,2,00\n", "nv-image=0,1,\n", "nv-image=8,1,zz\n"}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bad);
        f.close();
        EXPECT_FALSE(loadState(path, &keys, &error, &loaded)) << bad;
    }
}
