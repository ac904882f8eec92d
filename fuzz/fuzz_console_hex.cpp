// The command console's conversions between bytes, hexadecimal pages and text pages, on arbitrary pages
// in the code pages the console meets: what is parsed, shown or converted keeps every byte.
#include "FuzzSupport.h"
#include "diag/ConsoleHex.h"
#include "lang/AnsiCodec.h"

namespace {
bool isLineBreakOrZero(char c) {
    return c == '\r' || c == '\n' || c == '\0';
}

// The application context with a language file holding the refusal texts, so a refusal always has one.
FuzzApp& fuzzApp() {
    static FuzzApp a;
    static const bool written = [] {
        QDir().mkpath(a.ctx.g.filesDir);
        a.writeFile("files/" + a.ctx.g.languageFile,
                    "[1033]\nFormCommandTest_MSGZeroByte=A text page cannot hold a 00 byte\n"
                    "_Err_TextCodePage={0} contains characters the code page cannot show: {1}\n");
        return true;
    }();
    Q_UNUSED(written);
    return a;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzApp().reset();
    FuzzInput in(data, size);
    static const int codePages[] = {1252, 936, 950, 932, 1251};
    AnsiCodec::setCodePage(codePages[in.byte() % 5]);
    const QByteArray bytes = in.rest();

    // Bytes shown as hex read back as the same bytes.
    const QString shown = consoleHex(bytes);
    FUZZ_CHECK(shown.size() == 3 * bytes.size());
    if (!bytes.isEmpty()) {
        const HexInputResult back = parseConsoleHex(shown);
        FUZZ_CHECK(back.ok && back.bytes == bytes);
    }

    // A reply as text: one or more characters per byte, never a control character.
    const QString reply = consoleReplyText(bytes);
    for (QChar c : reply)
        FUZZ_CHECK(c.unicode() >= 0x20 && c.unicode() != 0x7F);

    // The input as a typed page, both ways.
    for (const QString& page : {QString::fromUtf8(bytes), QString::fromLatin1(bytes)}) {
        const HexInputResult parsed = parseConsoleHex(page);
        FUZZ_CHECK(parsed.ok == parsed.error.isEmpty());
        if (!parsed.ok) FUZZ_CHECK(parsed.error.startsWith(QStringLiteral("Command Error!")));

        // Hex to text: refused pages stay as they were; a text page of the bytes (no line breaks, which
        // the text page sends as CR LF) converts back to bytes of the same text. Not always the same
        // bytes: a code page may hold one character twice (932: EE A1 and FB BD), and encoding picks one.
        const PageConversion text = hexPageToText(page);
        if (!text.ok) {
            FUZZ_CHECK(text.text == page && !text.error.isEmpty());
        } else if (!page.trimmed().isEmpty()) {
            FUZZ_CHECK(parsed.ok && !parsed.bytes.contains('\0'));
            if (std::none_of(parsed.bytes.begin(), parsed.bytes.end(), isLineBreakOrZero)) {
                const PageConversion hex = textPageToHex(text.text);
                FUZZ_CHECK(hex.ok);
                FUZZ_CHECK(AnsiCodec::decode(parseConsoleHex(hex.text).bytes, AnsiCodec::codePage()) ==
                           text.text);
            }
        }

        // Text to hex: the page's bytes as sent, or refused with the page unchanged.
        const PageConversion hex = textPageToHex(page);
        const PageBytes sent = textPageBytes(page);
        if (hex.ok) {
            FUZZ_CHECK(sent.unencodable.isEmpty());
            FUZZ_CHECK(hex.text == consoleHex(sent.bytes));
        } else {
            FUZZ_CHECK(hex.text == page && !hex.error.isEmpty() && !sent.unencodable.isEmpty());
        }
    }
    return 0;
}
