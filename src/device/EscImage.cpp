/*
 * Loads a picture as a one-bit raster and turns rasters into ESC/POS commands. GS ( L stores a
 * graphic under a two-character key, or GS 8 L when it is too large, and fn 69 prints it. FS q
 * stores numbered bit images, and FS p prints one. Every builder returns an empty array when an
 * argument is out of range.
 */
#include "device/EscImage.h"

#include "device/ImageDecoder.h"
#include "diag/RegularFile.h"

#include <QtEndian>

bool loadMonoRaster(const QString& file, MonoRaster* out, QString* error) {
    // Read through the input-file check: a FIFO or device under a picture's name is refused, not waited on.
    const auto bytes = RegularFile::readAll(file, kMaxImageFileBytes, error);
    if (!bytes) return false;
    QString why;
    if (ImageDecoder::decode(*bytes, out, &why)) return true;
    *error = QStringLiteral("%1: %2").arg(file, why);
    return false;
}

namespace EscPos {
namespace {
// Coordinates past the raster read as white, which fills the padding bits of the last byte.
bool dot(const MonoRaster& r, int x, int y) {
    return x < r.width && y < r.height && r.dots[static_cast<std::size_t>(y) * r.width + x];
}
void put16(QByteArray& b, int v) {
    char le[2];
    qToLittleEndian(std::uint16_t(v), le);
    b.append(le, 2);
}
void put32(QByteArray& b, qsizetype v) {
    char le[4];
    qToLittleEndian(std::uint32_t(v), le);
    b.append(le, 4);
}
// Keys must be printable ASCII, 32 to 126.
bool isKey(int k) {
    return k >= 32 && k <= 126;
}
} // namespace

QByteArray align(int alignment) {
    if (alignment < 0 || alignment > 2) return {};
    return QByteArray("\x1B\x61", 2) + char(alignment);
}

QByteArray defineNvGraphics(int key1, int key2, const MonoRaster& r) {
    if (!isKey(key1) || !isKey(key2) || r.width < 1 || r.width > 8192 || r.height < 1 || r.height > 2304)
        return {};
    // Width 10 gives 2 bytes per row, with the last 6 bits as padding.
    const int rowBytes = (r.width + 7) / 8;
    QByteArray params;
    params.append(char(0x30)).append(char(0x43)).append(char(0x30)); // m=48 fn=67 a=48 (monochrome)
    params.append(char(key1)).append(char(key2)).append(char(1));    // key, b=1 colour
    put16(params, r.width);
    put16(params, r.height);
    params.append(char(0x31)); // colour 1
    QByteArray data(rowBytes * r.height, '\0');
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x)
            if (dot(r, x, y))
                data[y * rowBytes + x / 8] = char(data[y * rowBytes + x / 8] | (0x80 >> (x % 8)));
    // The 11 parameter bytes plus the data: 100 by 100 dots give 13 bytes per row, 1300 data bytes
    // and a size of 1311. A size above 0xFFFF switches to the 4-byte length form.
    const qsizetype size = params.size() + data.size();
    QByteArray out;
    if (size <= 0xFFFF) {
        out = QByteArray("\x1D\x28\x4C", 3);
        put16(out, int(size));
    } else {
        out = QByteArray("\x1D\x38\x4C", 3);
        put32(out, size);
    }
    return out + params + data;
}

QByteArray printNvGraphics(int key1, int key2, int scaleX, int scaleY) {
    if (!isKey(key1) || !isKey(key2) || scaleX < 1 || scaleX > 2 || scaleY < 1 || scaleY > 2) return {};
    // The length 0x06 0x00 counts the six bytes from 0x30 on.
    QByteArray out("\x1D\x28\x4C\x06\x00\x30\x45", 7);
    out.append(char(key1)).append(char(key2)).append(char(scaleX)).append(char(scaleY));
    return out;
}

QByteArray defineNvBitImages(const std::vector<MonoRaster>& images) {
    if (images.empty() || images.size() > 255) return {};
    QByteArray out("\x1C\x71", 2);
    out.append(char(images.size()));
    for (const MonoRaster& r : images) {
        const int xBytes = (r.width + 7) / 8;
        const int yBytes = (r.height + 7) / 8;
        // One image out of range empties the whole command, even when earlier images were already
        // appended.
        if (xBytes < 1 || xBytes > 1023 || yBytes < 1 || yBytes > 288) return {};
        put16(out, xBytes);
        put16(out, yBytes);
        // Column format: each of the xBytes*8 columns from the left, yBytes bytes top down, MSB on top.
        for (int x = 0; x < xBytes * 8; ++x) {
            for (int yb = 0; yb < yBytes; ++yb) {
                unsigned char b = 0;
                for (int bit = 0; bit < 8; ++bit)
                    if (dot(r, x, yb * 8 + bit)) b |= static_cast<unsigned char>(0x80 >> bit);
                out.append(char(b));
            }
        }
    }
    return out;
}

QByteArray printNvBitImage(int number, int mode) {
    // number picks one of the stored images, counting from 1; mode must be 0 to 3.
    if (number < 1 || number > 255 || mode < 0 || mode > 3) return {};
    QByteArray out("\x1C\x70", 2);
    out.append(char(number)).append(char(mode));
    return out;
}
} // namespace EscPos
