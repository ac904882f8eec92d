/*
 * Emulates a printer. Bytes from deliver pile up in pending_, and dispatch offers them to the
 * protocol handlers in registration order; the first handler that finishes a command consumes it.
 * Bytes that no handler starts are collected as raw data. Handlers change state_ and leave replies
 * there, and dispatch passes those replies through emitReply, where the configured faults may
 * drop, cut or delay them before output_ holds them for fetch. Scripted replyOn rules and the
 * hang-up checks run after dispatch in each deliver. The public methods take mutex_, and dispatch,
 * flushRaw, emitReply and faultParam run with it held.
 */
#include "VirtualPrinter.h"

#include "DownloadHandler.h"
#include "EscPosHandler.h"
#include "FilesHandler.h"
#include "KeyHandler.h"

#include <algorithm>

VirtualPrinter::VirtualPrinter(const ModelProfile& profile) {
    state_.profile = profile;
    state_.keyZone = keyZoneFor(profile);
    state_.rfid.answerAfterPrint = profile.rfidAfterPrint;
    // The stored files' commands carry file data (a download) that no other handler may read.
    addHandler(std::make_unique<FilesHandler>());
    // The downloads first: their text lines carry binary data the key protocol must not read as commands.
    addHandler(std::make_unique<DownloadHandler>());
    // Then the key protocol: it claims GS ( A (the self-test) before the ESC/POS handler's generic GS (.
    addHandler(std::make_unique<KeyHandler>());
    addHandler(std::make_unique<EscPosHandler>());
}

VirtualPrinter::~VirtualPrinter() = default;

void VirtualPrinter::addHandler(std::unique_ptr<ProtocolHandler> handler) {
    // startBytes_ is the union of every handler's mayStart, so dispatch ends a raw run at any byte
    // some handler could begin a command with.
    for (int b = 0; b < 256; ++b)
        startBytes_[std::size_t(b)] = startBytes_[std::size_t(b)] || handler->mayStart(std::uint8_t(b));
    handlers_.push_back(std::move(handler));
}

void VirtualPrinter::registerHandler(std::unique_ptr<ProtocolHandler> handler) {
    std::lock_guard lock(mutex_);
    // A handler registered later is tried after the built-in ones, so it sees only what they
    // leave.
    addHandler(std::move(handler));
}

void VirtualPrinter::setTimeSource(std::function<std::uint32_t()> now) {
    std::lock_guard lock(mutex_);
    output_.setTimeSource(std::move(now));
}

void VirtualPrinter::setLink(const LinkProfile& link) {
    std::lock_guard lock(mutex_);
    output_.setLink(link);
}

void VirtualPrinter::setFault(Fault fault, int param) {
    std::lock_guard lock(mutex_);
    faults_.clear();
    // Replaces every active fault with at most this one and restarts the byte count that
    // DropConnection compares against.
    if (fault != Fault::None) faults_[fault] = param;
    receivedOnConnection_ = 0;
}

void VirtualPrinter::addFault(Fault fault, int param) {
    std::lock_guard lock(mutex_);
    if (fault == Fault::None) return;
    faults_[fault] = param;
    // Other faults stay. Only a new DropConnection restarts the count, so its threshold applies to
    // bytes from now on.
    if (fault == Fault::DropConnection) receivedOnConnection_ = 0;
}

const int* VirtualPrinter::faultParam(Fault fault) const {
    const auto it = faults_.find(fault);
    return it == faults_.end() ? nullptr : &it->second;
}

void VirtualPrinter::queueReply(const QByteArray& reply) {
    std::lock_guard lock(mutex_);
    // The reply goes through emitReply, so a queued reply meets the same faults as a handler's
    // reply.
    emitReply(reply);
}

void VirtualPrinter::replyOn(const QByteArray& trigger, const QByteArray& reply, bool repeat) {
    std::lock_guard lock(mutex_);
    rules_.push_back({trigger, reply, repeat});
}

QByteArray VirtualPrinter::received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

std::vector<VirtualPrinter::Command> VirtualPrinter::commands() const {
    std::lock_guard lock(mutex_);
    return commands_;
}

void VirtualPrinter::clearRecord() {
    std::lock_guard lock(mutex_);
    received_.clear();
    commands_.clear();
}

void VirtualPrinter::setRecording(bool on) {
    std::lock_guard lock(mutex_);
    recording_ = on;
}

SimState VirtualPrinter::state() const {
    std::lock_guard lock(mutex_);
    // Returns a copy taken under the lock, consistent as of the call.
    return state_;
}

void VirtualPrinter::update(const std::function<void(SimState&)>& change) {
    std::lock_guard lock(mutex_);
    // change runs with the lock held, so it sees state_ between dispatches and leaves it before
    // the next one.
    change(state_);
}

void VirtualPrinter::setKeys(const std::map<int, QByteArray>& keys) {
    std::lock_guard lock(mutex_);
    state_.keys = keys;
}

bool VirtualPrinter::acceptConnection() {
    std::lock_guard lock(mutex_);
    if (faultParam(Fault::BusyPort)) return false;
    connected_ = true;
    receivedOnConnection_ = 0;
    state_.keyZone.setKeysOnConnection = 0;
    output_.clear();
    // Bytes left from the last connection are dropped, but streamAt_ moves past them, so stream
    // offsets never go back for the handlers.
    streamAt_ += pending_.size();
    pending_.clear();
    pendingStart_ = 0;
    return true;
}

void VirtualPrinter::hangUp() {
    std::lock_guard lock(mutex_);
    connected_ = false;
    output_.clear(); // replies for a closed connection are lost, as on the wire
}

bool VirtualPrinter::connected() const {
    std::lock_guard lock(mutex_);
    return connected_;
}

void VirtualPrinter::deliver(const unsigned char* data, std::size_t size) {
    std::lock_guard lock(mutex_);
    // Bytes sent while disconnected are ignored.
    if (!connected_) return;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    receivedOnConnection_ += qsizetype(size);
    if (recording_) received_ += bytes;
    pending_ += bytes;
    dispatch();
    // Rules run after the handlers, so a rule's reply queues behind the replies to the same bytes'
    // commands.
    if (!rules_.empty()) {
        scriptWindow_ += bytes;
        for (auto it = rules_.begin(); it != rules_.end();) {
            const qsizetype at = scriptWindow_.indexOf(it->trigger);
            if (at < 0) {
                ++it;
                continue;
            }
            emitReply(it->reply);
            // Cutting the window past the trigger keeps the bytes up to the trigger's end from
            // firing any rule again. Since the iterator only moves forward, each rule fires at
            // most once per deliver.
            scriptWindow_.remove(0, at + it->trigger.size());
            it = it->repeat ? it + 1 : rules_.erase(it);
        }
        constexpr qsizetype kWindow = 64 * 1024; // triggers are short: older bytes cannot complete one
        if (scriptWindow_.size() > kWindow) scriptWindow_.remove(0, scriptWindow_.size() - kWindow);
    } else {
        // With no rules the window is emptied, so a rule added later is matched only against bytes
        // that come after it.
        scriptWindow_.clear();
    }
    const int* dropAfter = faultParam(Fault::DropConnection);
    // state_.hangUp is cleared as it is read, so a handler's request drops only this connection.
    // DropConnection fires once the connection's byte count reaches its parameter; with 100, that
    // is at the 100th byte.
    if (std::exchange(state_.hangUp, false) || (dropAfter && receivedOnConnection_ >= *dropAfter)) {
        connected_ = false;
        output_.clear();
    }
}

void VirtualPrinter::dispatch() {
    // pendingStart_ marks the first byte not yet taken. Bytes before it stay in pending_ until
    // they are compacted below.
    qsizetype pos = pendingStart_;
    while (pos < pending_.size()) {
        const QByteArrayView rest = QByteArrayView(pending_).sliced(pos);
        bool needMore = false;
        bool handled = false;
        for (auto& handler : handlers_) {
            // The handler gets the stream offset of rest's first byte, the offset StreamSearch
            // works in.
            const ProtocolHandler::Result r = handler->handle(rest, streamAt_ + pos, state_);
            if (r.match == ProtocolHandler::Match::Done && r.consumed > 0) {
                // Raw data gathered before this command is recorded first, so the record keeps
                // stream order.
                flushRaw();
                if (recording_) commands_.push_back({r.kind, rest.first(r.consumed).toByteArray()});
                pos += r.consumed;
                handled = true;
                break;
            }
            // A NeedMore from any handler, when none finished, makes the bytes wait instead of
            // becoming raw data.
            if (r.match == ProtocolHandler::Match::NeedMore) needMore = true;
        }
        // Replies are passed on after every attempt, including one that handled nothing, so a
        // handler that replied while asking for more is still heard.
        if (!state_.replies.isEmpty()) emitReply(std::exchange(state_.replies, {}));
        for (auto& [delayMs, bytes] : std::exchange(state_.laterReplies, {}))
            emitReply(std::move(bytes), delayMs);
        if (handled) continue;
        if (needMore) break;
        // Plain data: take every byte up to the next one a handler may start a command with.
        qsizetype end = pos + 1;
        // The run always takes the byte at pos, so dispatch moves on even when that byte may start
        // a command that no handler took.
        while (end < pending_.size() && !startBytes_[static_cast<unsigned char>(pending_[end])])
            ++end;
        rawRun_ += QByteArrayView(pending_).sliced(pos, end - pos);
        pos = end;
    }
    pendingStart_ = pos;
    // The consumed front is removed only once it is at least as long as the rest. With 10 bytes, a
    // pendingStart_ of 6 is removed, while 3 stays. Copying the rest therefore never costs more
    // than what is dropped.
    if (pendingStart_ >= pending_.size() - pendingStart_) {
        streamAt_ += pendingStart_;
        pending_.remove(0, pendingStart_);
        pendingStart_ = 0;
    }
    flushRaw();
}

void VirtualPrinter::flushRaw() {
    if (rawRun_.isEmpty()) return;
    if (recording_) {
        // Consecutive raw runs merge into one record entry.
        if (!commands_.empty() && commands_.back().kind == QLatin1String("raw"))
            commands_.back().bytes += rawRun_;
        else
            commands_.push_back({QStringLiteral("raw"), rawRun_});
    }
    rawRun_.clear();
}

void VirtualPrinter::emitReply(QByteArray bytes, int delayMs) {
    // Empty replies are dropped, and the NoReply fault drops every reply.
    if (bytes.isEmpty() || faultParam(Fault::NoReply)) return;
    // A printer about to hang up answers nothing (the bytes that cut the line are still being taken).
    if (const int* dropAfter = faultParam(Fault::DropConnection);
        dropAfter && receivedOnConnection_ >= *dropAfter)
        return;
    // A PartialReply parameter above 0 keeps that many bytes; otherwise half is kept, so 9 bytes
    // become 4.
    if (const int* cut = faultParam(Fault::PartialReply)) bytes.truncate(*cut > 0 ? *cut : bytes.size() / 2);
    const int* late = faultParam(Fault::LateReply);
    // Negative delays count as 0, and LateReply's delay adds to the handler's own delay.
    const int delay = (late ? std::max(*late, 0) : 0) + std::max(delayMs, 0);
    output_.push(std::move(bytes), delay, late != nullptr);
}

std::size_t VirtualPrinter::fetch(unsigned char* buffer, std::size_t capacity, int endByte) {
    std::lock_guard lock(mutex_);
    // output_ decides which replies are due and where the end byte stops the read.
    return output_.take(buffer, capacity, endByte);
}

int VirtualPrinter::msUntilNextReply() const {
    std::lock_guard lock(mutex_);
    return output_.msUntilNext();
}

bool VirtualPrinter::hasPendingOutput() const {
    std::lock_guard lock(mutex_);
    return !output_.empty();
}
