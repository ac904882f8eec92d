// The desktop program as a separate process in its unattended modes: it finishes on its own once the
// main window has been painted.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Width in pixels expected of the grabbed main window image.
constexpr int kMainWindowWidth = 503;

// Each run gets a private copy of the shipped files minus PrinterList.txt, passed with
// --files-dir.
TEST(DesktopProgram, SmokeAndGrabFinishAfterTheFirstFrame) {
    QTemporaryDir dir;
    const QDir shipped(QFileInfo(QStringLiteral(PRINTER_UTILITY_PATH)).absolutePath() + "/files");
    for (const QString& name : shipped.entryList(QDir::Files))
        if (name != "PrinterList.txt") QFile::copy(shipped.filePath(name), dir.filePath(name));
    const QString png = dir.filePath("main.png");
    const struct {
        const char* name;
        QStringList args;
    } runs[] = {{"smoke", {"--smoke"}}, {"grab", {"-EN", "--grab", png}}};
    for (const auto& run : runs) {
        QProcess p;
        p.start(QStringLiteral(PRINTER_UTILITY_PATH), QStringList{"--files-dir", dir.path()} + run.args);
        // A 30-second limit turns a program that never exits into a failure instead of a hung
        // test.
        ASSERT_TRUE(p.waitForFinished(30000)) << run.name << ": still running";
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << run.name;
        EXPECT_EQ(p.exitCode(), 0) << run.name;
        EXPECT_TRUE(p.readAllStandardOutput().startsWith("configuration load: ")) << run.name;
    }
    // Only the grab run writes main.png.
    const QImage shot(png);
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.width(), kMainWindowWidth);
}
} // namespace
