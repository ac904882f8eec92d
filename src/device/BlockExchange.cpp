/*
 * Carries out the parameter-block read and write exchanges of three printer variants over a shared
 * connection. readBlock and writeBlock each open the variant's library port and send the request
 * bytes from readRequest or writeRequest. Once the open succeeded they close the port on every
 * path. Reads arrive in timed series through readSeries, which fills a preallocated zeroed buffer
 * and advances a shared received count; the size256or512 option then fixes the final block length.
 * The checksum helpers share one layout: a 16-bit byte sum of all but the last two bytes, stored
 * little-endian at the end.
 */
#include "device/BlockExchange.h"

#include "base/AppContext.h"
#include "base/Clock.h"
#include "device/SdkResult.h"
#include "device/SharedConnection.h"
#include "device/WireExchange.h"
#include "diag/Checksums.h"
#include "diag/Reporter.h"

#include <QtEndian>
#include <algorithm>
#include <vector>

namespace BlockExchange {
namespace {

constexpr int kTsplLanguage = 1;
constexpr int kMaxPiece = 256; // the 256/512 variant never asks for more at once

// Esc and Cpcl map to their own library; every other variant, Tspl included, uses the Tspl
// library.
SharedConnection::Lib libOf(Variant v) {
    return v == Variant::Esc    ? SharedConnection::Esc
           : v == Variant::Cpcl ? SharedConnection::Cpcl
                                : SharedConnection::Tspl;
}

int openPort(SharedConnection& c, Variant v) {
    const int rc = c.LibOpen(libOf(v), c.Port);
    // A port the form opened at showing is open already (RK20 and its CPCL exchange): that is no failure.
    return rc == SdkResult::AlreadyOpen ? SdkResult::Ok : rc;
}

// Writes the raw bytes with LibWrite, whereas the read path sends its request through the wire's
// request call.
int send(SharedConnection& c, Variant v, const QByteArray& bytes) {
    return c.LibWrite(libOf(v), reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size()));
}

// One series of up to `attempts` reads 100 ms apart for the bytes still missing, appended at *received;
// each read asks for at most maxPiece bytes. The block's first read waits for its first byte up to the
// read timeout; the others take what has come (the pauses of the series are the printer's time to send).
void readSeries(SharedConnection& c, Variant v, QByteArray& buffer, int* received, int attempts,
                int maxPiece) {
    WireExchange wire = c.wire(libOf(v));
    for (int i = 0; i < attempts && *received < buffer.size(); ++i) {
        if (i > 0) app().clock->sleep(100);
        // Example: with a 512-byte buffer, a piece of 256 and 300 bytes received, this read asks
        // for min(212, 256) = 212 bytes.
        const int want = std::min(int(buffer.size()) - *received, maxPiece);
        QByteArray got;
        // Only the first read of a series that finds nothing received yet waits for a first byte,
        // so if the first series brought nothing the next series waits again.
        const int rc = *received == 0 && i == 0 ? wire.readReply(want, -1, &got) : wire.readNow(want, &got);
        std::copy(got.cbegin(), got.cend(), buffer.begin() + *received);
        *received += int(got.size());
        // A failed read ends the series, but the bytes it appended are kept and counted.
        if (rc != SdkResult::Ok) break;
    }
}

} // namespace

QByteArray readRequest(Variant variant, int commandLanguage) {
    // Only Tspl with command language 1 gets the letter request; every other case gets the
    // two-byte request.
    if (variant == Variant::Tspl && commandLanguage == kTsplLanguage) return QByteArray("ZZZCR\n");
    return QByteArray("\x12\x62", 2);
}

QByteArray writeRequest(Variant variant, int commandLanguage) {
    if (variant == Variant::Tspl && commandLanguage == kTsplLanguage) return QByteArray("ZZZCW ");
    return QByteArray("\x12\x63", 2);
}

// Example: for the block 78 10 88 00 the sum of 78 and 10 is 0x0088, stored as 88 00, so it
// matches; at least one data byte is required.
bool checksumMatches(const QByteArray& block) {
    const qsizetype n = block.size();
    if (n < 3) return false;
    const std::uint16_t sum = byteSum16(QByteArrayView(block).first(n - 2));
    const std::uint16_t stored = qFromLittleEndian<std::uint16_t>(block.constData() + n - 2);
    return sum == stored;
}

void storeChecksum(QByteArray& block) {
    const qsizetype n = block.size();
    if (n < 3) return;
    const std::uint16_t sum = byteSum16(QByteArrayView(block).first(n - 2));
    qToLittleEndian(sum, block.data() + n - 2);
}

ReadStatus readBlock(SharedConnection& connection, Variant variant, const ReadOptions& options,
                     QByteArray* block, Status* openFailure) {
    const int open = openPort(connection, variant);
    if (open != SdkResult::Ok) {
        if (openFailure) *openFailure = connection.openFailure(libOf(variant), open);
        return ReadStatus::OpenFailed;
    }
    const Variant v = variant;
    // Every return after a successful open passes through finish, so the port is closed on all
    // these paths.
    const auto finish = [&](ReadStatus s) {
        connection.LibClose(libOf(v));
        return s;
    };
    if (connection.wire(libOf(v)).request(readRequest(v, app().g.current.language)) != SdkResult::Ok)
        return finish(ReadStatus::WriteFailed);

    // Example with size256or512: a size of 100 gives a 256-byte buffer and a size of 300 a
    // 300-byte buffer, both read 256 bytes at a time.
    const int size = options.size256or512 ? std::max(options.size, kMaxPiece) : options.size;
    const int piece = options.size256or512 ? kMaxPiece : size;
    QByteArray buffer(size, '\0');
    int received = 0;
    app().clock->sleep(200);
    readSeries(connection, v, buffer, &received, v == Variant::Cpcl ? 5 : 2, piece);
    app().clock->sleep(v == Variant::Esc ? 150 : 50);
    // Still short with an unfilled tail: the printer may still be sending.
    if (received < size && buffer[size - 1] == 0 && buffer[size - 2] == 0) {
        if (v == Variant::Cpcl) {
            readSeries(connection, v, buffer, &received, 5, piece);
            if (received < size) readSeries(connection, v, buffer, &received, 2, piece);
        } else {
            readSeries(connection, v, buffer, &received, 2, piece);
        }
    }

    int blockSize = size;
    // Example with size 512: 200 received gives a 256-byte block that passes the length test,
    // while 400 received gives 512 and fails because 512 are needed.
    if (options.size256or512) blockSize = received <= kMaxPiece ? kMaxPiece : 2 * kMaxPiece;
    // An incomplete block is no block: its tail (the checksum among it) never arrived.
    if (received < std::min(blockSize, size) || static_cast<unsigned char>(buffer[0]) != kFirstByte)
        return finish(ReadStatus::ReadFailed);
    buffer.truncate(blockSize);
    if (options.checkChecksum && !checksumMatches(buffer)) return finish(ReadStatus::ChecksumFailed);
    *block = buffer;
    return finish(ReadStatus::Ok);
}

QString resultKey(ReadStatus status) {
    switch (status) {
    case ReadStatus::Ok:
        return {};
    case ReadStatus::OpenFailed:
        return QStringLiteral("_Err_OpenPort");
    case ReadStatus::WriteFailed:
        return QStringLiteral("_Err_WriteData");
    case ReadStatus::ReadFailed:
        return QStringLiteral("_Err_ReadData");
    case ReadStatus::ChecksumFailed:
        return QStringLiteral("_Err_CheckSum");
    }
    return {};
}

QString resultText(ReadStatus status) {
    return status == ReadStatus::Ok ? QStringLiteral("OK") : LangText(resultKey(status));
}

WriteStatus writeBlock(SharedConnection& connection, Variant variant, QByteArray* block, bool report,
                       Status* openFailure) {
    const int open = openPort(connection, variant);
    if (open != SdkResult::Ok) {
        const Status failed = connection.openFailure(libOf(variant), open, Status::Form::CodeColonText);
        if (openFailure) *openFailure = failed;
        if (report) Report(failed);
        return WriteStatus::OpenFailed;
    }
    // The checksum is written into the caller's block before anything is sent, so the block stays
    // changed even when sending fails.
    storeChecksum(*block);
    WriteStatus status = WriteStatus::Ok;
    if (send(connection, variant, writeRequest(variant, app().g.current.language)) != SdkResult::Ok) {
        status = WriteStatus::SendFailed;
    } else {
        app().clock->sleep(20);
        if (send(connection, variant, *block) != SdkResult::Ok) status = WriteStatus::SendFailed;
    }
    // The port is closed whether or not either send succeeded.
    connection.LibClose(libOf(variant));
    return status;
}

} // namespace BlockExchange
