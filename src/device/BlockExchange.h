#pragma once
#include "diag/Status.h"

#include <QByteArray>
#include <QString>

class SharedConnection;

// The parameter block exchange of the block-style printers, over the shared connection's printer object
// of one SDK library and the connection's Port. A block holds byte 0 = 0x78 and ends with the 16-bit sum
// of the bytes before it, low byte first. Every wait goes through app().clock; GUI thread (one exchange
// at a time, as for the shared connection).
namespace BlockExchange {

// One variant per SDK library. Tspl alone sends the letter requests (when CurrentLanguage is 1) and
// accepts an open result of 5; Esc waits longer before the second series; Cpcl reads longer series.
enum class Variant { Esc, Tspl, Cpcl };

enum class ReadStatus {
    Ok,
    OpenFailed,    // "_Err_OpenPort"
    WriteFailed,   // "_Err_WriteData": the request could not be sent
    ReadFailed,    // "_Err_ReadData": no or incomplete answer, or byte 0 is not 0x78
    ChecksumFailed // "_Err_CheckSum"
};

struct ReadOptions {
    int size = 256;            // the bytes expected
    bool checkChecksum = true; // false skips the sum test (byte 0 is checked in any case)
    bool size256or512 = false; // reads at most 256 bytes at a time; the block is 256 bytes when at most
                               // 256 came, else 512, checked at that size
};

// The byte values of the frame.
constexpr unsigned char kFirstByte = 0x78;
QByteArray readRequest(Variant variant, int commandLanguage);
QByteArray writeRequest(Variant variant, int commandLanguage);

// The 16-bit byte sum of bytes 0 … size-3 and whether it equals the stored one (false for fewer than
// 3 bytes). storeChecksum writes it into the last two bytes.
bool checksumMatches(const QByteArray& block);
void storeChecksum(QByteArray& block);

// Reads a block: open, request, 200 ms, up to 2 reads 100 ms apart (Cpcl 5), 50 ms (Esc 150), one more
// series when still short, checks, close. *block receives the block only when the status is Ok (its size
// is the size read); *openFailure the open failure ("_Err_OpenPort:<n>", the library's reason) when the
// open failed. Shows nothing.
ReadStatus readBlock(SharedConnection& connection, Variant variant, const ReadOptions& options,
                     QByteArray* block, Status* openFailure = nullptr);
// "OK" for Ok, else the language text of the status's key.
QString resultText(ReadStatus status);
// The language key of a failed status ("" for Ok).
QString resultKey(ReadStatus status);

enum class WriteStatus { Ok, OpenFailed, SendFailed };
// Writes the block: open, store the checksum in *block, request, 20 ms, the whole block, close. An open
// failure ("<code>:" + "_Err_OpenPort", the library's reason) goes to *openFailure, and is reported
// (Report) when report is set.
WriteStatus writeBlock(SharedConnection& connection, Variant variant, QByteArray* block, bool report = true,
                       Status* openFailure = nullptr);

} // namespace BlockExchange
