#pragma once
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

// A firmware image for a device in USB DFU mode. A ".dfu" file ends with the DFU suffix (device release,
// product and vendor ids, DFU version, the signature "UFD", the suffix length and a CRC-32 over all the
// bytes before the CRC); what goes to the device is the file without its suffix. A ".bin" file goes as it
// is. A file whose suffix does not check is never sent.
struct DfuImage {
    QByteArray payload; // the bytes to download
    bool hasSuffix = false;
    std::uint16_t vendor = 0xFFFF, product = 0xFFFF, release = 0xFFFF; // 0xFFFF: any
};

// Why a file was refused; None when it may be sent.
enum class DfuFileProblem { None, Empty, NoSuffix, BadSuffix, BadCrc, OtherDevice };

struct DfuFileCheck {
    DfuFileProblem problem = DfuFileProblem::None;
    DfuImage image;
    QString detail; // in English: what did not match ("suffix CRC 1234ABCD, file 89AB0000")
    explicit operator bool() const { return problem == DfuFileProblem::None; }
};

// Checks `bytes` read from `fileName` (its extension decides whether a suffix is required) against the
// device found (vendor and product id); a suffix that names another device is refused.
DfuFileCheck checkDfuFile(const QByteArray& bytes, const QString& fileName, std::uint16_t deviceVendor,
                          std::uint16_t deviceProduct);

// The CRC of the DFU suffix: CRC-32 (reflected 0xEDB88320, start 0xFFFFFFFF) without the final inversion.
std::uint32_t dfuCrc(const QByteArray& bytes);

// `payload` with a DFU 1.0 suffix for the ids (for tests and for building images).
QByteArray withDfuSuffix(const QByteArray& payload, std::uint16_t vendor, std::uint16_t product,
                         std::uint16_t release = 0xFFFF);
