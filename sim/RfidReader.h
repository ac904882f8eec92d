#pragma once
#include <QByteArray>
#include <QStringList>

struct SimState;

// The printer's RFID reader behind setval "rfid_wr": a 12-byte tag (kept as hexadecimal text) that a
// read, a write or a write-and-read command acts on. Models whose command ends with a CPCL "PRINT"
// (answerAfterPrint) keep the commands until that trailer; the others act at once. Answers: read → the
// tag's first n bytes as hexadecimal text and a zero byte; write → "ok",0,"ok",0; write and read (also
// a write followed by a read before the trailer) → the data read and a zero byte. Power and RSSI setvals
// are answered "ok",0.
struct RfidReader {
    QByteArray tag = "E28011606000020A1B2C3D4E"; // 24 hexadecimal characters
    bool answerAfterPrint = false;
    QList<QByteArray> pending; // rfid_wr values waiting for the trailer

    // Faults.
    bool noTag = false;    // reads answer "NG",0 and writes "NG",0,"NG",0
    bool error = false;    // every tag command answers "error"
    bool mismatch = false; // a write and read answers other data than written
    int delayMs = 0;       // answers come this much later

    QStringList operations; // the record: "read 12", "write 0A1B", ...
};

// setval "rfid_wr" with its value; the trailer's "PRINT" of an answer-after-print model.
void rfidCommand(const QByteArray& value, SimState& state);
void rfidTrailer(SimState& state);
// setval of "rfid_power_level" / "rfid_rssi_level" (stored by the caller).
void rfidSetting(SimState& state);
