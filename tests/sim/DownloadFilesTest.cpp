#include "DownloadFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// prtsim --downloads: packets written in place, a restart empties the file, and a stored name from the
// wire never leaves the folder.
TEST(DownloadFiles, WritesInPlaceAndKeepsNamesInTheFolder) {
    QTemporaryDir dir;
    const QString kept = dir.filePath("kept");
    ASSERT_TRUE(QDir().mkpath(kept));
    DownloadFiles::write(kept, "E_a.ttf", 0, "abcd", true);
    DownloadFiles::write(kept, "E_a.ttf", 4, "ef", false);
    DownloadFiles::write(kept, "E_a.ttf", 1, "X", false);
    QFile f(kept + "/E_a.ttf");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "aXcdef");
    f.close();
    DownloadFiles::write(kept, "E_a.ttf", 0, {}, true);
    EXPECT_EQ(QFileInfo(kept + "/E_a.ttf").size(), 0);
    for (const char* name : {"../escape", "..", "E_/x", "E_\\x"})
        DownloadFiles::write(kept, name, 0, "x", true);
    EXPECT_FALSE(QFile::exists(dir.filePath("escape")));
    EXPECT_EQ(QDir(kept).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList{"E_a.ttf"});
    DownloadFiles::remove(kept, "E_a.ttf");
    EXPECT_TRUE(QDir(kept).isEmpty());
}
