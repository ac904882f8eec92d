/*
 * Acts out the RFID reader: each rfid_wr value is parsed into a read, a write or a write-and-read
 * on the tag text, and its answer is added to the state's replies. Answer-after-print models
 * collect the values and run them as one batch at the trailer. The reader's fault flags change or
 * delay each answer.
 */
#include "RfidReader.h"

#include "SimState.h"

namespace {
void answer(SimState& state, const QByteArray& bytes) {
    // A positive delay queues the answer as a later reply instead of adding it to the immediate
    // replies.
    if (state.rfid.delayMs > 0)
        state.laterReplies.push_back({state.rfid.delayMs, bytes});
    else
        state.replies += bytes;
}

QByteArray zeroEnded(QByteArray text) {
    return text.append('\0');
}

// "r,h,2,1,N", "w,h,2,1,DATA", "s,h,2,1,N,DATA": the operation letter, N and DATA.
struct Operation {
    char op = 0;
    int length = 0;
    QByteArray data;
};
// Fewer than five comma fields or a first field longer than one character give op 0, which run
// skips; "r,h,2,1,6" gives op 'r' and length 6.
Operation parse(const QByteArray& value) {
    const QList<QByteArray> parts = value.split(',');
    Operation o;
    if (parts.size() < 5 || parts[0].size() != 1) return o;
    o.op = parts[0][0];
    if (o.op == 'r') o.length = parts[4].toInt();
    if (o.op == 'w') o.data = parts[4];
    if (o.op == 's' && parts.size() >= 6) {
        o.length = parts[4].toInt();
        o.data = parts[5];
    }
    return o;
}

QByteArray readTag(const RfidReader& r, int n) {
    // The tag holds two hex characters per byte, so n is bounded to 0..12 bytes; n = 6 returns the
    // first 12 characters.
    return r.tag.left(qBound(0, n, 12) * 2);
}
void writeTag(RfidReader& r, const QByteArray& data) {
    // The replaced range and the inserted data are both cut to the tag's length, so the tag never
    // grows.
    r.tag.replace(0, qMin(data.size(), r.tag.size()), data.left(r.tag.size()));
}

// Acts on the commands in order; a write followed by a read answers with the read only.
void run(const QList<QByteArray>& values, SimState& state) {
    RfidReader& r = state.rfid;
    for (qsizetype i = 0; i < values.size(); ++i) {
        const Operation o = parse(values[i]);
        // Only the batch's last command answers a write or the error fault; earlier writes stay
        // silent.
        const bool last = i + 1 == values.size();
        if (r.error) {
            if (last) answer(state, "error");
            continue;
        }
        switch (o.op) {
        case 'r':
            r.operations << QStringLiteral("read %1").arg(o.length);
            answer(state, r.noTag ? QByteArray("NG\0", 3) : zeroEnded(readTag(r, o.length)));
            break;
        case 'w':
            r.operations << QStringLiteral("write ") + QString::fromLatin1(o.data);
            if (!r.noTag) writeTag(r, o.data);
            if (last) answer(state, r.noTag ? QByteArray("NG\0NG\0", 6) : QByteArray("ok\0ok\0", 6));
            break;
        case 's': {
            r.operations << QStringLiteral("write and read %1 ").arg(o.length) + QString::fromLatin1(o.data);
            if (r.noTag) {
                answer(state, QByteArray("NG\0", 3));
                break;
            }
            writeTag(r, o.data);
            QByteArray back = readTag(r, o.length);
            // Flips a leading '0' to '1' and turns any other leading character into '0'.
            if (r.mismatch && !back.isEmpty()) back[0] = back[0] == '0' ? '1' : '0';
            answer(state, zeroEnded(back));
            break;
        }
        default:
            break;
        }
    }
}
} // namespace

void rfidCommand(const QByteArray& value, SimState& state) {
    if (state.rfid.answerAfterPrint)
        state.rfid.pending << value;
    else
        run({value}, state);
}

void rfidTrailer(SimState& state) {
    run(std::exchange(state.rfid.pending, {}), state);
}

void rfidSetting(SimState& state) {
    answer(state, QByteArray("ok\0", 3));
}
