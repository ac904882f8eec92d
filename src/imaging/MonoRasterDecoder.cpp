// The picture decoder module: Qt's image readers (BMP, PNG, JPEG …) turned into the 1-bit raster the ESC
// image commands send. Loaded on demand by device/ImageDecoder; its one entry point is looked up by name.
#include "device/EscImage.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

extern "C" __attribute__((visibility("default"))) bool prtDecodeMonoRaster(const QByteArray& bytes,
                                                                           MonoRaster* out, QString* error) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true); // a photo's EXIF orientation: what the preview shows is what prints
    QImage image = reader.read();
    if (image.isNull()) {
        *error = reader.errorString();
        return false;
    }
    image = image.convertToFormat(QImage::Format_ARGB32);
    MonoRaster r;
    r.width = image.width();
    r.height = image.height();
    r.dots.assign(static_cast<std::size_t>(r.width) * r.height, 0);
    for (int y = 0; y < r.height; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < r.width; ++x) {
            const int a = qAlpha(line[x]);
            const int gray = (qGray(line[x]) * a + 255 * (255 - a)) / 255;
            r.dots[static_cast<std::size_t>(y) * r.width + x] = gray < 128 ? 1 : 0;
        }
    }
    *out = std::move(r);
    return true;
}
