/*
 * Implements the printer SDK over printer objects kept in a map keyed by handle. PrinterCreator
 * wraps a new PrinterConnection and uses its address as the handle. Every other call looks the
 * handle up under the mutex and then works on its own shared_ptr copy outside the lock, so a
 * PrinterDestroy on another thread cannot free the object mid-call. All read entry points funnel
 * into read(), which adds an end byte and a poll flag. The ESC image and text operations build
 * command bytes and send them through writeBytes; on the TSPL and CPCL libraries they return
 * NotSupported.
 */
#include "device/SdkLibrary.h"

#include "device/EscImage.h"
#include "device/PendingInput.h"
#include "device/PrinterConnection.h"
#include "device/SdkResult.h"
#include "lang/AnsiCodec.h"

#include <vector>

namespace {
// With 8N1 framing (10 bits a byte), 4096 bytes at 9600 baud take 4096 × 10 / 9600 ≈ 4.3 s.
constexpr qsizetype kDefinitionPiece = 4096; // under 5 s at 9600 baud
} // namespace

// A printer object of a library is its connection to the printer (PrinterConnection).
struct SdkPrinterObject : PrinterConnection {
    using PrinterConnection::PrinterConnection;
};

// ESC-only operations of the base class: the TSPL and CPCL libraries have none.
int PrinterSdk::SetAlign(SdkHandle, int) {
    return SdkResult::NotSupported;
}
int PrinterSdk::DefineNVImage(SdkHandle, const QString&, std::uint16_t, std::uint8_t) {
    return SdkResult::NotSupported;
}
int PrinterSdk::PrintNVImage(SdkHandle, std::uint16_t, std::uint8_t, int, int) {
    return SdkResult::NotSupported;
}
int PrinterSdk::DefineNVImageCompatible(SdkHandle, const QStringList&, std::uint8_t) {
    return SdkResult::NotSupported;
}
int PrinterSdk::PrintNVImageCompatible(SdkHandle, int, int) {
    return SdkResult::NotSupported;
}
int PrinterSdk::PrintTextS(SdkHandle, const QString&) {
    return SdkResult::NotSupported;
}
// The base class keeps no per-object error text, so its reason is empty.
QString PrinterSdk::lastErrorOf(SdkHandle) const {
    return {};
}

// Hands DrainPendingInput a reader that makes a non-waiting ReadDataNow with no end byte, and
// returns Ok whatever those reads returned; *discarded gets what DrainPendingInput reports.
int PrinterSdk::DiscardInput(SdkHandle handle, int* discarded) {
    const int n = DrainPendingInput([&](unsigned char* buffer, int capacity, int* count) {
        return ReadDataNow(handle, buffer, capacity, -1, count);
    });
    if (discarded) *discarded = n;
    return SdkResult::Ok;
}

// Maps onto the two plain reads: endByte 10 becomes ReadDataEOF(handle, buffer, 0, capacity, 0,
// 10, count), while -1 or 300 means no end byte and becomes ReadData.
int PrinterSdk::ReadDataNow(SdkHandle handle, unsigned char* buffer, int capacity, int endByte, int* count) {
    if (endByte < 0 || endByte > 255) return ReadData(handle, buffer, capacity, count);
    return ReadDataEOF(handle, buffer, 0, capacity, 0, static_cast<unsigned char>(endByte), count);
}

SdkLibrary::~SdkLibrary() = default;

// Copies the shared_ptr under the lock so the caller keeps the object alive after the lock drops;
// an unknown or null handle gives nullptr.
std::shared_ptr<SdkPrinterObject> SdkLibrary::find(SdkHandle handle) const {
    std::lock_guard lock(mutex_);
    const auto it = objects_.find(handle);
    return it == objects_.end() ? nullptr : it->second;
}

int SdkLibrary::PrinterCreator(SdkHandle* handle, const QString& sdkModelName) {
    if (!handle) return SdkResult::BadArgument;
    *handle = nullptr;
    // A name of only spaces counts as empty: "  " gives BadModel with *handle already null.
    if (sdkModelName.trimmed().isEmpty()) return SdkResult::BadModel;
    // Built before the lock is taken. The map holds the owning reference, and the object's address
    // is its handle, so a handle is unique while its object lives.
    auto object = std::make_shared<SdkPrinterObject>(sdkModelName);
    std::lock_guard lock(mutex_);
    objects_.emplace(object.get(), object);
    *handle = object.get();
    return SdkResult::Ok;
}

// A second destroy of the same handle finds nothing and returns BadHandle, leaving *handle as it
// was.
int SdkLibrary::PrinterDestroy(SdkHandle* handle) {
    if (!handle) return SdkResult::BadArgument;
    std::shared_ptr<SdkPrinterObject> object;
    {
        std::lock_guard lock(mutex_);
        const auto it = objects_.find(*handle);
        if (it == objects_.end()) return SdkResult::BadHandle;
        object = it->second;
        // Erased under the lock, so new calls no longer find the object; the local copy keeps it
        // alive for the close below.
        objects_.erase(it);
    }
    *handle = nullptr;
    object->close(); // waits for a call still running on another thread
    return SdkResult::Ok;
}

int SdkLibrary::PortOpen(SdkHandle handle, const QString& descriptor) {
    const auto object = find(handle);
    // The connection's open result is passed on unchanged, AlreadyOpen included.
    return object ? object->open(descriptor) : SdkResult::BadHandle;
}

int SdkLibrary::PortClose(SdkHandle handle) {
    const auto object = find(handle);
    if (!object) return SdkResult::BadHandle;
    object->close();
    return SdkResult::Ok;
}

int SdkLibrary::WriteData(SdkHandle handle, const unsigned char* data, int count) {
    const auto object = find(handle);
    if (!object) return SdkResult::BadHandle;
    // count 0 with null data passes; a negative count, or null data with bytes to send, is refused
    // before any write.
    if (count < 0 || (!data && count > 0)) return SdkResult::BadArgument;
    return object->write(data, count);
}

int SdkLibrary::read(SdkHandle handle, unsigned char* buffer, int capacity, int endByte, bool poll,
                     int* count) {
    // *count is zeroed first, so every failure after this check reports 0 bytes read.
    if (!count) return SdkResult::BadArgument;
    *count = 0;
    const auto object = find(handle);
    if (!object) return SdkResult::BadHandle;
    // capacity 0 with a null buffer passes through to the connection. poll chooses the read that
    // does not wait for a first byte, and endByte -1 means none.
    if (capacity < 0 || (!buffer && capacity > 0)) return SdkResult::BadArgument;
    return object->read(buffer, capacity, endByte, poll, count);
}

int SdkLibrary::DiscardInput(SdkHandle handle, int* discarded) {
    // n stays 0 for a bad handle, so *discarded is written on every path alongside the returned
    // code.
    int n = 0;
    const auto object = find(handle);
    const int rc = object ? object->discardInput(&n) : SdkResult::BadHandle;
    if (discarded) *discarded = n;
    return rc;
}

int SdkLibrary::ReadData(SdkHandle handle, unsigned char* buffer, int capacity, int* count) {
    return read(handle, buffer, capacity, -1, false, count);
}

int SdkLibrary::ReadDataNow(SdkHandle handle, unsigned char* buffer, int capacity, int endByte, int* count) {
    // An end byte outside 0..255, such as 256, becomes -1 (none), and this read polls.
    return read(handle, buffer, capacity, endByte >= 0 && endByte <= 255 ? endByte : -1, true, count);
}

int SdkLibrary::ReadDataEOF(SdkHandle handle, unsigned char* buffer, int offset, int capacity, unsigned char,
                            unsigned char endByte, int* count) {
    // The reserved byte is ignored and offset only moves the start: offset 4 with capacity 16
    // fills buffer[4] to buffer[19]. A null buffer stays null for read() to check.
    if (offset < 0) return SdkResult::BadArgument;
    return read(handle, buffer ? buffer + offset : nullptr, capacity, endByte, false, count);
}

int SdkLibrary::writeBytes(SdkHandle handle, const QByteArray& bytes) {
    // Goes back through WriteData, so the handle is looked up again and a bad handle still gives
    // BadHandle.
    return WriteData(handle, reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size()));
}

int SdkLibrary::SetAlign(SdkHandle handle, int alignment) {
    if (family_ != Family::Esc) return SdkResult::NotSupported;
    // The handle is checked before the bytes are built, so a bad handle wins over a bad alignment;
    // an empty encoding means the alignment was not accepted.
    if (!find(handle)) return SdkResult::BadHandle;
    const QByteArray bytes = EscPos::align(alignment);
    return bytes.isEmpty() ? SdkResult::BadArgument : writeBytes(handle, bytes);
}

int SdkLibrary::DefineNVImage(SdkHandle handle, const QString& file, std::uint16_t key1, std::uint8_t key2) {
    if (family_ != Family::Esc) return SdkResult::NotSupported;
    const auto object = find(handle);
    if (!object) return SdkResult::BadHandle;
    // Both key codes must be printable ASCII: 65 and 66 pass, while 31 or 127 in either is
    // refused.
    if (key1 < 32 || key1 > 126 || key2 < 32 || key2 > 126) return SdkResult::BadArgument;
    MonoRaster raster;
    QString error;
    // The load's reason is kept on the object, where lastErrorOf returns it.
    if (!loadMonoRaster(file, &raster, &error)) {
        object->setLastError(error);
        return SdkResult::ImageFailed;
    }
    const QByteArray bytes = EscPos::defineNvGraphics(key1, key2, raster);
    return bytes.isEmpty() ? SdkResult::ImageFailed : writeBytes(handle, bytes);
}

int SdkLibrary::PrintNVImage(SdkHandle handle, std::uint16_t key1, std::uint8_t key2, int scaleX,
                             int scaleY) {
    if (family_ != Family::Esc) return SdkResult::NotSupported;
    if (!find(handle)) return SdkResult::BadHandle;
    // A key1 above 255 is refused before the encoder; any other range is left to the encoder,
    // whose empty result also becomes BadArgument.
    const QByteArray bytes = key1 > 255 ? QByteArray() : EscPos::printNvGraphics(key1, key2, scaleX, scaleY);
    return bytes.isEmpty() ? SdkResult::BadArgument : writeBytes(handle, bytes);
}

int SdkLibrary::DefineNVImageCompatible(SdkHandle handle, const QStringList& files, std::uint8_t count) {
    if (family_ != Family::Esc) return SdkResult::NotSupported;
    const auto object = find(handle);
    if (!object) return SdkResult::BadHandle;
    // Only the first count files are used: with three files and count 2, the first two load, and
    // count 4 is refused.
    if (count == 0 || count > files.size()) return SdkResult::BadArgument;
    std::vector<MonoRaster> rasters(count);
    for (int i = 0; i < count; ++i) {
        QString error;
        // The first file that fails to load stops the whole definition, so nothing is sent and
        // that file's reason is kept.
        if (!loadMonoRaster(files[i], &rasters[i], &error)) {
            object->setLastError(error);
            return SdkResult::ImageFailed;
        }
    }
    const QByteArray bytes = EscPos::defineNvBitImages(rasters);
    if (bytes.isEmpty()) return SdkResult::ImageFailed;
    // In pieces, each a write of its own: one write of a few logos would outlast a slow serial line's
    // write limit. No pause between them; the printer takes the command as one stream.
    for (qsizetype at = 0; at < bytes.size(); at += kDefinitionPiece)
        if (const int rc =
                writeBytes(handle, bytes.sliced(at, std::min(kDefinitionPiece, bytes.size() - at))))
            return rc;
    // Reached only when every piece was written: 10000 bytes go as 4096, 4096 and 1808, and a
    // failing piece returns its code with the rest unsent.
    return SdkResult::Ok;
}

int SdkLibrary::PrintNVImageCompatible(SdkHandle handle, int number, int mode) {
    if (family_ != Family::Esc) return SdkResult::NotSupported;
    if (!find(handle)) return SdkResult::BadHandle;
    // The encoder judges number and mode, and its empty result becomes BadArgument.
    const QByteArray bytes = EscPos::printNvBitImage(number, mode);
    return bytes.isEmpty() ? SdkResult::BadArgument : writeBytes(handle, bytes);
}

int SdkLibrary::PrintTextS(SdkHandle handle, const QString& text) {
    if (family_ != Family::Esc) return SdkResult::NotSupported;
    // A text the code page cannot carry is refused whole, not printed with characters missing.
    const AnsiCodec::Encoded encoded = AnsiCodec::encodeChecked(text, AnsiCodec::codePage());
    return encoded.ok() ? writeBytes(handle, encoded.bytes) : SdkResult::BadArgument;
}

QString SdkLibrary::modelOf(SdkHandle handle) const {
    const auto object = find(handle);
    return object ? object->model() : QString();
}

QString SdkLibrary::lastErrorOf(SdkHandle handle) const {
    const auto object = find(handle);
    if (!object) return QStringLiteral("unknown printer object");
    return object->lastError();
}

// A snapshot taken under the lock, which may be stale as soon as it returns.
int SdkLibrary::objectCount() const {
    std::lock_guard lock(mutex_);
    return int(objects_.size());
}

// Uses the same mapping as SharedConnection::libFor: languages 1, 2 or 7 all give tspl.
PrinterSdk* SdkSet::forLanguage(int commandLanguage) const {
    if (commandLanguage == 0) return esc;
    if (commandLanguage == 3) return cpcl;
    return tspl;
}

// Function-local statics are created on the first call (initialisation is thread-safe) and live
// until the process ends; the set holds raw pointers to them.
const SdkSet& systemSdks() {
    static SdkLibrary esc(PrinterSdk::Family::Esc);
    static SdkLibrary tspl(PrinterSdk::Family::Tspl);
    static SdkLibrary cpcl(PrinterSdk::Family::Cpcl);
    static const SdkSet set{&esc, &tspl, &cpcl};
    return set;
}
