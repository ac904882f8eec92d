#pragma once
#include "LinkProfile.h"
#include "ProtocolHandler.h"
#include "ReplyQueue.h"
#include "SimState.h"
#include "device/LoopbackPeer.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

// The printer side of every exchange: takes the host's bytes, records them, lets the registered protocol
// handlers act on complete commands, and queues replies (scripted ones and the handlers'), with faults
// injected on request. Serves as the in-process loopback peer and behind SimServer (TCP, pty).
// Thread-safe: every public call locks.
//
// Delayed replies (the late fault, a handler's later replies, the link profile) are kept here until their
// time on the time source; fetch() hands out only what is due, never waiting. In-process the time source
// is the test's virtual clock: a reply 50 ms away appears once that clock has gone 50 ms on, which a
// transport waiting on the clock learns from msUntilNextReply(), so the test spends no real time. Behind
// SimServer it is the steady clock: the server sleeps until the next reply byte comes due and then writes
// it to the TCP client or the pseudo-terminal, so the host sees the delays in real time.
class VirtualPrinter : public LoopbackPeer {
public:
    enum class Fault {
        None,
        NoReply,        // replies are dropped
        PartialReply,   // each reply is cut to `param` bytes (half when param <= 0)
        LateReply,      // each reply becomes readable `param` ms after it was made
        DropConnection, // the printer hangs up after the piece of input that brings the bytes received on
                        // this connection to at least `param` (0: right after the next bytes)
        BusyPort,       // new connections are refused
    };
    struct Command {
        QString kind; // the handler's name for it, "raw" for bytes no handler recognised
        QByteArray bytes;
    };

    explicit VirtualPrinter(const ModelProfile& profile);
    ~VirtualPrinter() override;

    // Handlers, in the order they are asked. The constructor registers the key protocol's and the
    // ESC/POS handler.
    void registerHandler(std::unique_ptr<ProtocolHandler> handler);
    // Milliseconds for delayed replies (a steady clock by default; tests pass their virtual clock).
    void setTimeSource(std::function<std::uint32_t()> now);
    // The link the replies travel over, its delay added to every reply from now on (a TCP link, adding
    // nothing, by default; see LinkProfile.h). Setting a link starts its jitter again from its start value.
    void setLink(const LinkProfile& link);
    // setFault makes `fault` the only one in force (None: no fault); addFault adds one to those in force
    // (a fault given again takes the new param).
    void setFault(Fault fault, int param = 0);
    void addFault(Fault fault, int param = 0);

    // Scripted replies: queueReply makes bytes readable now; replyOn answers whenever the received bytes
    // contain trigger (once, or every time when repeat is set).
    void queueReply(const QByteArray& reply);
    void replyOn(const QByteArray& trigger, const QByteArray& reply, bool repeat = false);

    // The record.
    QByteArray received() const;
    std::vector<Command> commands() const;
    void clearRecord();
    // Whether bytes are recorded (on by default; the benchmark turns it off).
    void setRecording(bool on);

    SimState state() const;
    // Changes the state under the printer's lock (test settings of the key zone, say).
    void update(const std::function<void(SimState&)>& change);
    void setKeys(const std::map<int, QByteArray>& keys);

    // LoopbackPeer (also used by SimServer).
    bool acceptConnection() override;
    void deliver(const unsigned char* data, std::size_t size) override;
    std::size_t fetch(unsigned char* buffer, std::size_t capacity, int endByte) override;
    bool connected() const override;
    void hangUp() override;
    // True while replies wait for their time (LateReply, the link) or to be fetched.
    bool hasPendingOutput() const;
    // Milliseconds until the next reply byte that is not yet readable becomes so (a late reply, a slow
    // link); 0 when one is readable now, -1 when no reply is pending. SimServer sleeps that long, and a
    // transport that waits on a virtual clock advances it that far.
    int msUntilNextReply() const override;

private:
    struct Rule {
        QByteArray trigger;
        QByteArray reply;
        bool repeat = false;
    };
    void addHandler(std::unique_ptr<ProtocolHandler> handler);
    void dispatch();
    void emitReply(QByteArray bytes, int delayMs = 0);
    void flushRaw();
    const int* faultParam(Fault fault) const; // nullptr when the fault is not in force

    mutable std::mutex mutex_;
    SimState state_;
    std::vector<std::unique_ptr<ProtocolHandler>> handlers_;
    std::array<bool, 256> startBytes_{}; // bytes some handler may begin a command with
    std::map<Fault, int> faults_;        // fault -> param
    std::int64_t receivedOnConnection_ = 0;
    std::vector<Rule> rules_;
    QByteArray scriptWindow_;
    // Input not yet taken by a handler or passed as plain data: pending_ from pendingStart_ on. Taken
    // bytes are dropped from the front only once they are the larger part, so a command that waits for
    // more costs no copying per piece.
    QByteArray pending_;
    qsizetype pendingStart_ = 0;
    qint64 streamAt_ = 0; // stream offset of pending_[0]: every byte ever put into pending_ counts
    QByteArray rawRun_;
    QByteArray received_;
    std::vector<Command> commands_;
    bool recording_ = true;
    ReplyQueue output_;
    bool connected_ = false;
};
