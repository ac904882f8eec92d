/*
 * Converts between QString and bytes of a Windows code page through iconv. The code page in force
 * sits in an atomic that toAnsi and fromAnsi read at each call. Each conversion opens its own
 * Converter, a non-copyable RAII wrapper over one iconv descriptor, so no converter state is
 * shared between calls. decodeWith turns bytes into UTF-16LE in 8 KiB chunks and keeps each byte
 * iconv rejects as an escape unit. encodeWith reverses that: it writes an escape unit back as its
 * byte and '?' for any other character the code page lacks. An unknown code page is converted as
 * ISO-8859-1.
 */
#include "lang/AnsiCodec.h"

#include <atomic>
#include <cerrno>
#include <iconv.h>

namespace {
// Read and written with atomic load and store, so a setCodePage on one thread is seen by later
// calls on any other; 1252 until then.
std::atomic<int> g_codePage{1252};

// A kept invalid byte b is the code unit kEscapeBase + b (0x80 to 0xFF only: bytes below 0x80 are valid
// in every code page the codec knows).
constexpr char16_t kEscapeBase = 0xDC00;
// The escape range maps bytes 0x80 to 0xFF one to one: byte 0xA9 is kept as 0xDC00 + 0xA9 =
// 0xDCA9.
constexpr char16_t kEscapeFirst = 0xDC80;
constexpr char16_t kEscapeLast = 0xDCFF;
constexpr char16_t kReplacement = 0xFFFD;

bool isEscape(char16_t unit) {
    return unit >= kEscapeFirst && unit <= kEscapeLast;
}

// An unknown code page converts as Latin-1, in which every byte is valid.
QByteArray converterName(int cp) {
    const QByteArray name = AnsiCodec::iconvName(cp);
    return name.isEmpty() ? QByteArrayLiteral("ISO-8859-1") : name;
}

class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (ok()) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    // iconv_open reports failure as the value (iconv_t)-1, which is why the destructor closes only
    // when this holds.
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    // One iconv call; false with errno set when it stopped early.
    bool run(char** src, size_t* srcLeft, char** dst, size_t* dstLeft) {
        return iconv(cd_, src, srcLeft, dst, dstLeft) != static_cast<size_t>(-1);
    }
    // Returns the descriptor to its initial shift state, so after a skipped byte or unit a
    // stateful encoding starts clean.
    void reset() { iconv(cd_, nullptr, nullptr, nullptr, nullptr); }

private:
    iconv_t cd_;
};

QString decodeWith(const QByteArray& in, const QByteArray& from) {
    QString out;
    out.reserve(in.size());
    Converter cd("UTF-16LE", from.constData());
    // No converter for the name: bytes below 0x80 pass as themselves and every other byte becomes
    // its escape unit, so no byte is lost.
    if (!cd.ok()) {
        for (char c : in)
            out += QChar(uchar(c) < 0x80 ? char16_t(uchar(c)) : char16_t(kEscapeBase + uchar(c)));
        return out;
    }
    char* src = const_cast<char*>(in.constData());
    size_t srcLeft = static_cast<size_t>(in.size());
    // Aligned because the chunk is read as char16_t; 8192 bytes hold 4096 units.
    alignas(char16_t) char chunk[8192];
    while (srcLeft > 0) {
        char* dst = chunk;
        size_t dstLeft = sizeof chunk;
        const bool done = cd.run(&src, &srcLeft, &dst, &dstLeft);
        // errno is saved at once, before appending to the string can overwrite it.
        const int err = errno;
        // The units converted before iconv stopped are kept in every case, an error included; the
        // byte count is halved to get units.
        out.append(QStringView(reinterpret_cast<const char16_t*>(chunk), (dst - chunk) / 2));
        // E2BIG only means the chunk is full: the loop starts a fresh chunk where iconv left off.
        if (done || err == E2BIG) continue;
        // An invalid or incomplete sequence: keep its first byte and go on after it.
        out += QChar(char16_t(kEscapeBase + uchar(*src)));
        // Steps over the rejected byte. For example, a GBK lead byte 0x81 cut off at the end
        // (EINVAL) becomes U+DC81 and srcLeft reaches 0.
        ++src;
        --srcLeft;
        cd.reset();
    }
    return out;
}

AnsiCodec::Encoded encodeWith(const QString& text, const QByteArray& to) {
    AnsiCodec::Encoded r;
    const char16_t* units = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype n = text.size();
    Converter cd(to.constData(), "UTF-16LE");
    // Without a converter nothing is encoded: bytes stays empty and the whole text is reported as
    // unencodable.
    if (!cd.ok()) {
        r.unencodable = text;
        return r;
    }
    // Room for three bytes per unit plus 16, so 10 units start with 46 bytes, which most texts
    // never outgrow.
    QByteArray out(n * 3 + 16, Qt::Uninitialized);
    char* src = reinterpret_cast<char*>(const_cast<char16_t*>(units));
    size_t srcLeft = static_cast<size_t>(n) * 2;
    char* dst = out.data();
    size_t dstLeft = static_cast<size_t>(out.size());
    // Grows the buffer to twice its size plus the need and re-points dst, since resize may move
    // the data.
    auto room = [&](qsizetype needed) {
        if (dstLeft >= size_t(needed)) return;
        const qsizetype used = dst - out.data();
        out.resize(out.size() * 2 + needed);
        dst = out.data() + used;
        dstLeft = static_cast<size_t>(out.size() - used);
    };
    while (srcLeft > 0) {
        if (cd.run(&src, &srcLeft, &dst, &dstLeft)) break;
        if (errno == E2BIG) {
            // dstLeft is below out.size() here, so this call always grows the buffer before iconv
            // runs again.
            room(out.size());
            continue;
        }
        // iconv left src at the unit it could not convert; its index is the byte offset from the
        // start halved.
        const qsizetype i = (reinterpret_cast<const char16_t*>(src) - units);
        const char16_t unit = units[i];
        qsizetype length = 1;
        room(1);
        // An escape unit goes back to its byte: 0xDCA9 writes 0xA9.
        if (isEscape(unit)) {
            *dst = char(unit - kEscapeBase);
        } else {
            // A surrogate pair is one character: both units are stepped over and listed together
            // under a single '?'.
            if (QChar::isHighSurrogate(unit) && i + 1 < n && QChar::isLowSurrogate(units[i + 1])) length = 2;
            const QString character = text.mid(i, length);
            if (!r.unencodable.contains(character)) r.unencodable += character;
            *dst = '?';
        }
        ++dst;
        --dstLeft;
        // The stopped unit or units are stepped over by hand, as iconv did not consume them.
        src += 2 * length;
        srcLeft -= 2 * size_t(length);
        cd.reset();
    }
    // Drops the unused tail of the grown buffer.
    out.truncate(dst - out.data());
    r.bytes = out;
    return r;
}
} // namespace

namespace AnsiCodec {

int codePage() {
    return g_codePage.load();
}
void setCodePage(int cp) {
    g_codePage.store(cp);
}

// For example, 2052 gives 936, and any id not listed gives 1252.
int codePageForSystemLanguage(int id) {
    switch (id) {
    case 2052:
    case 4100:
        return 936;
    case 1028:
    case 3076:
    case 5124:
        return 950;
    case 1041:
        return 932;
    case 1049:
        return 1251;
    default:
        return 1252;
    }
}

bool isKnown(int cp) {
    return !iconvName(cp).isEmpty();
}

QByteArray iconvName(int cp) {
    switch (cp) {
    case 65001:
        return "UTF-8";
    case 936:
        return "GBK";
    case 54936:
        return "GB18030";
    case 950:
        return "BIG5";
    case 932:
        return "CP932";
    case 949:
        return "CP949";
    case 874:
        return "CP874";
    case 20127:
        return "ASCII";
    case 28591:
        return "ISO-8859-1";
    default:
        break;
    }
    // The remaining Windows and DOS code pages share iconv's CP prefix: 1251 gives "CP1251".
    if ((cp >= 1250 && cp <= 1258) || cp == 437 || cp == 737 || cp == 775 || cp == 850 || cp == 852 ||
        cp == 855 || cp == 857 || cp == 858 || cp == 860 || cp == 861 || cp == 862 || cp == 863 ||
        cp == 864 || cp == 865 || cp == 866 || cp == 869)
        return "CP" + QByteArray::number(cp);
    return {};
}

Encoded encodeChecked(const QString& text, int cp) {
    return encodeWith(text, converterName(cp));
}
QByteArray encode(const QString& text, int cp) {
    return encodeChecked(text, cp).bytes;
}
QString unencodable(const QString& text, int cp) {
    return encodeChecked(text, cp).unencodable;
}
QString decode(const QByteArray& bytes, int cp) {
    return decodeWith(bytes, converterName(cp));
}

// An escape-range unit after a high surrogate is the second half of a real pair and is left alone;
// only unpaired ones become U+FFFD.
QString displayText(QString text) {
    for (qsizetype i = 0; i < text.size(); ++i)
        if (isEscape(text[i].unicode()) && (i == 0 || !text[i - 1].isHighSurrogate()))
            text[i] = QChar(kReplacement);
    return text;
}

QByteArray toAnsi(const QString& text) {
    return encode(text, codePage());
}
QString fromAnsi(const QByteArray& bytes) {
    return decode(bytes, codePage());
}

} // namespace AnsiCodec
