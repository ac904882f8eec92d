/*
 * Runs the real SdkLibrary against the simulated printer in SimApp. env.printer records every byte
 * the library sends, and its state reports what the commands did. The fixture creates one printer
 * object and opens it on USB before each test, so every test starts with a live handle h. The
 * tests check result codes for bad handles, arguments and faults, and the exact ESC/POS bytes of
 * alignment, print and NV image commands. They also check that image rasters reach the printer bit
 * for bit, and that nothing is sent on any rejected call.
 */
#include "device/SdkLibrary.h"
#include "DeviceTestSupport.h"
#include "device/EscImage.h"
#include "device/SdkResult.h"

#include <gtest/gtest.h>

namespace {
class SdkLibraryTest : public ::testing::Test {
protected:
    SimApp env{QStringLiteral("KV-VN10")};
    SdkLibrary esc{PrinterSdk::Family::Esc};
    // Filled by PrinterCreator in SetUp; a failed ASSERT there ends the test before its body runs.
    SdkHandle h = nullptr;

    void SetUp() override {
        ASSERT_EQ(esc.PrinterCreator(&h, "KV-VN10"), 0);
        ASSERT_EQ(esc.PortOpen(h, "USB"), 0);
    }
    QByteArray lastCommandBytes() const { return env.printer.commands().back().bytes; }
};

TEST_F(SdkLibraryTest, PrinterObjectLifecycleAndResults) {
    // SetUp already opened the port, so a second open reports AlreadyOpen instead of reopening.
    EXPECT_EQ(esc.PortOpen(h, "USB"), SdkResult::AlreadyOpen);
    EXPECT_EQ(esc.modelOf(h), "KV-VN10");
    const unsigned char bytes[] = {0x10, 0x04, 0x01};
    EXPECT_EQ(esc.WriteData(h, bytes, 3), 0);
    EXPECT_EQ(env.printer.received(), QByteArray("\x10\x04\x01", 3));
    EXPECT_EQ(esc.PortClose(h), 0);
    // After PortClose the object still exists but refuses writes with NotOpen.
    EXPECT_EQ(esc.WriteData(h, bytes, 3), SdkResult::NotOpen);
    EXPECT_EQ(esc.PortOpen(h, "Invalid"), SdkResult::BadDescriptor);

    SdkHandle copy = h;
    EXPECT_EQ(esc.PrinterDestroy(&h), 0);
    // PrinterDestroy nulls the caller's handle, so h itself cannot be used again by mistake.
    EXPECT_EQ(h, nullptr);
    // A stale copy of a destroyed handle is refused, never used.
    EXPECT_EQ(esc.PortOpen(copy, "USB"), SdkResult::BadHandle);
    EXPECT_EQ(esc.WriteData(copy, bytes, 3), SdkResult::BadHandle);
    EXPECT_EQ(esc.PrinterDestroy(&copy), SdkResult::BadHandle);
    // Refusing the stale copy created no object: the count is back to zero.
    EXPECT_EQ(esc.objectCount(), 0);

    SdkHandle none = nullptr;
    // A blank model leaves the out-parameter at null.
    EXPECT_EQ(esc.PrinterCreator(&none, "  "), SdkResult::BadModel);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(esc.PrinterCreator(nullptr, "X"), SdkResult::BadArgument);
}

TEST_F(SdkLibraryTest, ReadDataAndReadDataEOF) {
    unsigned char buf[16] = {};
    int count = -1;
    EXPECT_EQ(esc.ReadData(h, buf, 16, &count), 0);
    EXPECT_EQ(count, 0); // nothing pending is not an error
    env.printer.queueReply(QByteArray("ABCDEF"));
    // Four of the six queued bytes are read; EF stays queued for the next read.
    EXPECT_EQ(esc.ReadData(h, buf, 4, &count), 0);
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(buf), count), "ABCD");
    env.printer.queueReply(QByteArray("x\ry", 3));
    // ReadDataEOF takes the queued EF, then x, and stops after the '\r' end byte, leaving y
    // queued.
    EXPECT_EQ(esc.ReadDataEOF(h, buf, 0, 16, 0, '\r', &count), 0);
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(buf), count), "EFx\r");
    EXPECT_EQ(esc.ReadData(h, buf, 16, nullptr), SdkResult::BadArgument);
    EXPECT_EQ(esc.ReadData(h, buf, -1, &count), SdkResult::BadArgument);
}

TEST_F(SdkLibraryTest, DroppedConnectionIsReportedAndTheObjectCanReopen) {
    env.printer.setFault(VirtualPrinter::Fault::DropConnection);
    const unsigned char b[] = {'x'};
    // With DropConnection the first write still goes through and the next finds the connection
    // gone. From then on the object reports NotOpen until it is opened again.
    EXPECT_EQ(esc.WriteData(h, b, 1), 0);
    EXPECT_EQ(esc.WriteData(h, b, 1), SdkResult::Disconnected);
    EXPECT_EQ(esc.WriteData(h, b, 1), SdkResult::NotOpen);
    env.printer.setFault(VirtualPrinter::Fault::None);
    EXPECT_EQ(esc.PortOpen(h, "USB"), 0);
    env.printer.setFault(VirtualPrinter::Fault::BusyPort);
    // The port is closed first because opening an open port would report AlreadyOpen rather than
    // the busy fault.
    esc.PortClose(h);
    EXPECT_EQ(esc.PortOpen(h, "USB"), SdkResult::OpenFailed);
}

TEST_F(SdkLibraryTest, AlignmentAndPrintCommandsAreEscPos) {
    const struct {
        std::function<int()> call;
        QByteArray bytes;
    } cases[] = {
        {[&] { return esc.SetAlign(h, 1); }, QByteArray("\x1B\x61\x01", 3)},
        {[&] { return esc.PrintNVImageCompatible(h, 1, 0); }, QByteArray("\x1C\x70\x01\x00", 4)},
        {[&] { return esc.PrintNVImage(h, 'A', 'B', 1, 1); }, QByteArray("\x1D\x28\x4C\x06\x00\x30\x45"
                                                                         "AB\x01\x01",
                                                                         11)},
        {[&] { return esc.PrintTextS(h, "Print test text.\r\n"); }, QByteArray("Print test text.\r\n")},
    };
    for (const auto& c : cases) {
        // Clearing the record each round makes received() hold only that call's bytes.
        env.printer.clearRecord();
        EXPECT_EQ(c.call(), 0);
        EXPECT_EQ(env.printer.received(), c.bytes);
    }
    // The state keeps the alignment and a log of the two NV image prints; the text print is not in
    // that log.
    EXPECT_EQ(env.printer.state().esc.alignment, 1);
    EXPECT_EQ(env.printer.state().esc.printed, QStringList({"FS p 1 0", "GS ( L print AB 1 1"}));

    env.printer.clearRecord();
    // Align value 3, image number 0, key 300 (more than one byte can hold) and scale 3 are
    // refused, and none of them sends a byte.
    EXPECT_EQ(esc.SetAlign(h, 3), SdkResult::BadArgument);
    EXPECT_EQ(esc.PrintNVImageCompatible(h, 0, 0), SdkResult::BadArgument);
    EXPECT_EQ(esc.PrintNVImage(h, 300, 'B', 1, 1), SdkResult::BadArgument);
    EXPECT_EQ(esc.PrintNVImage(h, 'A', 'B', 3, 1), SdkResult::BadArgument);
    EXPECT_TRUE(env.printer.received().isEmpty());

    SdkLibrary tspl(PrinterSdk::Family::Tspl);
    SdkHandle th = nullptr;
    ASSERT_EQ(tspl.PrinterCreator(&th, "KV-PX40"), 0);
    // The TSPL library answers NotSupported for these ESC/POS calls.
    EXPECT_EQ(tspl.SetAlign(th, 0), SdkResult::NotSupported);
    EXPECT_EQ(tspl.PrintTextS(th, "x"), SdkResult::NotSupported);
}

// The stored raster must equal the picture, bit by bit (width and height padded to 8 with white).
void expectRasterMatches(const SimRaster& stored, const QImage& picture) {
    // Sizes round up to multiples of 8: a width of 381 gives (381 + 7) / 8 * 8 = 384, and 200
    // stays 200.
    ASSERT_EQ(stored.width, (picture.width() + 7) / 8 * 8);
    ASSERT_EQ(stored.height, (picture.height() + 7) / 8 * 8);
    int mismatches = 0;
    for (int y = 0; y < stored.height; ++y)
        for (int x = 0; x < stored.width; ++x) {
            // Padding outside the picture must be white; inside, a pixel counts as black when its
            // gray value is below 128.
            const bool black =
                x < picture.width() && y < picture.height() && qGray(picture.pixel(x, y)) < 128;
            if (stored.dot(x, y) != black) ++mismatches;
        }
    EXPECT_EQ(mismatches, 0);
}

TEST_F(SdkLibraryTest, NvImagesFromPngAndJpegAreStoredBitForBit) {
    const QImage picture = testPicture();
    const QString png = env.ctx.g.filesDir + "logo.png";
    const QString jpg = env.ctx.g.filesDir + "logo.jpg";
    ASSERT_TRUE(picture.save(png, "PNG"));
    ASSERT_TRUE(picture.save(jpg, "JPEG", 95));
    // JPEG is lossy, so its raster is compared to the decoded file rather than to the source
    // picture.
    const QImage jpgDecoded(jpg);
    ASSERT_FALSE(jpgDecoded.isNull());

    // The 2 is the number of files in the list; both images are defined in one call.
    ASSERT_EQ(esc.DefineNVImageCompatible(h, {png, jpg}, 2), 0);
    const auto images = env.printer.state().esc.nvBitImages;
    ASSERT_EQ(images.size(), 2u);
    expectRasterMatches(images[0], picture);
    expectRasterMatches(images[1], jpgDecoded);
    // The JPEG's dark areas are the picture's: compare to the source too, away from edges' ringing.
    EXPECT_TRUE(images[1].dot(10, 100));
    EXPECT_FALSE(images[1].dot(40, 100));

    const QByteArray head = env.printer.received().left(7);
    // The raster checked below is 384 x 200, which gives 384 / 8 = 48 and 200 / 8 = 25, each
    // written as two bytes, low byte first.
    EXPECT_EQ(head, QByteArray("\x1C\x71\x02\x30\x00\x19\x00", 7)); // FS q 2, 48 x 25 bytes

    ASSERT_EQ(esc.DefineNVImage(h, png, 'L', 'G'), 0);
    const auto graphics = env.printer.state().esc.nvGraphics;
    // Graphics are stored under the two key characters joined, here "LG".
    ASSERT_EQ(graphics.count("LG"), 1u);
    const SimRaster& g = graphics.at("LG");
    EXPECT_EQ(g.width, 384);
    EXPECT_EQ(g.height, 200);
    expectRasterMatches(g, picture);
}

// The graphics header counts the parameters and the data, low byte first: in two bytes (GS ( L) up to
// 65535, in four (GS 8 L) above; width and height follow in two bytes each.
TEST(EscPosGraphics, SizesAreLittleEndianInBothHeaderForms) {
    const struct {
        const char* name;
        int width, height;
        QByteArray head; // command, size, parameters up to the colour byte
    } cases[] = {
        {"short form", 8, 1,
         QByteArray("\x1D\x28\x4C\x0C\x00"
                    "\x30\x43\x30"
                    "AB\x01\x08\x00\x01\x00\x31",
                    16)},
        {"long form", 2048, 264,
         QByteArray("\x1D\x38\x4C\x0B\x08\x01\x00"
                    "\x30\x43\x30"
                    "AB\x01\x00\x08\x08\x01\x31",
                    18)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MonoRaster r;
        r.width = c.width;
        r.height = c.height;
        r.dots.assign(std::size_t(c.width) * c.height, 1);
        // Every dot is set, so the length of the data depends only on the dimensions.
        const QByteArray bytes = EscPos::defineNvGraphics('A', 'B', r);
        EXPECT_EQ(bytes.left(c.head.size()), c.head);
        // Data takes (width + 7) / 8 bytes per row. 8 x 1 gives 1 byte; 2048 x 264 gives 256 x 264
        // = 67584, more than two bytes can count, which is why that row expects the long form.
        EXPECT_EQ(bytes.size(), c.head.size() + (c.width + 7) / 8 * c.height);
    }
}

TEST_F(SdkLibraryTest, ImageErrorsSendNothing) {
    env.printer.clearRecord();
    // A missing file fails as ImageFailed, and the object's last error names the file.
    EXPECT_EQ(esc.DefineNVImageCompatible(h, {env.ctx.g.filesDir + "missing.png"}, 1),
              SdkResult::ImageFailed);
    EXPECT_TRUE(esc.lastErrorOf(h).contains("missing.png"));
    const QString notAPicture = env.writeFile("bad.png", "not a picture");
    EXPECT_EQ(esc.DefineNVImage(h, notAPicture, 'A', 'A'), SdkResult::ImageFailed);
    // An empty file list and a key of 10 are rejected as bad arguments rather than as image
    // failures.
    EXPECT_EQ(esc.DefineNVImageCompatible(h, {}, 1), SdkResult::BadArgument);
    EXPECT_EQ(esc.DefineNVImage(h, notAPicture, 'A', 10), SdkResult::BadArgument);
    EXPECT_TRUE(env.printer.received().isEmpty());
}
} // namespace
