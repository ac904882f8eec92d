/*
 * Records finished prints in the paper folder: text entries are appended to paper.txt and pictures
 * are saved as one-bit PNG files, each call creating the folder first when needed.
 */
#include "PaperRecord.h"

#include <QDir>
#include <QFile>
#include <QImage>

void appendPaperText(const QString& dir, const PaperEntry& entry) {
    if (dir.isEmpty()) return;
    QDir().mkpath(dir);
    QFile file(QDir(dir).filePath(QStringLiteral("paper.txt")));
    if (!file.open(QIODevice::Append)) return;
    QString text = QStringLiteral("--- %1\n").arg(entry.kind);
    for (const QString& l : entry.lines)
        text += l + '\n';
    file.write(text.toUtf8());
}

bool savePaperPicture(const QString& dir, const QString& name, const SimRaster& raster) {
    if (dir.isEmpty() || raster.width < 1 || raster.height < 1) return false;
    QImage image(raster.width, raster.height, QImage::Format_Mono);
    // Index 0 is white and index 1 black, so a set dot becomes pixel value 1, drawn black.
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    for (int y = 0; y < raster.height; ++y)
        for (int x = 0; x < raster.width; ++x)
            image.setPixel(x, y, raster.dot(x, y) ? 1 : 0);
    QDir().mkpath(dir);
    return image.save(QDir(dir).filePath(name), "PNG");
}
