/*
 * Answers the parameter block exchange and the ESC t and COUNTRY commands for one virtual printer.
 * handle takes the lock and routes by the first byte, sending block commands to handleBlock, which
 * answers reads through replyBlock and takes or refuses whole writes. Every path answers NeedMore
 * until its command is complete. Replies go into the shared SimState, and a split block's second
 * piece goes into its laterReplies.
 */
#include "BlockHandler.h"

#include "DefaultBlocks.h"

#include <QByteArrayView>
#include <QtEndian>

namespace {
const QByteArray kReadLetters("ZZZCR\n");
const QByteArray kWriteLetters("ZZZCW ");
const QByteArray kCountry("COUNTRY ");
// A COUNTRY line that still lacks CR LF is waited for only up to this many bytes.
constexpr qsizetype kMaxLine = 256;

// Wraps modulo 65536: the bytes FF 02 give 0x0101.
quint16 sum16(QByteArrayView bytes) {
    quint16 sum = 0;
    for (char c : bytes)
        sum = quint16(sum + static_cast<unsigned char>(c));
    return sum;
}
// Writes the sum of all but the last two bytes into those two, low byte first.
void seal(QByteArray& block) {
    const quint16 s = sum16(QByteArrayView(block).first(block.size() - 2));
    qToLittleEndian(s, block.data() + block.size() - 2);
}
// A block of two bytes or fewer never counts as sealed.
bool sealed(const QByteArray& block) {
    if (block.size() <= 2) return false;
    const quint16 stored = qFromLittleEndian<quint16>(block.constData() + block.size() - 2);
    return sum16(QByteArrayView(block).first(block.size() - 2)) == stored;
}
// Whether `in` begins with `word`, may still become it (NeedMore) or cannot.
ProtocolHandler::Match prefixMatch(QByteArrayView in, const QByteArray& word) {
    // Compares only the bytes both have: with the word "ZZZCR\n", "ZZZ" gives NeedMore, "ZZX"
    // gives No and empty input gives NeedMore.
    const qsizetype n = std::min(in.size(), word.size());
    if (in.first(n) != QByteArrayView(word).first(n)) return ProtocolHandler::Match::No;
    return in.size() >= word.size() ? ProtocolHandler::Match::Done : ProtocolHandler::Match::NeedMore;
}
} // namespace

// Language values 1 and 4 add the letter forms of the block commands to the DC2 ones.
BlockHandler::BlockHandler(const ModelProfile& profile)
    : letters_(profile.language == 1 || profile.language == 4),
      block_(defaultParameterBlock(profile.blockFamily, profile.blockSize)) {}

QByteArray BlockHandler::defaultBlock(int size) {
    return defaultParameterBlock({}, size);
}

QByteArray BlockHandler::block() const {
    std::lock_guard lock(mutex_);
    return block_;
}
void BlockHandler::setBlock(const QByteArray& block) {
    std::lock_guard lock(mutex_);
    block_ = block;
}
void BlockHandler::setFault(Fault fault, int param, int delayMs) {
    std::lock_guard lock(mutex_);
    faults_.clear();
    if (fault != Fault::None) faults_[fault] = param;
    delayMs_ = delayMs;
}
void BlockHandler::addFault(Fault fault, int param, int delayMs) {
    std::lock_guard lock(mutex_);
    if (fault == Fault::None) return;
    faults_[fault] = param;
    delayMs_ = delayMs;
}
int BlockHandler::refusedWrites() const {
    std::lock_guard lock(mutex_);
    return refused_;
}
int BlockHandler::escCodeTable() const {
    std::lock_guard lock(mutex_);
    return escTable_;
}
QString BlockHandler::country() const {
    std::lock_guard lock(mutex_);
    return country_;
}
// Runs only under mutex_, by way of handleBlock. The map visits faults in enumeration order, so a
// 256-byte block with ShortBlock and TwoPieces, both with param 0, is first cut to 128 bytes and
// then sent whole, with an empty later piece queued.
QByteArray BlockHandler::replyBlock(SimState& state) {
    QByteArray b = block_;
    for (const auto& [fault, param] : faults_) {
        switch (fault) {
        case Fault::WrongFirstByte:
            b[0] = 0;
            seal(b);
            break;
        case Fault::WrongChecksum:
            b[b.size() - 2] = char(b[b.size() - 2] + 1);
            break;
        case Fault::TwoPieces: {
            // With param 0, a 256-byte block goes out as 200 bytes now and 56 bytes after
            // delayMs_.
            const qsizetype first = std::min<qsizetype>(param > 0 ? param : 200, b.size());
            state.laterReplies.push_back({delayMs_, b.mid(first)});
            b.truncate(first);
            break;
        }
        case Fault::ShortBlock:
            b.truncate(param > 0 ? std::min<qsizetype>(param, b.size()) : b.size() / 2);
            break;
        case Fault::None:
            break;
        }
    }
    return b;
}

ProtocolHandler::Result BlockHandler::handleBlock(QByteArrayView in, SimState& state, bool letters) {
    const QByteArray readReq = letters ? kReadLetters : QByteArray("\x12\x62", 2);
    const QByteArray writeReq = letters ? kWriteLetters : QByteArray("\x12\x63", 2);
    const Match r = prefixMatch(in, readReq);
    // While the input could still become the read request, nothing else is tried: "ZZZC" waits,
    // and "ZZZCW" moves on to the write request.
    if (r == Match::NeedMore) return {Match::NeedMore, 0, {}};
    if (r == Match::Done) {
        state.replies += replyBlock(state);
        return {Match::Done, readReq.size(), QStringLiteral("block read")};
    }
    const Match w = prefixMatch(in, writeReq);
    if (w == Match::No) return {};
    // A write carries exactly as many bytes as the stored block: 6 + 256 = 262 for a 256-byte
    // block in letter form.
    const qsizetype total = writeReq.size() + block_.size();
    if (w == Match::NeedMore || in.size() < total) return {Match::NeedMore, 0, {}};
    const QByteArray incoming = in.sliced(writeReq.size(), block_.size()).toByteArray();
    // A refused write still consumes its bytes; only refused_ grows, and the stored block stays as
    // it was.
    if (static_cast<unsigned char>(incoming[0]) == 0x78 && sealed(incoming))
        block_ = incoming;
    else
        ++refused_;
    return {Match::Done, total, QStringLiteral("block write")};
}

ProtocolHandler::Result BlockHandler::handle(QByteArrayView in, qint64, SimState& state) {
    std::lock_guard lock(mutex_);
    if (in.isEmpty()) return {};
    const unsigned char first = static_cast<unsigned char>(in[0]);
    // A DC2 first byte selects the binary block forms, even on letter profiles.
    if (first == 0x12 || (letters_ && first == 'Z')) return handleBlock(in, state, first == 'Z');
    if (first == 0x1B && in.size() >= 2 && static_cast<unsigned char>(in[1]) == 0x74) {
        // ESC t n is three bytes long, and n is kept whole as a value from 0 to 255.
        if (in.size() < 3) return {Match::NeedMore, 0, {}};
        escTable_ = static_cast<unsigned char>(in[2]);
        return {Match::Done, 3, QStringLiteral("ESC t")};
    }
    const Match c = prefixMatch(in, kCountry);
    if (c == Match::NeedMore) return {Match::NeedMore, 0, {}};
    if (c == Match::Done) {
        const qsizetype end = in.indexOf(QByteArrayView("\r\n"));
        if (end < 0) return in.size() > kMaxLine ? Result{} : Result{Match::NeedMore, 0, {}};
        // For "COUNTRY CHINA\r\n" the CR is at 13, so the 5-byte name is stored and 15 bytes are
        // consumed.
        country_ = QString::fromLatin1(in.sliced(kCountry.size(), end - kCountry.size()));
        return {Match::Done, end + 2, QStringLiteral("COUNTRY")};
    }
    return {};
}
