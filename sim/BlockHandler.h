#pragma once
#include "ProtocolHandler.h"

#include <QByteArray>
#include <QString>
#include <map>
#include <mutex>

// The printer's side of the parameter block exchange and of the code-page commands:
// - block read: "ZZZCR" LF (TSPL and ZPL profiles) or DC2 'b' → the block of the profile's size;
// - block write: "ZZZCW " (TSPL and ZPL profiles) or DC2 'c', then the whole block; a block whose byte 0
//   or checksum is wrong is refused (counted, the stored block stays);
// - ESC t n; the CPCL line "COUNTRY <name>" CR LF.
// ("arabic_mode" is a getval/setval value of the key protocol's handler.)
// Parsed here with its own code. The block starts as a valid default laid out as the profile's family
// keeps it (DefaultBlocks.h). Thread-safe:
// its own lock guards what tests read and set while the printer runs.
class BlockHandler : public ProtocolHandler {
public:
    enum class Fault {
        None,
        WrongFirstByte, // the block is sent with byte 0 = 0x00 (checksum made to match)
        WrongChecksum,  // the stored sum is off by one
        ShortBlock,     // only the first `param` bytes (half when param <= 0)
        TwoPieces,      // the first `param` bytes (200 when param <= 0) now, the rest `delay` ms later
    };

    explicit BlockHandler(const ModelProfile& profile);
    Result handle(QByteArrayView input, qint64 offset, SimState& state) override;

    // A valid PX40-shaped block of `size` bytes with the built-in default values.
    static QByteArray defaultBlock(int size);

    QByteArray block() const;
    void setBlock(const QByteArray& block);
    // setFault makes `fault` the only one in force (None: none); addFault adds one. Faults in force apply
    // in the order of the enumeration (a short block is cut before it is split in two pieces).
    void setFault(Fault fault, int param = 0, int delayMs = 100);
    void addFault(Fault fault, int param = 0, int delayMs = 100);
    int refusedWrites() const;
    int escCodeTable() const; // last ESC t n, -1 before any
    QString country() const;  // last COUNTRY name, empty before any

private:
    Result handleBlock(QByteArrayView in, SimState& state, bool letters);
    QByteArray replyBlock(SimState& state);

    mutable std::mutex mutex_;
    bool letters_; // the profile speaks TSPL (or ZPL)
    QByteArray block_;
    std::map<Fault, int> faults_; // fault -> param
    int delayMs_ = 100;
    int refused_ = 0;
    int escTable_ = -1;
    QString country_;
};
