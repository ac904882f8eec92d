#include "EscPosHandler.h"

#include "PaperRecord.h"

#include <QtEndian>

namespace {
using Result = ProtocolHandler::Result;
using Match = ProtocolHandler::Match;

unsigned at(QByteArrayView in, qsizetype i) {
    return static_cast<unsigned char>(in[i]);
}
unsigned u16At(QByteArrayView in, qsizetype i) {
    return qFromLittleEndian<quint16>(in.data() + i);
}
Result need() {
    return {Match::NeedMore, 0, {}};
}
Result done(qsizetype n, const QString& kind) {
    return {Match::Done, n, kind};
}

// FS q n [xL xH yL yH d1..dk]*n with k = x*y*8, column format (MSB on top).
Result fsq(QByteArrayView in, SimState& state) {
    if (in.size() < 3) return need();
    const unsigned n = at(in, 2);
    // The whole definition must be there before any image is decoded: one arriving in many pieces is
    // then decoded once, not again with every piece.
    qsizetype end = 3;
    for (unsigned i = 0; i < n; ++i) {
        if (in.size() < end + 4) return need();
        end += 4 + qsizetype(u16At(in, end)) * u16At(in, end + 2) * 8;
        if (in.size() < end) return need();
    }
    qsizetype pos = 3;
    std::vector<SimRaster> images;
    qsizetype dataBytes = 0;
    for (unsigned i = 0; i < n; ++i) {
        const int x = int(u16At(in, pos));
        const int y = int(u16At(in, pos + 2));
        pos += 4;
        const qsizetype k = qsizetype(x) * y * 8;
        SimRaster r;
        r.width = x * 8;
        r.height = y * 8;
        r.dots.assign(static_cast<std::size_t>(r.width) * r.height, 0);
        for (int col = 0; col < r.width; ++col)
            for (int yb = 0; yb < y; ++yb) {
                const unsigned b = at(in, pos + qsizetype(col) * y + yb);
                for (int bit = 0; bit < 8; ++bit)
                    if (b & (0x80u >> bit))
                        r.dots[static_cast<std::size_t>(yb * 8 + bit) * r.width + col] = 1;
            }
        pos += k;
        dataBytes += k;
        images.push_back(std::move(r));
    }
    if (dataBytes > state.profile.nvImageCapacity) {
        // Beyond the NV image memory: the printer keeps what it held.
        ++state.esc.refusedDefinitions;
        return done(pos, QStringLiteral("FS q refused"));
    }
    state.esc.nvBitImages = std::move(images);
    return done(pos, QStringLiteral("FS q"));
}

// FS p n m: a stored image goes on the paper (and, with a paper folder, into image-<n>-<k>.png for its
// k-th print); an unknown number prints nothing.
Result fsp(QByteArrayView in, SimState& state) {
    if (in.size() < 4) return need();
    const int n = int(at(in, 2));
    state.esc.printed << QStringLiteral("FS p %1 %2").arg(n).arg(at(in, 3));
    if (n >= 1 && n <= int(state.esc.nvBitImages.size())) {
        const SimRaster& r = state.esc.nvBitImages[std::size_t(n - 1)];
        const int k = ++state.esc.nvPrints[n];
        state.paper.push_back(
            {QStringLiteral("NV image %1").arg(n), {QStringLiteral("%1x%2").arg(r.width).arg(r.height)}});
        appendPaperText(state.paperDir, state.paper.back());
        savePaperPicture(state.paperDir, QStringLiteral("image-%1-%2.png").arg(n).arg(k), r);
    }
    return done(4, QStringLiteral("FS p"));
}

// The parameter bytes of GS ( L (pL pH) or GS 8 L (p1..p4): m fn ...
Result graphics(QByteArrayView in, SimState& state, bool longForm) {
    const qsizetype header = longForm ? 7 : 5;
    if (in.size() < header) return need();
    const qsizetype p =
        longForm ? qsizetype(qFromLittleEndian<quint32>(in.data() + 3)) : qsizetype(u16At(in, 3));
    if (in.size() < header + p) return need();
    const QByteArrayView params = in.sliced(header, p);
    const QString kind = longForm ? QStringLiteral("GS 8 L") : QStringLiteral("GS ( L");
    if (p >= 2 && at(params, 1) == 67 && p >= 11) { // define NV graphics, raster format
        const QByteArray key = params.sliced(3, 2).toByteArray();
        const int w = int(u16At(params, 6));
        const int h = int(u16At(params, 8));
        const int rowBytes = (w + 7) / 8;
        if (p - 11 >= qsizetype(rowBytes) * h) {
            SimRaster r;
            r.width = w;
            r.height = h;
            r.dots.assign(static_cast<std::size_t>(w) * h, 0);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if (at(params, 11 + qsizetype(y) * rowBytes + x / 8) & (0x80u >> (x % 8)))
                        r.dots[static_cast<std::size_t>(y) * w + x] = 1;
            state.esc.nvGraphics[key] = std::move(r);
        }
        return done(header + p, kind + QStringLiteral(" define"));
    }
    if (p == 6 && at(params, 1) == 69) {
        state.esc.printed << QStringLiteral("GS ( L print %1 %2 %3")
                                 .arg(QString::fromLatin1(params.sliced(2, 2).toByteArray()))
                                 .arg(at(params, 4))
                                 .arg(at(params, 5));
        return done(header + p, kind + QStringLiteral(" print"));
    }
    return done(header + p, kind);
}
} // namespace

ProtocolHandler::Result EscPosHandler::handle(QByteArrayView in, qint64, SimState& state) {
    const unsigned first = at(in, 0);
    if (first == 0x12) { // DC2 W: the self-test page of the GB5 family
        if (in.size() < 2) return need();
        if (at(in, 1) != 0x57) return {};
        state.paper.push_back({QStringLiteral("self-test"), {}});
        appendPaperText(state.paperDir, state.paper.back());
        return done(2, QStringLiteral("DC2 W self-test"));
    }
    if (first == 0x10) { // DLE EOT n: real-time status, one byte (fixed bits 1 and 4; n=1 also bit 2)
        if (in.size() < 2) return need();
        if (at(in, 1) != 0x04) return {};
        if (in.size() < 3) return need();
        const unsigned n = at(in, 2);
        if (n < 1 || n > 4) return {};
        state.replies += char(n == 1 ? 0x16 : 0x12);
        return done(3, QStringLiteral("DLE EOT"));
    }
    if (first == 0x1B) {
        if (in.size() < 2) return need();
        if (at(in, 1) == 0x40) return done(2, QStringLiteral("ESC @"));
        if (at(in, 1) == 0x61) {
            if (in.size() < 3) return need();
            state.esc.alignment = int(at(in, 2) & 0x03); // 0/48 left, 1/49 centre, 2/50 right
            return done(3, QStringLiteral("ESC a"));
        }
        return {};
    }
    if (first == 0x1C) {
        if (in.size() < 2) return need();
        if (at(in, 1) == 0x71) return fsq(in, state);
        if (at(in, 1) == 0x70) return fsp(in, state);
        return {};
    }
    if (first == 0x1D) {
        if (in.size() < 3) return need();
        if (at(in, 1) == 0x38 && at(in, 2) == 0x4C) return graphics(in, state, true);
        if (at(in, 1) == 0x28) {
            if (at(in, 2) == 0x4C) return graphics(in, state, false);
            if (in.size() < 5) return need();
            const qsizetype p = qsizetype(u16At(in, 3));
            if (in.size() < 5 + p) return need();
            return done(5 + p, QStringLiteral("GS ( ") + QChar(char16_t(at(in, 2))));
        }
    }
    return {};
}
