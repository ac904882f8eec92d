#pragma once
// Helpers shared by the fuzz targets: reading the fuzzer's bytes, an application context with the
// virtual clock, and a printer whose replies are the fuzzer's bytes.
#include "base/AppContext.h"
#include "base/Clock.h"
#include "device/LoopbackPeer.h"
#include "diag/Prompts.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>

// An expectation of the code under test; a failure is a finding, so it stops the run like a crash.
#define FUZZ_CHECK(cond)                                                                                     \
    do {                                                                                                     \
        if (!(cond)) {                                                                                       \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond);                    \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (0)

// Takes values off the front of the fuzzer's input; an exhausted input reads as zeros.
class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    std::uint16_t word() { return std::uint16_t(byte() | byte() << 8); }
    bool flag() { return byte() & 1; }
    // At most n bytes.
    QByteArray take(std::size_t n) {
        n = std::min(n, size_ - pos_);
        QByteArray out(reinterpret_cast<const char*>(data_ + pos_), qsizetype(n));
        pos_ += n;
        return out;
    }
    QByteArray rest() { return take(size_ - pos_); }
    bool empty() const { return pos_ >= size_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// A temporary folder in memory when possible: saves sync their files to disk, which would dominate
// the time of every input.
inline QString fuzzTempDirTemplate() {
    return QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/prt-fuzz-XXXXXX")
                                                     : QDir::tempPath() + QStringLiteral("/prt-fuzz-XXXXXX");
}

// The process's application context: a temporary program folder, the virtual clock (waits cost nothing)
// and scripted prompts. Built once; call reset() at the start of every input.
class FuzzApp {
public:
    FuzzApp() {
        ctx.g.exeDir = dir.path() + "/";
        ctx.g.filesDir = ctx.g.exeDir + "files/";
        ctx.g.debugRoot = ctx.g.exeDir + "debugroot/";
        ctx.g.uiLanguageId = "1033";
        ctx.clock = &clock;
        ctx.prompts = &prompts;
        setApp(&ctx);
    }
    void reset() { prompts = ScriptedPrompts(); }
    // Writes bytes to a file of the temporary folder and returns its path.
    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = dir.path() + "/" + name;
        QFile f(path);
        FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(f.write(bytes) == bytes.size());
        return path;
    }

    QTemporaryDir dir{fuzzTempDirTemplate()};
    AppContext ctx;
    VirtualClock clock;
    ScriptedPrompts prompts;
};

// A printer that ignores what it receives and answers with scripted pieces: each read gets (part of)
// the next piece, so the fuzzer decides how a reply is split across reads. It may refuse the
// connection or drop it after the pieces.
class ReplyPeer : public LoopbackPeer {
public:
    // Pieces from the input: a length byte, then that many bytes; until the input ends.
    void script(FuzzInput& in) {
        pieces_.clear();
        while (!in.empty())
            pieces_.push_back(in.take(in.byte()));
    }
    bool refuse = false;
    bool dropAtEnd = false;
    int delivered = 0;

    bool acceptConnection() override {
        if (refuse) return false;
        connected_ = true;
        return true;
    }
    void deliver(const unsigned char*, std::size_t size) override { delivered += int(size); }
    std::size_t fetch(unsigned char* buffer, std::size_t capacity, int endByte) override {
        if (pieces_.empty()) {
            if (dropAtEnd) connected_ = false;
            return 0;
        }
        QByteArray& piece = pieces_.front();
        std::size_t n = std::min<std::size_t>(capacity, std::size_t(piece.size()));
        if (endByte >= 0 && endByte <= 255) {
            const void* end = std::memchr(piece.constData(), endByte, n);
            if (end) n = std::size_t(static_cast<const char*>(end) - piece.constData()) + 1;
        }
        std::memcpy(buffer, piece.constData(), n);
        piece.remove(0, qsizetype(n));
        if (piece.isEmpty()) pieces_.pop_front();
        return n;
    }
    bool connected() const override { return connected_; }
    void hangUp() override { connected_ = false; }

private:
    std::deque<QByteArray> pieces_;
    bool connected_ = false;
};
