#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// prtsim --downloads DIR: what the printer stored of the packet downloads, as files in DIR, written as
// each packet is taken so they can be compared with the sent files at any time: "font-library.bin"
// (DC2 F), "font-download.bin", "firmware.bin", "dfu-firmware.bin" (the USB firmware loader, once its
// manifestation has ended) and each vector font under its stored name ("E_a.ttf").
// With an empty dir nothing is written. Names from the wire that are not plain file names are not kept.
namespace DownloadFiles {
constexpr const char* kFontLibrary = "font-library.bin";
constexpr const char* kFontDownload = "font-download.bin";
constexpr const char* kFirmware = "firmware.bin";
constexpr const char* kWifiFirmware = "wifi-firmware.bin";
constexpr const char* kDfuFirmware = "dfu-firmware.bin"; // the image the USB firmware loader took

// Writes data at offset into dir/name; restart empties the file first.
void write(const QString& dir, const QByteArray& name, qint64 offset, QByteArrayView data, bool restart);
void remove(const QString& dir, const QByteArray& name);
} // namespace DownloadFiles
