#include "lang/AnsiCodec.h"

#include <atomic>
#include <cerrno>
#include <iconv.h>

namespace {
std::atomic<int> g_codePage{1252};

// Runs iconv over the whole input; unconvertible input is skipped rather than failing the whole text.
QByteArray convert(const QByteArray& in, const char* to, const char* from) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return {};
    QByteArray out;
    out.resize(in.size() * 4 + 16);
    char* src = const_cast<char*>(in.constData());
    size_t srcLeft = static_cast<size_t>(in.size());
    char* dst = out.data();
    size_t dstLeft = static_cast<size_t>(out.size());
    while (srcLeft > 0) {
        if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1)) break;
        if (errno == E2BIG) {
            const qsizetype used = dst - out.data();
            out.resize(out.size() * 2);
            dst = out.data() + used;
            dstLeft = static_cast<size_t>(out.size() - used);
        } else { // invalid or incomplete sequence: skip one byte
            ++src;
            --srcLeft;
        }
    }
    iconv(cd, nullptr, nullptr, &dst, &dstLeft);
    out.resize(dst - out.data());
    iconv_close(cd);
    return out;
}
} // namespace

namespace AnsiCodec {

int codePage() { return g_codePage.load(); }
void setCodePage(int cp) { g_codePage.store(cp); }

int codePageForLanguage(const QString& languageId) {
    const int id = languageId.toInt();
    switch (id) {
    case 2052: return 936;
    case 1028: return 950;
    case 1041: return 932;
    case 1049: return 1251;
    default: return 1252;
    }
}

QByteArray iconvName(int cp) {
    switch (cp) {
    case 65001: return "UTF-8";
    case 936: return "GBK";
    case 54936: return "GB18030";
    case 950: return "BIG5";
    case 932: return "CP932";
    case 949: return "CP949";
    case 874: return "CP874";
    case 20127: return "ASCII";
    case 28591: return "ISO-8859-1";
    default: break;
    }
    if ((cp >= 1250 && cp <= 1258) || cp == 437 || cp == 737 || cp == 775 || cp == 850 || cp == 852 ||
        cp == 855 || cp == 857 || cp == 858 || cp == 860 || cp == 861 || cp == 862 || cp == 863 ||
        cp == 864 || cp == 865 || cp == 866 || cp == 869)
        return "CP" + QByteArray::number(cp);
    return {};
}

QByteArray encode(const QString& text, int cp) {
    if (cp == 65001) return text.toUtf8();
    const QByteArray name = iconvName(cp);
    if (name.isEmpty()) return text.toLatin1();
    return convert(text.toUtf8(), name.constData(), "UTF-8");
}

QString decode(const QByteArray& bytes, int cp) {
    if (cp == 65001) return QString::fromUtf8(bytes);
    const QByteArray name = iconvName(cp);
    if (name.isEmpty()) return QString::fromLatin1(bytes);
    return QString::fromUtf8(convert(bytes, "UTF-8", name.constData()));
}

QByteArray toAnsi(const QString& text) { return encode(text, codePage()); }
QString fromAnsi(const QByteArray& bytes) { return decode(bytes, codePage()); }

} // namespace AnsiCodec
