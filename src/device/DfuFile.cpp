/*
 * Handles the DFU suffix. checkDfuFile validates a .dfu file's signature, length byte, CRC and
 * ids, then strips the suffix. withDfuSuffix builds a suffix in the same layout the check reads
 * back. Both rely on dfuCrc, and the little-endian helpers match the suffix's byte order.
 */
#include "device/DfuFile.h"

#include <array>

namespace {
constexpr int kSuffixLength = 16;

// Little-endian: the bytes 0x34 0x12 give 0x1234.
std::uint16_t u16(const QByteArray& b, int at) {
    return std::uint16_t(std::uint8_t(b[at]) | std::uint8_t(b[at + 1]) << 8);
}
std::uint32_t u32(const QByteArray& b, int at) {
    return std::uint32_t(u16(b, at)) | std::uint32_t(u16(b, at + 2)) << 16;
}
void put16(QByteArray* b, std::uint16_t v) {
    b->append(char(v & 0xFF));
    b->append(char(v >> 8));
}
QString hex(std::uint32_t v, int digits) {
    return QStringLiteral("%1").arg(v, digits, 16, QLatin1Char('0')).toUpper();
}
} // namespace

// The table is built once, on first use. An empty input leaves the CRC at 0xFFFFFFFF.
std::uint32_t dfuCrc(const QByteArray& bytes) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (char ch : bytes)
        crc = table[(crc ^ std::uint8_t(ch)) & 0xFF] ^ (crc >> 8);
    return crc;
}

// Fields go in file order: release, product, vendor, version, then "UFD" and length 16. The CRC
// covers the payload and those 12 bytes, so a 100-byte payload gives a 116-byte file.
QByteArray withDfuSuffix(const QByteArray& payload, std::uint16_t vendor, std::uint16_t product,
                         std::uint16_t release) {
    QByteArray file = payload;
    put16(&file, release);
    put16(&file, product);
    put16(&file, vendor);
    put16(&file, 0x0100);
    file.append("UFD", 3);
    file.append(char(kSuffixLength));
    const std::uint32_t crc = dfuCrc(file);
    put16(&file, std::uint16_t(crc & 0xFFFF));
    put16(&file, std::uint16_t(crc >> 16));
    return file;
}

DfuFileCheck checkDfuFile(const QByteArray& bytes, const QString& fileName, std::uint16_t deviceVendor,
                          std::uint16_t deviceProduct) {
    DfuFileCheck c;
    // A file without the .dfu extension goes whole, with no suffix or id check.
    const bool dfuFile = fileName.endsWith(QLatin1String(".dfu"), Qt::CaseInsensitive);
    if (!dfuFile) {
        c.image.payload = bytes;
        if (bytes.isEmpty()) c.problem = DfuFileProblem::Empty;
        return c;
    }
    const int size = int(bytes.size());
    // With 116 bytes, "UFD" sits at 108 to 110, the length byte at 111 and the CRC at 112 to 115.
    if (size < kSuffixLength || bytes.mid(size - 8, 3) != "UFD") {
        c.problem = DfuFileProblem::NoSuffix;
        c.detail = QStringLiteral("no DFU suffix at the end of the file");
        return c;
    }
    const int length = std::uint8_t(bytes[size - 5]);
    // A length above 16 is accepted and stripped whole, but the ids are still read from the last
    // 16 bytes.
    if (length < kSuffixLength || length > size) {
        c.problem = DfuFileProblem::BadSuffix;
        c.detail = QStringLiteral("suffix length %1").arg(length);
        return c;
    }
    const std::uint32_t stored = u32(bytes, size - 4);
    const std::uint32_t computed = dfuCrc(bytes.left(size - 4));
    if (stored != computed) {
        c.problem = DfuFileProblem::BadCrc;
        c.detail = QStringLiteral("suffix CRC %1, file %2").arg(hex(stored, 8), hex(computed, 8));
        return c;
    }
    const int at = size - kSuffixLength;
    c.image.hasSuffix = true;
    c.image.release = u16(bytes, at);
    c.image.product = u16(bytes, at + 2);
    c.image.vendor = u16(bytes, at + 4);
    c.image.payload = bytes.left(size - length);
    // 0xFFFF in the file matches any device.
    const bool vendorOk = c.image.vendor == 0xFFFF || c.image.vendor == deviceVendor;
    const bool productOk = c.image.product == 0xFFFF || c.image.product == deviceProduct;
    if (!vendorOk || !productOk) {
        c.problem = DfuFileProblem::OtherDevice;
        c.detail = QStringLiteral("file for %1:%2, device %3:%4")
                       .arg(hex(c.image.vendor, 4), hex(c.image.product, 4), hex(deviceVendor, 4),
                            hex(deviceProduct, 4))
                       .toLower();
        return c;
    }
    // A file that holds only its suffix is refused as Empty.
    if (c.image.payload.isEmpty()) c.problem = DfuFileProblem::Empty;
    return c;
}
