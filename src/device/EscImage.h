#pragma once
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

// A 1-bit picture: dots[y * width + x] is 1 where the printer burns a dot.
struct MonoRaster {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> dots;
};

// The largest picture file read: an uncompressed BMP of the largest stored picture fits.
constexpr qint64 kMaxImageFileBytes = 64LL * 1024 * 1024;

// Reads a BMP, PNG or JPEG file as a 1-bit raster: a pixel prints when its luminance, composited on
// white, is below 128; a picture's EXIF orientation is applied. False with an English reason when the file
// cannot be read, or is no regular file, empty or larger than kMaxImageFileBytes ("PATH: is a directory").
bool loadMonoRaster(const QString& file, MonoRaster* out, QString* error);

// ESC/POS byte sequences built from rasters. Each returns an empty array when the picture or argument
// is out of range for the command.
namespace EscPos {
QByteArray align(int alignment);                                        // ESC a n
QByteArray defineNvGraphics(int key1, int key2, const MonoRaster&);     // GS ( L fn 67 (GS 8 L when large)
QByteArray printNvGraphics(int key1, int key2, int scaleX, int scaleY); // GS ( L fn 69
QByteArray defineNvBitImages(const std::vector<MonoRaster>&);           // FS q n, column format
QByteArray printNvBitImage(int number, int mode);                       // FS p n m
} // namespace EscPos
