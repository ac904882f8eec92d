/*
 * Reads the language's three font keys through LangText, turning size and character set into
 * optional integers.
 */
#include "lang/LanguageFont.h"

#include "base/AppContext.h"

std::optional<int> ParseFontNumber(const QString& text, int minimum) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok, 10);
    // " 12" gives 12; with minimum 1, "0", "12pt" or "" give nullopt.
    if (!ok || v < minimum) return std::nullopt;
    return v;
}

LanguageFont ReadLanguageFont() {
    LanguageFont f;
    f.name = LangText("_FontName");
    f.size = ParseFontNumber(LangText("_FontSize"), 1);
    f.charset = ParseFontNumber(LangText("_FontCharset"), 0);
    return f;
}
